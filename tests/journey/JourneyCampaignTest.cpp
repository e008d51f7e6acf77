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
#include "frontend/campaign/MedallionAcquiredEffect.h"
#include "frontend/campaign/PlanetInterface.h"
#include "frontend/campaign/RecapStats.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "game/FlimbMasterLevelList.h"
#include "game/LevelNames.h"
#include "gui/Button.h"
#include "frontend/planet/Medallion.h"
#include "hud/transitions/TransitionedCutscene.h"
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
#include "tests/support/GameDesktop.h"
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
        // Frames drawn headless are not held to a display's refresh: at most 60 a second here,
        // as a player's display shows them, and at least a millisecond's pause, so that the
        // loaders' workers get their share of a busy machine.
        const auto now = std::chrono::steady_clock::now();
        nextFrame_ = std::max(nextFrame_ + std::chrono::microseconds(16667), now + std::chrono::milliseconds(1));
        std::this_thread::sleep_until(nextFrame_);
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
    std::chrono::steady_clock::time_point nextFrame_{};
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
    failed = "the FlimbMaster window's door";
    if (!game.ClickSettled([]() -> Primitive* {
            auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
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
    // The console's "lag" 10: the local server's pulse every 10 ms.
    if (ConsoleParam* lag = ConsoleParam::Find("lag"))
        lag->SetInt(10);
    end.failed = "the result pop-up";
    if (!game.Until([] { return FindNamed("Continue") != nullptr; }, 300))
        return end;
    end.failed.clear();
    end.won = true;
    end.updates = ClientUpdateCounter();
    end.hash = WorldStateHash();
    return end;
}



// The intro, then the main menu's Pilgrimage row, and the planet behind the iris.
void ToThePlanet(RunningGame& game)
{
    ASSERT_TRUE(game.Until([] { return FindOpenWindow("IntroMenu") != nullptr || FindOpenWindow("main_menu"); }, 60));
    ASSERT_TRUE(game.Until([&] {
        if (FindOpenWindow("IntroMenu"))
            game.Key(SDL_SCANCODE_SPACE);
        return FindOpenWindow("main_menu") != nullptr;
    }, 60)) << LogText();
    ASSERT_TRUE(game.ClickSettled([] { return FindCaption("Pilgrimage"); })) << "the main menu's Pilgrimage row";
    ASSERT_TRUE(game.Until([] { return PlanetInterface::Find() != nullptr; }, 60)) << LogText();
}

// The recordings of the profile's Playbacks folder.
std::vector<fs::path> Recordings()
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(GetUserPath(PlaybackFolder()), error))
        if (entry.path().extension() == ".flimbs")
            found.push_back(entry.path());
    return found;
}

// What build/Bin/playbackrun prints for the file, run in its own process on this user folder.
std::string ReplayElsewhere(const fs::path& recording)
{
    const std::string command = "'" + std::string(FLIMBS_GAME_DIR) + "/Bin/playbackrun' '" + recording.string() + "' 2>&1";
    return game_desktop::CommandOutput(command);
}

std::string HashText(uint64_t hash)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A FlimbMaster file that no XML reader takes, among the user-made ones.
void PlaceBrokenUserFlimbMaster()
{
    WriteText(GetUserPath("Level\\UGC\\f_dm_broken_gift.flevel"), "<flimbs-level><globals><title>Gift</tit");
}

} // namespace

