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
#include "../support/MenuWalk.h"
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

uint32_t Updates()
{
    return ClientUpdateCounter();
}

// A process of the journey, with a drawing device so that the HUD opens with the level.
class LobbyJourneyScope : public MenuProcessScope {
public:
    LobbyJourneyScope() : MenuProcessScope(kLevel, Drawing()) {}

private:
    static MenuProcessOptions Drawing()
    {
        MenuProcessOptions options;
        options.drawing = true;
        return options;
    }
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
    ASSERT_TRUE(OpenMainMenuOnBackdrop());
    ASSERT_TRUE(StartHostingFromTheMenus(kLevel));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1) && IsOpen(MultiPreGameMenu::kName); }, MenuFrame, 60000))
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
        LoopUntil([&] { return report().find("GROUP 1\n") != std::string::npos && joinerInGroup1(); }, MenuFrame, 90000);
    const std::string hostLog = log.Copy();
    // The peer's report ends with where it stopped.
    const std::string peerReport = report();
    ASSERT_TRUE(joined) << "peer " << (peer.Poll() ? "ended" : "still running") << ":\n"
                        << peerReport.substr(peerReport.size() > 4000 ? peerReport.size() - 4000 : 0) << "\nhost:\n"
                        << hostLog.substr(hostLog.size() > 4000 ? hostLog.size() - 4000 : 0);
    EXPECT_NE(report().find("LOBBY 1"), std::string::npos) << report().substr(0, 4000);

    // The admin's morphs tab: sync off, group 0, five Clobs.
    auto* sync = dynamic_cast<CheckBox*>(FindOpenWindow("gsync"));
    ASSERT_NE(sync, nullptr);
    sync->SetChecked(false, true, true);
    EXPECT_EQ(ConsoleParam::Find("groupsync")->GetInt(), 0);
    ASSERT_TRUE(PressButton(GroupSelectorFlimb("morph_group", 0)));
    auto* clob = dynamic_cast<FlimbMorphConfig*>(FindOpenWindow(MorphRowName(kClob)));
    ASSERT_NE(clob, nullptr);
    clob->SetValue(kClobBudget);
    clob->Notify();
    ASSERT_TRUE(LoopUntil([] { return Controller().groups[0].uses[kClob] == kClobBudget; }, MenuFrame, 10000));
    EXPECT_NE(Controller().groups[1].uses[kClob], kClobBudget) << "without sync only group 0 changes";

    // Before the start there is no match to end.
    ExecuteConsoleLine("endmatch");
    EXPECT_TRUE(log.Contains("endmatch: no match is running"));
    ASSERT_TRUE(PressControl("start_match"));
    ASSERT_TRUE(LoopUntil([] { return Updates() >= kRunUpdates + 30; }, MenuFrame, 90000)) << log.Copy().substr(0, 4000);
    ASSERT_TRUE(LoopUntil([&] { return report().find("UPDATES ") != std::string::npos; }, MenuFrame, 30000))
        << report().substr(0, 4000);
    EXPECT_NE(report().find("CLOB0 5"), std::string::npos) << report().substr(0, 4000);

    // The host ends the match: the end check, then the end-of-match screen on both.
    ASSERT_TRUE(ExecuteConsoleLine("endmatch"));
    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame, 30000))
        << log.Copy().substr(0, 4000);
    const std::string rows = EndOfMatchRows();
    EXPECT_NE(rows, "");
    ASSERT_TRUE(LoopUntil([&] { return report().find("EOM ") != std::string::npos; }, MenuFrame, 30000))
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
        MenuFrame, 60000);
    EXPECT_TRUE(reloaded) << log.Copy().substr(0, 4000);
    const bool peerReloaded =
        LoopUntil([&] { return report().find("RELOADED 1") != std::string::npos; }, MenuFrame, 60000);
    EXPECT_TRUE(peerReloaded) << report().substr(0, 4000);
    if (GameClient* client = CurrentClient())
        client->SendChatLine(kDone);
    EXPECT_TRUE(LoopUntil([&] { return peer.Poll(); }, MenuFrame, 30000));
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

    ASSERT_TRUE(OpenMainMenuOnBackdrop());
    ASSERT_TRUE(PressControl("Tournaments"));
    ASSERT_TRUE(PressControl("Find Tournament"));
    ASSERT_TRUE(ChooseBrowserSource("LAN"));
    // The host announces once a second; a crowded machine can hold either process back.
    ASSERT_TRUE(LoopUntil([] { return !ServerBrowserRows().empty(); }, MenuFrame, 30000));
    ASSERT_TRUE(SelectServerRow(0));
    ASSERT_TRUE(PressControl("PLAY"));
    const bool inLobby = LoopUntil(
        [] { return Controller().localPlayer && Controller().localPlayer->loaded && IsOpen(MultiPreGameMenu::kName); },
        MenuFrame, 60000);
    report << "LOBBY " << (inLobby ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inLobby);
    EXPECT_TRUE(IsOpen("FLIMBS_HUD"));

    ASSERT_TRUE(PressButton(GroupSelectorFlimb("JOIN_GROUP", 1)));
    const bool inGroup = LoopUntil(
        [] { return Controller().localPlayer->group == 1 && !Controller().localPlayer->spectator; }, MenuFrame, 30000);
    report << "GROUP " << (inGroup ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inGroup);
    ASSERT_TRUE(LoopUntil([] { return Updates() >= kRunUpdates; }, MenuFrame, 120000));
    report << "UPDATES " << Updates() << " CLOB0 " << int(Controller().groups[0].uses[kClob]) << "\n" << std::flush;

    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame, 60000));
    report << "EOM " << EndOfMatchRows() << "\n" << std::flush;

    // The host's Play Again: the level loads again and the lobby opens over it.
    const bool reloaded = LoopUntil(
        [] {
            return Updates() == 0 && Controller().localPlayer && Controller().localPlayer->loaded &&
                   IsOpen(MultiPreGameMenu::kName) && !IsOpen(MultiplayerEndOfMatchMenu::kName);
        },
        MenuFrame, 60000);
    report << "RELOADED " << (reloaded ? 1 : 0) << "\n" << std::flush;
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(LoopUntil([] { return MessageLogHas(kDone); }, MenuFrame, 60000));
}

} // namespace lobby_journey
