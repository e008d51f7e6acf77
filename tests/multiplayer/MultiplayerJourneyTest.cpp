// Hosting and joining through the menus, as players do, in two processes on 127.0.0.1: this
// process goes Tournaments, Host Tournament, picks a multiplayer sample level and starts it
// on a free port; the second (this program's peer test, skipped when run alone) goes
// Tournaments, Find Tournament, LAN (or Internet), sees the host's row and presses Play.
// Both load the level; the joiner's browser goes when its session has started. Controls are
// found by name. The LAN announcements use 127.0.0.1 and a port of this test; the internet
// listing comes from a local HTTP server and the join by listing id goes through a test
// world server, with ICE on the loopback address. The joiner's saved avatar travels to the
// host, whose player list shows it.
#include "../support/ChildProcess.h"
#include "../support/FakeWorldServer.h"
#include "../support/LocalHttpServer.h"
#include "../support/NetSettingsScope.h"
#include "../support/ScopedConsoleInt.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/MenuWalk.h"

#include "app/ConsoleParam.h"
#include "app/UserFolders.h"
#include "editor/LevelChooser.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "game/GameController.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/DataGridView.h"
#include "gui/GuiClock.h"
#include "gui/WindowList.h"
#include "multiplayer/ServerBrowser.h"
#include "net/BackgroundWorkers.h"
#include "net/NetSettings.h"
#include "platform/image/ImageCodec.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "../support/GameFiles.h"
#include "../support/LanTestGroup.h"
#include "../support/StatsBaseScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

constexpr const char* kJourneyLevel = "m_dm_twin_valleys";
constexpr const char* kJourneyDone = "journey-done";

// What every journey process shares: the world with the sample level, the game folder's
// levels for the chooser and the avatars received, no statistics server, the main menu.
class JourneyScope : public MenuProcessScope {
public:
    explicit JourneyScope(const std::string& statsUrl = "")
        : MenuProcessScope(kJourneyLevel, Options(statsUrl)),
          savedSource_(browseInternet)
    {
    }
    ~JourneyScope() { browseInternet = savedSource_; }

private:
    static MenuProcessOptions Options(const std::string& statsUrl)
    {
        MenuProcessOptions options;
        options.userFolders = {"Cache\\Avatars"};
        options.statsUrl = statsUrl;
        return options;
    }
    bool savedSource_ = true;
};

// Tournaments, Host Tournament, the sample level, port 0, Start level: the hosted level
// loads. Null (with a failure) when a step fails.
FlimbsGameHost* HostFromTheServerMenu(const std::function<void()>& frame)
{
    EXPECT_TRUE(OpenMainMenuOnBackdrop());
    if (!StartHostingFromTheMenus(kJourneyLevel))
        return nullptr;
    auto* host = dynamic_cast<FlimbsGameHost*>(FindOpenWindow("FlimbsGameBase"));
    EXPECT_NE(host, nullptr);
    if (!host || !LoopUntil([] { return AllPlayersLoaded(1); }, frame, 30000)) {
        ADD_FAILURE() << "the hosted level did not load";
        return nullptr;
    }
    EXPECT_NE(host->Server()->Port(), 0) << "port 0 took a free one";
    return host;
}

// The joiner's saved avatar: the same picture in both processes.
std::string JourneyAvatar()
{
    std::vector<uint32_t> face(32 * 32, 0xFFCC6633u);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(platform::image::EncodeJpeg(face.data(), 32, 32, 32 * 4, 95, jpeg));
    return std::string(jpeg.begin(), jpeg.end());
}

// True once the host holds the other player's avatar, received from it, and its list takes
// the picture from there (this process has no device to draw it).
bool JoinersAvatarShown()
{
    for (const auto& player : Controller().players) {
        if (!player || player.get() == Controller().localPlayer)
            continue;
        const std::string received = ReceivedAvatarPath(player->profileId);
        return Controller().PlayerAvatarPath(*player) == received &&
               ReadTextFile(GetUserPath(received)) == JourneyAvatar();
    }
    return false;
}

// Runs the joiner until both players have loaded, then lets it go; checks its report.
void JoinAndCheck(FlimbsGameHost& host, const std::function<void()>& frame,
                  std::map<std::string, std::string> env)
{
    const std::string out = GetUserRoot() + "/journey-joiner.txt";
    env["FLIMBS_JOURNEY_OUT"] = out;
    ChildProcess joiner("MultiplayerJourneyPeer.JoinFromTheBrowser", env);
    ASSERT_TRUE(joiner.Started());
    const bool joined = LoopUntil([] { return AllPlayersLoaded(2); }, frame, 60000);
    const bool avatarShown = joined && LoopUntil(JoinersAvatarShown, frame, 20000);
    if (host.Client())
        host.Client()->SendChatLine(kJourneyDone);
    EXPECT_TRUE(LoopUntil([&] { return joiner.Poll(); }, frame, 30000));
    const std::string report = ReadTextFile(out);
    ASSERT_TRUE(joined) << report.substr(0, 4000);
    EXPECT_NE(report.find("ROW SEEN 1"), std::string::npos) << report.substr(0, 4000);
    EXPECT_NE(report.find("BROWSER CLOSED 1"), std::string::npos) << report.substr(0, 4000);
    EXPECT_NE(report.find("LOADED 1"), std::string::npos) << report.substr(0, 4000);
    EXPECT_EQ(joiner.ExitCode(), 0) << report.substr(0, 4000);
    EXPECT_TRUE(avatarShown) << "the joiner's avatar, not the loading picture";
}

