// The campaign as a player walks it, in the real program: the game's own start-up, frame
// loop and shutdown (GameWnd) run in this process on the offscreen video driver, and the
// player's clicks and keys are pushed as window events into its event pump.
#include "../support/ChildProcess.h"

#include "app/GameClock.h"
#include "app/ConsoleParam.h"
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
#include "hud/transitions/FlimbsTransition.h"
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
        MoveTo(x, y);
        for (const bool down : {true, false}) {
            SDL_Event event{};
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
    // slide in, the ribbon magnifies under the pointer), with the pointer on it, then clicks
    // its middle. False when none came to rest.
    bool ClickSettled(const std::function<Primitive*()>& find, int seconds = 60)
    {
        for (int round = 0; round < 2; ++round) {
            if (!WaitSettled(find, seconds))
                return false;
            const FloatRect r = find()->rect;
            MoveTo(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
        }
        return Click(find());
    }
    void MoveTo(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
        Frames(3);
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
    bool WaitSettled(const std::function<Primitive*()>& find, int seconds)
    {
        FloatRect last{};
        int still = 0;
        return Until([&] {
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
    }

    GameWnd game_;
    bool started_ = false;
    bool ended_ = false;
};

std::string LogText()
{
    return ReadText(LogFilePath());
}

bool IrisShown()
{
    return FindShown([](Primitive* p) { return p->active && dynamic_cast<FlimbsTransition*>(p); }) != nullptr;
}

int PointsTotal()
{
    return CurrentProfile().LoadSingleplayerTotals().pointsTotal;
}

int Passes(const std::string& level)
{
    std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(level, false);
    return stats ? stats->nPasses : 0;
}

FlimbMasterMap* ShownMap()
{
    PlanetInterface* planet = PlanetInterface::Find();
    return planet ? dynamic_cast<FlimbMasterMap*>(planet->Map()) : nullptr;
}

// The first FlimbMaster of the ribbon, its window's door and, once its map has grown, the
// map (null when a step did not come; `failed` then names it).
FlimbMasterMap* OpenFirstFlimbMastersMap(RunningGame& game, std::string& failed)
{
    failed = "the iris opening on the planet";
    if (!game.Until([] { return !IrisShown(); }))
        return nullptr;
    failed = "the ribbon's first FlimbMaster";
    if (!game.ClickSettled([] { return FindShown([](Primitive* p) { return p->active && dynamic_cast<FlimbMasterRibbonButton*>(p); }); }))
        return nullptr;
    {
        Primitive* b = FindShown([](Primitive* p) { return p->active && dynamic_cast<FlimbMasterRibbonButton*>(p); });
        std::fprintf(stderr, "ribbon %f %f %f %f vis %d en %d\n", b->rect.left, b->rect.top, b->rect.right, b->rect.bottom, b->visible, b->enabled);
        for (Primitive* c : PlanetInterface::Find()->Children())
            std::fprintf(stderr, "  child %s %s active %d vis %d\n", c->name.c_str(), typeid(*c).name(), c->active, c->visible);
        Primitive* v = FindOpenWindow("presidentVoice");
        std::fprintf(stderr, "president: %s\n", v ? v->GetText().c_str() : "-");
    }
    failed = "the FlimbMaster window's door";
    if (!game.ClickSettled([]() -> Primitive* {
            auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
            static int n = 0;
            if (++n % 200 == 0) std::fprintf(stderr, "window %p door %f %f %f %f\n", (void*)window, window ? window->Door()->rect.left : 0.f, window ? window->Door()->rect.top : 0.f, window ? window->Door()->rect.right : 0.f, window ? window->Door()->rect.bottom : 0.f);
            return window ? window->Door() : nullptr;
        }))
        return nullptr;
    failed = "the FlimbMaster map";
    if (!game.Until([] {
            FlimbMasterMap* map = ShownMap();
            return map && !map->Zooming() && map->Zoom() == 1.0f;
        }))
        return nullptr;
    return ShownMap();
}

// A click where the player sees the node.
bool ClickNode(RunningGame& game, FlimbMasterMap& map, const std::string& level)
{
    LevelTrap* node = map.FindNodeByLevel(level);
    if (!node)
        return false;
    for (int y = 0; y < DXManager::screenHeight; y += 4)
        for (int x = 0; x < DXManager::screenWidth; x += 4)
            if (map.NodeAt(x, y) == node && map.NodeAt(x + 8, y + 8) == node) {
                game.ClickAt(x + 4, y + 4);
                return map.SelectedNode() == node;
            }
    return false;
}

struct LevelEnd {
    std::string failed; // the step that did not come
    bool won = false;
    uint32_t updates = 0;
    uint64_t hash = 0;
};

// Play in the open preview, START on the level's intro, and the level played to its result
// pop-up; the live state at that moment.
LevelEnd PlayTheOpenPuzzle(RunningGame& game)
{
    LevelEnd end;
    end.failed = "the preview's Play";
    if (!game.ClickSettled([] { return FindNamed("PLAY"); }))
        return end;
    end.failed = "the level intro's START";
    if (!game.ClickSettled([] { return FindNamed("START"); }))
        return end;
    end.failed = "the result pop-up";
    if (!game.Until([] { return FindNamed("Continue") != nullptr; }, 300))
        return end;
    end.failed.clear();
    end.won = true;
    end.updates = ClientUpdateCounter();
    end.hash = WorldStateHash();
    return end;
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
    ASSERT_TRUE(game.Until([] { return PlanetInterface::Find() != nullptr; }, 60)) << LogText();

    std::string failed;
    FlimbMasterMap* map = OpenFirstFlimbMastersMap(game, failed);
    ASSERT_NE(map, nullptr) << failed;
    ASSERT_TRUE(ClickNode(game, *map, kFirstLevel));
    if (ConsoleParam* lag = ConsoleParam::Find("lag"))
        lag->SetInt(10);
    const LevelEnd first = PlayTheOpenPuzzle(game);
    ASSERT_TRUE(first.won) << first.failed << "\n" << LogText();
    std::printf("updates %u hash %016llx\n", first.updates, (unsigned long long)first.hash);
    EXPECT_TRUE(game.ClickSettled([] { return FindNamed("Continue"); }));
    ASSERT_TRUE(game.Until([] { FlimbMasterMap* m = ShownMap(); return m && !m->Zooming() && m->Zoom() == 1.0f; }));
    EXPECT_EQ(PointsTotal(), 10);
    EXPECT_EQ(Passes(kFirstLevel), 1);
    game.Frames(30);
    RunningGame::WritePicture("journey-planet.png");
}
