// The pre-game lobby and the end of a match in two processes on 127.0.0.1, each with a drawing
// device so that the HUD opens over the level and the lobby and the end-of-match screen over
// the HUD, as in the game. This process hosts from Host Tournament; the second (this
// program's peer test, skipped when run alone) joins from Find Tournament on the LAN and
// joins group 1 in the lobby. The host switches group morph sync off, gives group 0 five
// Clobs and starts the match; both run in step (equal state hashes) until the host ends the
// match with "endmatch"; both show the same statistics boxes; the host's Play Again loads
// the level again in both. Controls are found by name; the peer reports through a file.
#include "../support/ChildProcess.h"
#include "../support/GameFiles.h"
#include "../support/LanTestGroup.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/NetSettingsScope.h"
#include "../support/ScopedConsoleInt.h"
#include "../support/StatsBaseScope.h"

#include "app/ConsoleParam.h"
#include "app/UserFolders.h"
#include "editor/FlimbGroupSelector.h"
#include "editor/LevelChooser.h"
#include "editor/MorphLimits.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "game/GameController.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/DataGridView.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "hud/EOMGroupStat.h"
#include "media/DXManager.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/PreGameLobby.h"
#include "multiplayer/ServerBrowser.h"
#include "net/BackgroundWorkers.h"
#include "net/NetSettings.h"
#include "platform/window/MainWindow.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace lobby_journey {

constexpr const char* kLevel = "m_dm_twin_valleys";
constexpr const char* kDone = "lobby-journey-done";
constexpr uint32_t kRunUpdates = 300;
constexpr int kClobBudget = 5;

void Frame()
{
    SetGuiFrameElapsed(16);
    UpdateOpenWindows();
}

bool Press(Primitive* control)
{
    auto* button = dynamic_cast<Button*>(control);
    if (!button || !button->onClick)
        return false;
    button->onClick(button->parent, button);
    Frame();
    return true;
}

bool PressControl(const std::string& name)
{
    Frame();
    return Press(FindOpenWindow(name));
}

bool IsOpen(const char* name)
{
    return FindOpenWindow(name) != nullptr;
}

// The flimb of a group in a group selector of the open windows.
Primitive* GroupFlimb(const char* selectorName, int group)
{
    auto* selector = dynamic_cast<FlimbGroupSelector*>(FindOpenWindow(selectorName));
    return selector ? selector->Button(group) : nullptr;
}

// The texts of the end-of-match statistics boxes, box by box.
void CollectTexts(Primitive* item, std::string& out)
{
    if (!item->GetText().empty())
        out += item->GetText() + "|";
    if (auto* container = dynamic_cast<PrimContainer*>(item))
        for (Primitive* child : container->Children())
            CollectTexts(child, out);
}

std::string StatRows()
{
    auto* column = dynamic_cast<PrimContainer*>(FindOpenWindow("STATS_COLUMN"));
    if (!column)
        return {};
    std::string rows;
    for (Primitive* child : column->Children())
        if (auto* box = dynamic_cast<EOMGroupStat*>(child)) {
            rows += "group " + std::to_string(box->Group()) + ": ";
            CollectTexts(box, rows);
            rows += ";";
        }
    return rows;
}

uint32_t Updates()
{
    return ClientUpdateCounter();
}

// A process of the journey: the world and the game folder's levels, no statistics server,
// and a drawing device at 1280 x 720 with its fonts, so that the HUD opens with the level.
class LobbyJourneyScope {
public:
    LobbyJourneyScope() : savedFolder_(GetProgramFolder()), scope_(kLevel), stats_("")
    {
        SetProgramFolder(FLIMBS_GAME_DIR);
        if (!window_.Create("Flimbs", {0, 0, 1280, 720}))
            return;
        DXManager::Init(&window_, 1280, 720);
        SetScreenSize(1280, 720);
        FontManager::Start();
    }
    ~LobbyJourneyScope()
    {
        CloseAllWindows();
        JoinBackgroundWorkers();
        SetGuiFrameElapsed(0);
        FontManager::ReleaseFonts();
        ImageCache::Clear();
        DXManager::Shutdown();
        SetScreenSize(1000, 1000);
        SetProgramFolder(savedFolder_);
    }
    bool HasDevice() const { return DXManager::GetDevice() != nullptr; }

    // The main menu on the menu backdrop, as the game shows it to a player with a profile.
    static bool OpenMainMenu()
    {
        PrimContainer* backdrop = FlimbsMenuTemplate::Show();
        if (!backdrop)
            return false;
        FlimbsMenuTemplate::AddScreen(backdrop, ShowMainMenuScreen());
        return IsOpen(MainMenu::kName);
    }

private:
    std::string savedFolder_;
    MatchScope scope_;
    ScopedGameFiles files_;
    StatsBaseScope stats_;
    platform::MainWindow window_;
};

