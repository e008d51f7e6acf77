// The internet join end to end: this process hosts a public match, which logs in to a test
// world server on 127.0.0.1 and is listed there; a second process joins by the host's id on
// that server, the two exchange their ICE candidates through it (on the loopback address
// only, without STUN), and the match then plays 300 updates over the ICE path in step (equal
// world hashes every 100 updates). The joiner is this program's peer test (skipped when run
// alone).
#include "../support/ChildProcess.h"
#include "../support/FakeWorldServer.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/NetSettingsScope.h"
#include "../support/ScopedConsoleInt.h"

#include "app/UserFolders.h"
#include "game/GameController.h"
#include "gui/WindowList.h"
#include "net/NetSettings.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/SessionConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kIceLevel = "m_dm_three_hills";
constexpr const char* kIceDone = "ice-join-done";
constexpr uint32_t kIceUpdates = 300;

TEST(IceJoin, AJoinerThroughTheWorldServerPlaysThreeHundredUpdatesInStep)
{
    NetSettingsScope settings;
    FakeWorldServer world;
    GetNetSettings().worldServerHost = "127.0.0.1";
    GetNetSettings().worldServerPort = world.Port();
    LogCapture log;
    MatchScope scope(kIceLevel);
    ScopedConsoleInt hashes("statehash", 100);
    ScopedConsoleInt noAutoPause("auto_pause", 0);
    FlimbsGameHost host(0, false);
    GameServer& server = *host.Server();
    const auto frame = [&] {
        world.Pump();
        host.Update();
    };
    ASSERT_TRUE(ExecuteConsoleLine(std::string("loadlevel ") + kIceLevel));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1); }, frame, 30000));

    // Made public, the match logs in and is listed at once.
    server.SetPublic(true);
    ASSERT_TRUE(LoopUntil([&] { return !world.registrations.empty(); }, frame, 20000));
    ASSERT_FALSE(world.connections.empty());
    EXPECT_FALSE(world.registrations.front().level_guid().empty());
    const uint32_t hostId = world.connections.front().clientId;

    const std::string out = GetUserRoot() + "/ice-join.txt";
    ChildProcess joiner("IceJoinPeer.Client", {{"FLIMBS_ICE_WORLD_PORT", std::to_string(world.Port())},
                                               {"FLIMBS_ICE_HOST_ID", std::to_string(hostId)},
                                               {"FLIMBS_ICE_OUT", out}});
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(2); }, frame, 60000)) << log.Copy().substr(0, 4000);
    // The joiner came over ICE, not the direct port.
    EXPECT_NE(log.Copy().find("Host successfully connected with client via pseudo tcp"), std::string::npos);
    EXPECT_GE(world.peerMessages.size(), 2u) << "candidates go both ways through the world server";

    host.Client()->RequestStartMatch();
    ASSERT_TRUE(LoopUntil([&] { return server.State() == GameServer::kRunning && Controller().runState == kRunRunning; },
                          frame, 30000));
    host.Client()->SendSetHostVariable(kHostVarMsPerUpdate, 10);
    EXPECT_TRUE(LoopUntil([] { return ClientUpdateCounter() >= kIceUpdates + 20; }, frame, 60000));
    host.Client()->SendChatLine(kIceDone);
    EXPECT_TRUE(LoopUntil([&] { return joiner.Poll(); }, frame, 60000));
    host.Close();

    const std::string text = ReadTextFile(out);
    EXPECT_NE(text.find("PseudoTCP Stream connected"), std::string::npos) << text.substr(0, 2000);
    const HashComparison comparison = CompareStateHashes(ParseStateHashes(log.Copy()), ParseStateHashes(text));
    std::printf("ice join: %zu hashes in step\n", comparison.common);
    EXPECT_EQ(comparison.firstDifference, 0u);
    EXPECT_GE(comparison.common, size_t(kIceUpdates / 100)) << text.substr(0, 2000);
    EXPECT_EQ(text.find("LEFT EARLY"), std::string::npos) << "the joiner's session ended early";
}

// ---- The joining process ------------------------------------------------------------------

TEST(IceJoinPeer, Client)
{
    const char* port = std::getenv("FLIMBS_ICE_WORLD_PORT");
    const char* hostId = std::getenv("FLIMBS_ICE_HOST_ID");
    const char* out = std::getenv("FLIMBS_ICE_OUT");
    if (!port || !hostId || !out)
        GTEST_SKIP() << "run by the IceJoin test";
    NetSettingsScope settings;
    GetNetSettings().worldServerHost = "127.0.0.1";
    GetNetSettings().worldServerPort = std::atoi(port);
    LogCapture log;
    MatchScope scope(kIceLevel);
    ScopedConsoleInt hashes("statehash", 100);
    auto* session = new FlimbsGameMultiClient(std::atoi(hostId));
    OpenWindow(session, true);
    const bool ended = LoopUntil([&] { return MessageLogHas(kIceDone) || session->IsClosing(); },
                                 [&] { session->Update(); }, 120000);
    std::ofstream file(out);
    file << log.Copy();
    if (session->IsClosing())
        file << "\nLEFT EARLY\n";
    EXPECT_TRUE(ended);
    CloseAllWindows();
}

} // namespace