class MultiplayerJourney : public ::testing::Test {
protected:
    MultiplayerJourney() : savedPort_(ConsoleParam::Find("serverPORT")->ValueText()) {}
    ~MultiplayerJourney() override { ConsoleParam::Find("serverPORT")->SetFromString(savedPort_); }

    NetSettingsScope settings;
    LanTestGroup lan;
    LogCapture log;

private:
    std::string savedPort_;
};

TEST_F(MultiplayerJourney, OneHostsFromTheServerMenuAndAnotherJoinsFromTheLanBrowser)
{
    JourneyScope scope;
    ScopedConsoleInt notPublic("publicServer", 0);
    FlimbsGameHost* host = HostFromTheServerMenu(MenuFrame);
    ASSERT_NE(host, nullptr) << log.Copy().substr(0, 4000);
    JoinAndCheck(*host, MenuFrame, {{"FLIMBS_JOURNEY_LAN_PORT", std::to_string(lan.Port())}});
}

TEST_F(MultiplayerJourney, AListedServerIsJoinedByItsIdThroughTheWorldServer)
{
    FakeWorldServer world;
    GetNetSettings().worldServerHost = "127.0.0.1";
    GetNetSettings().worldServerPort = world.Port();
    JourneyScope scope;
    ScopedConsoleInt listed("publicServer", 1);
    const auto frame = [&world] {
        world.Pump();
        MenuFrame();
    };
    FlimbsGameHost* host = HostFromTheServerMenu(frame);
    ASSERT_NE(host, nullptr) << log.Copy().substr(0, 4000);
    ASSERT_TRUE(LoopUntil([&] { return !world.registrations.empty(); }, frame, 20000)) << "the match is listed";
    const uint32_t hostId = world.connections.front().clientId;

    // The statistics server's listing names the match by its id.
    flimbsworld::ServerListing listing;
    listing.set_stamp(1);
    flimbsworld::ServerInfo* info = listing.add_server();
    *info = world.registrations.front();
    info->set_host_client_id(hostId);
    info->set_server_state(1);
    info->set_server_id(7);
    info->set_game_version(124);
    LocalHttpServer http;
    http.SetReply("/server.py/get_listing", HttpAnswer(200, listing.SerializeAsString()));
    JoinAndCheck(*host, frame,
                 {{"FLIMBS_JOURNEY_LAN_PORT", std::to_string(lan.Port())},
                  {"FLIMBS_JOURNEY_STATS_URL", http.Url("/")},
                  {"FLIMBS_JOURNEY_WORLD_PORT", std::to_string(world.Port())}});
    EXPECT_NE(log.Copy().find("Host successfully connected with client via pseudo tcp"), std::string::npos)
        << "the joiner came by its listing id, over ICE";
    EXPECT_GE(world.peerMessages.size(), 2u);
}

// ---- The second process -------------------------------------------------------------------

TEST(MultiplayerJourneyPeer, JoinFromTheBrowser)
{
    const char* lanPort = std::getenv("FLIMBS_JOURNEY_LAN_PORT");
    const char* out = std::getenv("FLIMBS_JOURNEY_OUT");
    if (!lanPort || !out)
        GTEST_SKIP() << "run by the MultiplayerJourney test";
    std::ofstream report(out);
    LogCapture log;
    log.OnLine([&report](const std::string& line) { report << "log: " << line << std::flush; });
    NetSettingsScope settings;
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = std::atoi(lanPort);
    const char* statsUrl = std::getenv("FLIMBS_JOURNEY_STATS_URL");
    const char* worldPort = std::getenv("FLIMBS_JOURNEY_WORLD_PORT");
    const bool internet = statsUrl && worldPort;
    if (internet) {
        GetNetSettings().worldServerHost = "127.0.0.1";
        GetNetSettings().worldServerPort = std::atoi(worldPort);
    }
    JourneyScope scope(internet ? statsUrl : "");
    // The player's saved avatar, which the match sends to the host.
    scope.Files().AddFile("User\\Avatars\\avatar-05.jpg", JourneyAvatar());
    ConsoleParam::Find("avatar")->SetString("avatar-05.jpg");

    ASSERT_TRUE(OpenMainMenuOnBackdrop());
    ASSERT_TRUE(PressControl("Tournaments"));
    ASSERT_TRUE(PressControl("Find Tournament"));
    ASSERT_TRUE(ChooseBrowserSource(internet ? "Internet" : "LAN"));
    // The host announces once a second and the listing answers at once; a crowded machine
    // can hold either process back.
    const bool seen = LoopUntil([] { return !ServerBrowserRows().empty(); }, MenuFrame, 30000);
    report << "ROW SEEN " << (seen ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(seen);
    ASSERT_TRUE(SelectServerRow(0));
    ASSERT_TRUE(PressControl("PLAY"));
    const bool loaded = LoopUntil(
        [] { return Controller().localPlayer && Controller().localPlayer->loaded; }, MenuFrame, 30000);
    // The started action runs once the level has loaded.
    LoopUntil([] { return FindOpenWindow(ServerBrowserInterface::kName) == nullptr; }, MenuFrame, 5000);
    report << "BROWSER CLOSED " << (FindOpenWindow(ServerBrowserInterface::kName) == nullptr ? 1 : 0) << "\n";
    report << "LOADED " << (loaded ? 1 : 0) << "\n" << std::flush;
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(LoopUntil([] { return MessageLogHas(kJourneyDone); }, MenuFrame, 60000));
    CloseAllWindows();
}

} // namespace
