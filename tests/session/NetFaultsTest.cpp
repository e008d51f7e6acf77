// A match through a faulty network: this process hosts it, two client processes join through
// a UDP relay on 127.0.0.1 that drops, delays, reorders and duplicates datagrams, and once
// cuts both ways for longer than 127 updates at a 10 ms pulse. A client that cannot place the
// server's tick afterwards asks to catch up as a late joiner does. Each client either stays in
// step with the host (equal world hashes every 100 updates) or is told and leaves; none goes
// on diverged. The client processes are this program's peer tests (skipped when run alone).
#include "../support/ChildProcess.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/ScopedConsoleInt.h"
#include "../support/UdpRelay.h"

#include "app/UserFolders.h"
#include "game/GameController.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/SessionConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kFaultsLevel = "m_dm_three_hills";
constexpr const char* kFaultsDone = "faults-done";
constexpr uint32_t kOutageAt = 500;
constexpr int kOutageMs = 3000; // about 300 updates at 10 ms
constexpr uint32_t kFaultsUpdates = 1500;

TEST(NetFaults, ClientsBehindAFaultyRelayStayInStepOrAreToldAndLeave)
{
    LogCapture log;
    MatchScope scope(kFaultsLevel);
    ScopedConsoleInt hashes("statehash", 100);
    ScopedConsoleInt noAutoPause("auto_pause", 0); // the match goes on when a client leaves
    FlimbsGameHost host(0, false);
    GameServer& server = *host.Server();
    const auto frame = [&] { host.Update(); };
    ASSERT_TRUE(ExecuteConsoleLine(std::string("loadlevel ") + kFaultsLevel));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1); }, frame, 30000));

    RelayFaults faults; // 5% loss, 50 +- 20 ms, 10% reordered, 5% duplicated
    UdpRelay relay(uint16_t(server.Port()), 2, faults);
    const std::array<std::string, 2> outs = {GetUserRoot() + "/faults-a.txt", GetUserRoot() + "/faults-b.txt"};
    std::array<std::unique_ptr<ChildProcess>, 2> clients;
    for (int i = 0; i < 2; ++i) {
        clients[size_t(i)] = std::make_unique<ChildProcess>(
            "NetFaultsPeer.Client", std::map<std::string, std::string>{
                                        {"FLIMBS_FAULTS_PORT", std::to_string(relay.ClientPort(i))},
                                        {"FLIMBS_FAULTS_OUT", outs[size_t(i)]}});
        ASSERT_TRUE(LoopUntil([&] { return AllPlayersLoaded(size_t(i) + 2); }, frame, 60000));
    }
    host.Client()->RequestStartMatch();
    ASSERT_TRUE(LoopUntil([&] { return server.State() == GameServer::kRunning && Controller().runState == kRunRunning; },
                          frame, 30000));
    host.Client()->SendSetHostVariable(kHostVarMsPerUpdate, 10);

    ASSERT_TRUE(LoopUntil([] { return ClientUpdateCounter() >= kOutageAt; }, frame, 60000));
    relay.SetOutage(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOutageMs);
    LoopUntil([&] { return std::chrono::steady_clock::now() >= until; }, frame, kOutageMs + 1000);
    relay.SetOutage(false);
    // Clients that stay play on to the end; ones that left end their processes.
    const auto allLeft = [&] { return clients[0]->Poll() && clients[1]->Poll(); };
    EXPECT_TRUE(LoopUntil([&] { return ClientUpdateCounter() >= kFaultsUpdates || allLeft(); }, frame, 120000));
    host.Client()->SendChatLine(kFaultsDone);
    for (auto& client : clients)
        EXPECT_TRUE(LoopUntil([&] { return client->Poll(); }, frame, 60000));
    host.Close();

    const UdpRelay::Counts counts = relay.GetCounts();
    std::printf("relay: %llu forwarded, %llu dropped, %llu duplicated, %llu cut\n",
                (unsigned long long)counts.forwarded, (unsigned long long)counts.dropped,
                (unsigned long long)counts.duplicated, (unsigned long long)counts.cut);
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_GT(counts.duplicated, 0u);
    EXPECT_GT(counts.cut, 0u);
    const StateHashes hostHashes = ParseStateHashes(log.Copy());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(outs[i]);
        const std::string text = ReadTextFile(outs[i]);
        const HashComparison comparison = CompareStateHashes(hostHashes, ParseStateHashes(text));
        EXPECT_EQ(comparison.firstDifference, 0u) << "diverged silently";
        // In step up to the outage at least.
        EXPECT_GE(comparison.common, size_t(kOutageAt / 100 - 1)) << text.substr(0, 2000);
        const size_t left = text.find("LEFT ");
        const bool gap = text.find("is out of reach of update") != std::string::npos;
        const bool caughtUp = text.find("Caught up with the match at update") != std::string::npos;
        std::printf("client %zu: %zu hashes in step, %s%s\n", i, comparison.common, caughtUp ? "caught up, " : "",
                    left == std::string::npos ? "stayed" : text.substr(left).c_str());
        // A gap is answered by asking to catch up before anything else.
        if (gap) {
            EXPECT_NE(text.find("Asking the server to catch up with the match"), std::string::npos);
        }
        if (left == std::string::npos)
            EXPECT_GE(comparison.common, size_t(kFaultsUpdates / 100 - 1)) << "stayed, so in step to the end";
        else
            EXPECT_GT(text.size(), left + 5) << "left without being told why";
    }
}

// ---- The client processes -----------------------------------------------------------------

TEST(NetFaultsPeer, Client)
{
    const char* port = std::getenv("FLIMBS_FAULTS_PORT");
    const char* out = std::getenv("FLIMBS_FAULTS_OUT");
    if (!port || !out)
        GTEST_SKIP() << "run by the NetFaults test";
    LogCapture log;
    MatchScope scope(kFaultsLevel);
    ScopedConsoleInt hashes("statehash", 100);
    EXPECT_TRUE(ExecuteConsoleLine("connectIP 127.0.0.1"));
    EXPECT_TRUE(ExecuteConsoleLine(std::string("connectPORT ") + port));
    EXPECT_TRUE(ExecuteConsoleLine("connect"));
    auto* session = dynamic_cast<FlimbsGameMultiClient*>(FindOpenWindow("FlimbsGameBase"));
    ASSERT_NE(session, nullptr);
    const bool ended = LoopUntil([&] { return MessageLogHas(kFaultsDone) || session->IsClosing(); },
                                 [&] { session->Update(); }, 240000);
    std::string told;
    if (session->IsClosing())
        if (auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow()))
            told = box->Text();
    std::ofstream file(out);
    file << log.Copy();
    if (session->IsClosing())
        file << "LEFT " << told << "\n";
    EXPECT_TRUE(ended);
    CloseAllWindows();
}

} // namespace