class LobbyJourney : public ::testing::Test {
protected:
    LobbyJourney() : savedPort_(ConsoleParam::Find("serverPORT")->ValueText()) {}
    ~LobbyJourney() override { ConsoleParam::Find("serverPORT")->SetFromString(savedPort_); }

    NetSettingsScope settings;
    LanTestGroup lan;
    LogCapture log;

private:
    std::string savedPort_;
};

TEST_F(LobbyJourney, TwoPlayersSetUpAMatchInTheLobbyPlayItInStepAndPlayAgain)
{
    ScopedConsoleInt notPublic("publicServer", 0);
    ScopedConsoleInt noStats("statsmatch", 0);
    LobbyJourneyScope scope;
    ASSERT_TRUE(scope.HasDevice());

    // Host Tournament: the sample level on a free port.
    ASSERT_TRUE(LobbyJourneyScope::OpenMainMenu());
    ASSERT_TRUE(PressControl("Tournaments"));
    ASSERT_TRUE(PressControl("Host Tournament"));
    auto* chooser = dynamic_cast<LevelChooser*>(FindOpenWindow("LevelChooser"));
    Primitive* port = FindOpenWindow("serverport");
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(port, nullptr);
    chooser->SelectLevel(kLevel, true);
    port->SetText("0");
    ConsoleParam::Find("serverPORT")->SetInt(0);
    ASSERT_TRUE(PressControl("Start level"));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1) && IsOpen(MultiPreGameMenu::kName); }, Frame, 60000))
        << log.Copy().substr(0, 4000);
    EXPECT_TRUE(IsOpen("FLIMBS_HUD")) << "the lobby stands over the HUD";

    // The joiner comes in from the LAN browser and takes group 1.
    const std::string out = GetUserRoot() + "/lobby-journey-peer.txt";
    ChildProcess peer("LobbyJourneyPeer.JoinPlayAndPlayAgain",
                      {{"FLIMBS_LOBBY_JOURNEY_LAN_PORT", std::to_string(lan.Port())}, {"FLIMBS_LOBBY_JOURNEY_OUT", out}});
    ASSERT_TRUE(peer.Started());
    const auto report = [&out] { return ReadTextFile(out); };
    const auto joinerInGroup1 = [] {
        const auto& players = Controller().players;
        if (players.size() != 2)
            return false;
        for (const auto& player : players)
            if (!player || !player->loaded || (player.get() != Controller().localPlayer && player->group != 1))
                return false;
        return true;
    };
    const bool joined =
        LoopUntil([&] { return report().find("GROUP 1\n") != std::string::npos && joinerInGroup1(); }, Frame, 90000);
    ASSERT_TRUE(joined) << report().substr(0, 4000);
    EXPECT_NE(report().find("LOBBY 1"), std::string::npos) << report().substr(0, 4000);

    // The admin's morphs tab: sync off, group 0, five Clobs.
    auto* sync = dynamic_cast<CheckBox*>(FindOpenWindow("gsync"));
    ASSERT_NE(sync, nullptr);
    sync->SetChecked(false, true, true);
    EXPECT_EQ(ConsoleParam::Find("groupsync")->GetInt(), 0);
    ASSERT_TRUE(Press(GroupFlimb("morph_group", 0)));
    auto* clob = dynamic_cast<FlimbMorphConfig*>(FindOpenWindow(MorphRowName(kClob)));
    ASSERT_NE(clob, nullptr);
    clob->SetValue(kClobBudget);
    clob->Notify();
    ASSERT_TRUE(LoopUntil([] { return Controller().groups[0].uses[kClob] == kClobBudget; }, Frame, 10000));
    EXPECT_NE(Controller().groups[1].uses[kClob], kClobBudget) << "without sync only group 0 changes";

    // Before the start there is no match to end.
    ExecuteConsoleLine("endmatch");
    EXPECT_TRUE(log.Contains("endmatch: no match is running"));
    ASSERT_TRUE(PressControl("start_match"));
    ASSERT_TRUE(LoopUntil([] { return Updates() >= kRunUpdates + 30; }, Frame, 90000)) << log.Copy().substr(0, 4000);
    ASSERT_TRUE(LoopUntil([&] { return report().find("UPDATES ") != std::string::npos; }, Frame, 30000))
        << report().substr(0, 4000);
    EXPECT_NE(report().find("CLOB0 5"), std::string::npos) << report().substr(0, 4000);

    // The host ends the match: the end check, then the end-of-match screen on both.
    ASSERT_TRUE(ExecuteConsoleLine("endmatch"));
    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, Frame, 30000))
        << log.Copy().substr(0, 4000);
    const std::string rows = StatRows();
    EXPECT_NE(rows, "");
    ASSERT_TRUE(LoopUntil([&] { return report().find("EOM ") != std::string::npos; }, Frame, 30000))
        << report().substr(0, 4000);
    EXPECT_NE(report().find("EOM " + rows + "\n"), std::string::npos) << rows << "\n" << report().substr(0, 4000);

    const StateHashes mine = ParseStateHashes(log.Copy());
    const StateHashes theirs = ParseStateHashes(report());
    const HashComparison compared = CompareStateHashes(mine, theirs);
    EXPECT_GE(compared.common, kRunUpdates / 75) << "hashes at 75, 150, 225, 300 at least";
    EXPECT_EQ(compared.firstDifference, 0u);
    EXPECT_TRUE(mine.count(kRunUpdates));

    // Play Again loads the level again in both: the lobby comes back.
    ASSERT_TRUE(PressControl("play_again"));
    const bool reloaded = LoopUntil(
        [] {
            return !IsOpen(MultiplayerEndOfMatchMenu::kName) && IsOpen(MultiPreGameMenu::kName) && Updates() == 0 &&
                   AllPlayersLoaded(2);
        },
        Frame, 60000);
    EXPECT_TRUE(reloaded) << log.Copy().substr(0, 4000);
    const bool peerReloaded =
        LoopUntil([&] { return report().find("RELOADED 1") != std::string::npos; }, Frame, 60000);
    EXPECT_TRUE(peerReloaded) << report().substr(0, 4000);
    if (GameClient* client = CurrentClient())
        client->SendChatLine(kDone);
    EXPECT_TRUE(LoopUntil([&] { return peer.Poll(); }, Frame, 30000));
    EXPECT_EQ(peer.ExitCode(), 0) << report().substr(0, 4000);
}

