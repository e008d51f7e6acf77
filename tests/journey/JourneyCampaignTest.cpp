// The campaign as a player walks it, in the real program: the game's own start-up, frame
// loop and shutdown (GameWnd) run in this process on the offscreen video driver, and the
// player's clicks and keys are pushed as window events into its event pump.
#include "../support/ChildProcess.h"

#include "app/GameClock.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "frontend/FrontEndServices.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/campaign/PlanetInterface.h"
#include "frontend/campaign/RecapStats.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/FlimbsDoor.h"
#include "gui/PrimContainer.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/PngFile.h"
#include "platform/gfx/Resources.h"
#include "platform/window/MainWindow.h"
#include "session/ClientCommandState.h"
#include "shell/GameWnd.h"
#include "traps_flow/LevelTrap.h"
#include "world/StateHash.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSecondLookHome = "FLIMBS_JOURNEY_CAMPAIGN_HOME";
constexpr const char* kFirstLevel = "s_dm_first_steps.flevel";
constexpr const char* kFinalLevel = "s_dm_scenery.flevel";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Depth first over a window and its children.
Primitive* FindIn(Primitive* root, const std::function<bool(Primitive*)>& wanted)
{
    if (!root)
        return nullptr;
    if (wanted(root))
        return root;
    if (auto* container = dynamic_cast<PrimContainer*>(root))
        for (Primitive* child : container->Children())
            if (Primitive* found = FindIn(child, wanted))
                return found;
    return nullptr;
}

Primitive* FindShown(const std::function<bool(Primitive*)>& wanted)
{
    for (Primitive* window : OpenWindows())
        if (window->active)
            if (Primitive* found = FindIn(window, wanted))
                return found;
    return nullptr;
}

Primitive* FindNamed(const std::string& name)
{
    return FindShown([&](Primitive* p) { return p->active && p->visible && p->name == name; });
}

Primitive* FindCaption(const std::string& caption)
{
    return FindShown([&](Primitive* p) { return p->active && p->visible && p->GetText() == caption; });
}

// The game program, started in this process as its main() starts it, one frame at a time.
class RunningGame {
public:
    explicit RunningGame(int width = 1024, int height = 768)
    {
        // A saved profile, so that the main menu (not the new-user prompt) comes after the intro.
        WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
                  "<flimbs-config><last-profile>pilgrim</last-profile><res-x>" + std::to_string(width) +
                      "</res-x><res-y>" + std::to_string(height) + "</res-y></flimbs-config>");
        if (!fs::exists(GetUserPath("Profiles\\pilgrim.xml")))
            WriteText(GetUserPath("Profiles\\pilgrim.xml"), "<flimbs-profile><settings/></flimbs-profile>");
        started_ = game_.Init();
        if (started_)
            ShowIntro();
    }
    ~RunningGame() { game_.Shutdown(); }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    bool Started() const { return started_; }
    bool Ended() const { return ended_; }

    // One pass of the program's main loop.
    void Frame()
    {
        if (ended_)
            return;
        if (game_.Window()->PumpEvents() == platform::PumpResult::Quit) {
            ended_ = true;
            return;
        }
        gameClock.Update();
        game_.PollInput();
        game_.RenderFrame();
        // The loaders' workers get their share of a busy machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until the condition holds; false when it did not within the limit.
    bool Until(const std::function<bool()>& done, int seconds = 120)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!ended_ && std::chrono::steady_clock::now() < deadline) {
            Frame();
            if (done())
                return true;
        }
        return done();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // The pointer moves there, then the left button goes down and up, a frame apart.
    void ClickAt(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
        Frames(3);
        for (const bool down : {true, false}) {
            event = {};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
            Frames(2);
        }
    }
    bool Click(Primitive* widget)
    {
        if (!widget)
            return false;
        ClickAt(int((widget->rect.left + widget->rect.right) / 2), int((widget->rect.top + widget->rect.bottom) / 2));
        return true;
    }
    // Waits until the widget the finder gives has stood still on the screen for a while (menus
    // slide in), then clicks its middle. False when none came to rest.
    bool ClickSettled(const std::function<Primitive*()>& find, int seconds = 60)
    {
        FloatRect last{};
        int still = 0;
        const bool settled = Until([&] {
            Primitive* widget = find();
            if (!widget)
                return (still = 0, false);
            const FloatRect now = widget->rect;
            const bool same = now.left == last.left && now.top == last.top && now.right == last.right &&
                              now.bottom == last.bottom;
            last = now;
            const bool onScreen = now.left >= 0 && now.top >= 0 && now.right <= DXManager::screenWidth &&
                                  now.bottom <= DXManager::screenHeight && now.right > now.left;
            still = same && onScreen ? still + 1 : 0;
            return still >= 20;
        }, seconds);
        return settled && Click(find());
    }
    void Key(SDL_Scancode code)
    {
        for (const bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = code;
            event.key.keysym.sym = SDL_GetKeyFromScancode(code);
            SDL_PushEvent(&event);
            Frames(2);
        }
    }
    // The back buffer as a PNG under the build folder.
    static bool WritePicture(const std::string& file)
    {
        gfx::Surface* buffer = DXManager::GetBackBuffer();
        if (!buffer)
            return false;
        const int width = DXManager::screenWidth, height = DXManager::screenHeight;
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = 0xFF000000u | buffer->ReadPixel(x, y);
        return WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), width, height);
    }

private:
    GameWnd game_;
    bool started_ = false;
    bool ended_ = false;
};

std::string LogText()
{
    return ReadText(LogFilePath());
}

} // namespace

TEST(Journey, CampaignFromTheMainMenu)
{
    RunningGame game;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Until([] { return FindOpenWindow("IntroMenu") != nullptr; }, 60)) << LogText();
    ASSERT_TRUE(game.Until([&] {
        game.Key(SDL_SCANCODE_SPACE);
        return FindOpenWindow("main_menu") != nullptr;
    }, 60)) << LogText();
    ASSERT_TRUE(game.ClickSettled([] { return FindCaption("Pilgrimage"); })) << "the main menu's Pilgrimage row";
    ASSERT_TRUE(game.Until([] { return PlanetInterface::Find() != nullptr; }, 20)) << LogText();
    game.Frames(100);
    RunningGame::WritePicture("journey-planet.png");
}