// Main menu -> Pilgrimage -> the ribbon's first FlimbMaster -> its door -> its map -> the
// first node -> Play -> START; the level wins by itself -> Continue: the planet again on the
// same FlimbMaster, the node beaten and its points added; Escape, Escape: the main menu.
// Then the FlimbMaster's final level: its outro and the medallion flying to the avatar.
// A second process on the same user folder sees the progress and the recap counts it; the
// first level's recording, replayed by playbackrun, ends on the live state hash. A broken
// user-made FlimbMaster file lies in the user folder all along.
TEST(Journey, CampaignFromTheMainMenu)
{
    PlaceBrokenUserFlimbMaster();
    LevelEnd first, last;
    fs::path firstRecording;
    {
        RunningGame game;
        ASSERT_TRUE(game.Started());
        ToThePlanet(game);
        if (HasFatalFailure())
            return;
        const std::string log = LogText();
        const size_t visiting = log.find("Visiting Flimbs Planet"), scene = log.find("PlanetScene ok"),
                     loaded = log.find("Worldmap loaded");
        ASSERT_NE(loaded, std::string::npos);
        EXPECT_LT(visiting, scene);
        EXPECT_LT(scene, loaded);

        std::string failed;
        FlimbMasterMap* map = OpenFirstFlimbMastersMap(game, failed);
        ASSERT_NE(map, nullptr) << failed;
        EXPECT_EQ(map->Boss()->bossName, "The Gardener");
        ASSERT_TRUE(ClickNode(game, *map, kFirstLevel));
        first = PlayTheOpenPuzzle(game);
        ASSERT_TRUE(first.won) << first.failed << "\n" << LogText();
        const std::vector<fs::path> recordings = Recordings();
        for (const fs::path& recording : recordings)
            if (recording.filename().string().rfind("s_dm_first_steps", 0) == 0)
                firstRecording = recording;
        ASSERT_FALSE(firstRecording.empty()) << "the level's recording";

        EXPECT_TRUE(game.ClickSettled([] { return FindNamed("Continue"); }));
        ASSERT_TRUE(game.Until([] {
            FlimbMasterMap* m = ShownMap();
            return m && !m->Zooming() && m->Zoom() == 1.0f;
        })) << "back on the same FlimbMaster's map";
        map = ShownMap();
        EXPECT_EQ(map->Boss()->bossName, "The Gardener");
        EXPECT_EQ(PointsTotal(), 10);
        EXPECT_EQ(Passes(kFirstLevel), 1);
        ASSERT_NE(map->FindNodeByLevel(kFirstLevel), nullptr);
        EXPECT_TRUE(map->FindNodeByLevel(kFirstLevel)->isBeaten);
        ASSERT_NE(map->FindNodeByLevel(kFinalLevel), nullptr);
        EXPECT_TRUE(map->FindNodeByLevel(kFinalLevel)->isUnlocked) << "the next node opens";
        game.Frames(30);
        EXPECT_TRUE(RunningGame::WritePicture("journey-planet.png"));
        EXPECT_EQ(LogText().find("could not be unlocked"), std::string::npos) << "the won puzzle is unlocked";
        EXPECT_EQ(LogText().find("ExtractFile: ["), std::string::npos);

        game.Key(SDL_SCANCODE_ESCAPE);
        EXPECT_TRUE(game.Until([] { return PlanetInterface::Find() && PlanetInterface::Find()->View() == 0; }, 30));
        game.Key(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(game.Until([] { return FindOpenWindow("main_menu") != nullptr; }, 60)) << "Escape, Escape";

        // The final level: the outro, then the medallion.
        ToThePlanet(game);
        if (HasFatalFailure())
            return;
        map = OpenFirstFlimbMastersMap(game, failed);
        ASSERT_NE(map, nullptr) << failed;
        ASSERT_TRUE(ClickNode(game, *map, kFinalLevel));
        last = PlayTheOpenPuzzle(game);
        ASSERT_TRUE(last.won) << last.failed << "\n" << LogText();
        EXPECT_EQ(LogText().find("could not be unlocked"), std::string::npos) << "both won puzzles are unlocked";
        ASSERT_TRUE(game.ClickSettled([] { return FindNamed("Continue"); }));
        // The unlock pop-ups come first (the Gardener's points open the next FlimbMaster).
        for (int popup = 0; popup < 5 && !FindNamed("FinalVideoVoicePopup"); ++popup) {
            ASSERT_TRUE(game.Until([] { return FindNamed("OKAY") || FindNamed("FinalVideoVoicePopup"); }, 30));
            if (!FindNamed("FinalVideoVoicePopup")) {
                ASSERT_TRUE(game.ClickSettled([] { return FindNamed("OKAY"); }));
            }
            game.Frames(20);
        }
        ASSERT_TRUE(game.ClickSettled([] {
            return FindIn(FindNamed("FinalVideoVoicePopup"), [](Primitive* p) { return dynamic_cast<Button*>(p) != nullptr; });
        })) << "the final-video pop-up\n" << LogText();
        EXPECT_TRUE(game.Until([] { return FindShown([](Primitive* p) { return dynamic_cast<TransitionedCutscene2*>(p) != nullptr; }) != nullptr; }, 30))
            << "the outro";
        ASSERT_TRUE(game.Until([] { return FindOpenWindow(MedallionAcquiredEffect::kWindowName) != nullptr; }))
            << "the medallion award";
        auto* avatar = dynamic_cast<AvatarWindow*>(FindOpenWindow(AvatarWindow::kWindowName));
        ASSERT_NE(avatar, nullptr);
        EXPECT_TRUE(game.Until([] { return FindOpenWindow(MedallionAcquiredEffect::kWindowName) == nullptr; }))
            << "the medallion arrives";
        EXPECT_EQ(CurrentProfile().LoadSingleplayerTotals().medallionTotal, 1) << "one fragment";
        EXPECT_EQ(PointsTotal(), 20);
        EXPECT_TRUE(game.Until([&] { return avatar->Badge()->Percent() == 10; }, 30))
            << "the avatar holds the medallion: " << avatar->Badge()->Percent() << " %";
        EXPECT_TRUE(RunningGame::WritePicture("journey-medallion.png"));
        game.Key(SDL_SCANCODE_ESCAPE);
        EXPECT_TRUE(game.Until([] { return FindOpenWindow("main_menu") != nullptr; }, 60));
    }

    // Another process on the same user folder.
    ChildProcess peer("JourneyPeer.CampaignProgressSeenAgain", {{kSecondLookHome, GetUserRoot()}});
    ASSERT_TRUE(peer.Started());
    ASSERT_TRUE(peer.Wait(600000));
    EXPECT_EQ(peer.ExitCode(), 0) << "the second process saw the progress";

    // The first level's recording, replayed elsewhere, ends where the live run ended.
    const std::string replay = ReplayElsewhere(firstRecording);
    EXPECT_NE(replay.find("result win"), std::string::npos) << replay;
    EXPECT_NE(replay.find(std::to_string(first.updates) + " updates"), std::string::npos) << replay;
    EXPECT_NE(replay.find("state hash " + HashText(first.hash)), std::string::npos) << replay;
}

// The second process of the journey above (it skips by itself otherwise): the same user
// folder shows the Gardener beaten on its map, and the recap counts both levels.
TEST(JourneyPeer, CampaignProgressSeenAgain)
{
    const char* home = std::getenv(kSecondLookHome);
    if (!home || !*home)
        GTEST_SKIP() << "the campaign journey's second process";
    setenv("FLIMBS_HOME", home, 1);
    RunningGame game;
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(PointsTotal(), 20);
    ToThePlanet(game);
    if (HasFatalFailure())
        return;
    std::string failed;
    FlimbMasterMap* map = OpenFirstFlimbMastersMap(game, failed);
    ASSERT_NE(map, nullptr) << failed;
    for (const char* level : {kFirstLevel, kFinalLevel}) {
        ASSERT_NE(map->FindNodeByLevel(level), nullptr) << level;
        EXPECT_TRUE(map->FindNodeByLevel(level)->isBeaten) << level;
    }
    game.Key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(game.Until([] { return PlanetInterface::Find() && PlanetInterface::Find()->View() == 0; }, 30));

    // The user-made FlimbMasters: the broken file is skipped with one message.
    const auto messages = [] {
        int count = 0;
        for (Primitive* window : OpenWindows())
            if (window->active && FindIn(window, [](Primitive* p) { return p->GetText() == "Invalid FlimbMaster File"; }))
                ++count;
        return count;
    };
    ASSERT_TRUE(game.ClickSettled([] { return FindNamed("PLANET_UGC"); })) << "User Generated Mode";
    game.Frames(20);
    EXPECT_TRUE(PlanetInterface::Find() && PlanetInterface::Find()->userMadeMode);
    EXPECT_EQ(messages(), 1);
    const std::string log = LogText();
    const size_t reported = log.find("Invalid FlimbMaster File: Level\\UGC\\f_dm_broken_gift.flevel");
    EXPECT_NE(reported, std::string::npos) << log;
    EXPECT_EQ(log.find("Invalid FlimbMaster File", reported + 1), std::string::npos) << "once";
    ASSERT_TRUE(game.ClickSettled([] {
        return FindShown([](Primitive* p) { return p->active && p->visible && dynamic_cast<Button*>(p) && p->GetText() == "OK"; });
    })) << "the message's OK";
    game.Frames(20);
    EXPECT_EQ(messages(), 0);
    ASSERT_TRUE(game.ClickSettled([] { return FindNamed("PLANET_UGC"); }));
    game.Frames(20);

    ASSERT_TRUE(game.ClickSettled([] { return FindNamed("stats"); })) << "the avatar window's Stats";
    ASSERT_TRUE(game.Until([] { return FindShown([](Primitive* p) { return dynamic_cast<RecapStats*>(p) != nullptr; }) != nullptr; }, 30));
    auto* row = dynamic_cast<FmStatRow*>(FindShown([](Primitive* p) { return dynamic_cast<FmStatRow*>(p) != nullptr; }));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->beaten);
    EXPECT_EQ(row->passed, 2);
    EXPECT_EQ(row->total, 2);
    EXPECT_NE(FindShown([](Primitive* p) { return p->active && p->GetText().find("Puzzles Solved: 2") != std::string::npos; }), nullptr);
}