// ---- The second process -------------------------------------------------------------------

TEST(LobbyJourneyPeer, JoinPlayAndPlayAgain)
{
    const char* lanPort = std::getenv("FLIMBS_LOBBY_JOURNEY_LAN_PORT");
    const char* out = std::getenv("FLIMBS_LOBBY_JOURNEY_OUT");
    if (!lanPort || !out)
        GTEST_SKIP() << "run by the LobbyJourney test";
    std::ofstream report(out);
    LogCapture log;
    log.OnLine([&report](const std::string& line) { report << "log: " << line << std::flush; });
    NetSettingsScope settings;
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = std::atoi(lanPort);
    ScopedConsoleInt noStats("statsmatch", 0);
    LobbyJourneyScope scope;
    ASSERT_TRUE(scope.HasDevice());

    ASSERT_TRUE(LobbyJourneyScope::OpenMainMenu());
    ASSERT_TRUE(PressControl("Tournaments"));
    ASSERT_TRUE(PressControl("Find Tournament"));
    auto* lan = dynamic_cast<CheckBox*>(FindOpenWindow("LAN"));
    ASSERT_NE(lan, nullptr);
    if (!lan->checked)
        lan->Toggle();
    auto* grid = dynamic_cast<DataGridView*>(FindOpenWindow("DATA_GRID"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(LoopUntil([grid] { return grid->RowCount() > 0; }, Frame, 5000));
    grid->SetSelectedIndex(0);
    dynamic_cast<ServerGridWindow*>(FindOpenWindow(ServerGridWindow::kName))->OnSelectionChanged();
    ASSERT_TRUE(PressControl("PLAY"));
    const bool inLobby = LoopUntil(
        [] { return Controller().localPlayer && Controller().localPlayer->loaded && IsOpen(MultiPreGameMenu::kName); },
        Frame, 60000);
    report << "LOBBY " << (inLobby ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inLobby);
    EXPECT_TRUE(IsOpen("FLIMBS_HUD"));

    ASSERT_TRUE(Press(GroupFlimb("JOIN_GROUP", 1)));
    const bool inGroup = LoopUntil(
        [] { return Controller().localPlayer->group == 1 && !Controller().localPlayer->spectator; }, Frame, 30000);
    report << "GROUP " << (inGroup ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inGroup);
    ASSERT_TRUE(LoopUntil([] { return Updates() >= kRunUpdates; }, Frame, 120000));
    report << "UPDATES " << Updates() << " CLOB0 " << int(Controller().groups[0].uses[kClob]) << "\n" << std::flush;

    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, Frame, 60000));
    report << "EOM " << StatRows() << "\n" << std::flush;

    // The host's Play Again: the level loads again and the lobby opens over it.
    const bool reloaded = LoopUntil(
        [] {
            return Updates() == 0 && Controller().localPlayer && Controller().localPlayer->loaded &&
                   IsOpen(MultiPreGameMenu::kName) && !IsOpen(MultiplayerEndOfMatchMenu::kName);
        },
        Frame, 60000);
    report << "RELOADED " << (reloaded ? 1 : 0) << "\n" << std::flush;
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(LoopUntil([] { return MessageLogHas(kDone); }, Frame, 60000));
}

} // namespace lobby_journey
