// A host killed in the middle of a match: both of its clients, this process and a second
// one, lose the connection within seconds, and each player is told in a message box and the
// message log and taken back to the front end. A client killed in a quiet match: the host
// drops it within seconds and every other player is told. The other processes are this
// program's peer tests (skipped when run alone).
#include "../support/ChildProcess.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/ScopedConsoleInt.h"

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

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kLivenessLevel = "m_dm_three_hills";
constexpr const char* kTimedOut = "The connection to the server timed out.";

int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FlimbsGameMultiClient* JoinByConsole(const std::string& port)
{
    EXPECT_TRUE(ExecuteConsoleLine("connectIP 127.0.0.1"));
    EXPECT_TRUE(ExecuteConsoleLine("connectPORT " + port));
    EXPECT_TRUE(ExecuteConsoleLine("connect"));
    return dynamic_cast<FlimbsGameMultiClient*>(FindOpenWindow("FlimbsGameBase"));
}

std::string ModalBoxText()
{
    auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    return box ? box->Text() : std::string();
}

TEST(Liveness, BothClientsOfAKilledHostNoticeWithinTenSecondsAndAreTold)
{
    LogCapture log;
    MatchScope scope(kLivenessLevel);
    const std::string portFile = GetUserRoot() + "/liveness-port.txt";
    const std::string outB = GetUserRoot() + "/liveness-b.txt";
    ChildProcess host("LivenessPeer.Host", {{"FLIMBS_LIVENESS_PORTFILE", portFile}});
    std::string port;
    ASSERT_TRUE(LoopUntil([&] { return !(port = ReadTextFile(portFile)).empty() && port.back() == '\n'; }, [] {},
                          60000));
    port.pop_back();
    ChildProcess clientB("LivenessPeer.Client", {{"FLIMBS_LIVENESS_PORT", port}, {"FLIMBS_LIVENESS_OUT", outB}});
    FlimbsGameMultiClient* session = JoinByConsole(port);
    ASSERT_NE(session, nullptr);
    const auto frame = [&] { session->Update(); };
    ASSERT_TRUE(LoopUntil([] { return Controller().runState == kRunRunning && ClientUpdateCounter() >= 50; }, frame,
                          90000));

    host.Kill();
    const int64_t killedAt = MonotonicMs();
    ASSERT_TRUE(LoopUntil([&] { return session->IsClosing(); }, frame, 20000));
    const int64_t noticedA = MonotonicMs() - killedAt;
    EXPECT_EQ(ModalBoxText(), kTimedOut);
    EXPECT_TRUE(MessageLogHas(kTimedOut));
    CloseAllWindows();

    ASSERT_TRUE(clientB.Wait(30000));
    std::istringstream text(ReadTextFile(outB));
    int64_t noticedAtB = 0;
    std::string word, told;
    text >> word >> noticedAtB;
    std::getline(text >> std::ws, told);
    EXPECT_EQ(word, "NOTICED");
    const int64_t noticedB = noticedAtB - killedAt;
    std::printf("the clients noticed the killed host after %lld and %lld ms\n", (long long)noticedA,
                (long long)noticedB);
    EXPECT_LE(noticedA, 10000);
    EXPECT_GT(noticedB, 0);
    EXPECT_LE(noticedB, 10000);
    EXPECT_EQ(told, std::string("TOLD ") + kTimedOut);
}

// A quiet match (no orders, no checksum requests) of the host here and two client processes:
// one client is killed; the host drops it within ten seconds and the other client tells its
// player who left, as the host does.
TEST(Liveness, AKilledClientOfAQuietMatchIsDroppedAndTheOthersAreTold)
{
    LogCapture log;
    MatchScope scope(kLivenessLevel);
    FlimbsGameHost host(0, false);
    const auto frame = [&] { host.Update(); };
    ASSERT_TRUE(ExecuteConsoleLine(std::string("loadlevel ") + kLivenessLevel));
    const std::string port = std::to_string(host.Server()->Port());
    const std::string outC = GetUserRoot() + "/liveness-c.txt";
    ChildProcess clientB("LivenessPeer.QuietClient", {{"FLIMBS_LIVENESS_PORT", port}});
    ChildProcess clientC("LivenessPeer.QuietClient", {{"FLIMBS_LIVENESS_PORT", port}, {"FLIMBS_LIVENESS_OUT", outC}});
    const auto loaded = [] {
        size_t count = 0;
        for (const auto& player : Controller().players)
            count += player->loaded && !player->spectator ? 1 : 0;
        return count == 3;
    };
    ASSERT_TRUE(LoopUntil(loaded, frame, 90000));
    host.Client()->RequestStartMatch();
    ASSERT_TRUE(LoopUntil([] { return Controller().runState == kRunRunning && ClientUpdateCounter() >= 50; }, frame,
                          60000));

    const auto leaveLine = [] {
        for (const auto& entry : Controller().messages.Entries())
            if (entry.text.ends_with(" has left the game."))
                return entry.text;
        return std::string();
    };
    clientB.Kill();
    const int64_t killedAt = MonotonicMs();
    ASSERT_TRUE(LoopUntil([&] { return !leaveLine().empty(); }, frame, 20000));
    const int64_t dropped = MonotonicMs() - killedAt;
    std::printf("the host dropped the killed client after %lld ms\n", (long long)dropped);
    EXPECT_LE(dropped, 10000);
    EXPECT_TRUE(LoopUntil([] { return Controller().players.size() == 2; }, frame, 5000));

    // The remaining client heard of it too (the host keeps running meanwhile).
    ASSERT_TRUE(LoopUntil([&] { return clientC.Poll(); }, frame, 20000));
    EXPECT_EQ(ReadTextFile(outC), "TOLD " + leaveLine() + "\n");
}

// ---- The second processes -----------------------------------------------------------------

TEST(LivenessPeer, Host)
{
    const char* portFile = std::getenv("FLIMBS_LIVENESS_PORTFILE");
    if (!portFile)
        GTEST_SKIP() << "run by the Liveness test";
    MatchScope scope(kLivenessLevel);
    FlimbsGameHost host(0, false);
    const auto frame = [&] { host.Update(); };
    ASSERT_TRUE(ExecuteConsoleLine(std::string("loadlevel ") + kLivenessLevel));
    std::ofstream(portFile) << host.Server()->Port() << "\n";
    const auto loaded = [] {
        size_t count = 0;
        for (const auto& player : Controller().players)
            count += player->loaded && !player->spectator ? 1 : 0;
        return count == 3;
    };
    ASSERT_TRUE(LoopUntil(loaded, frame, 90000));
    host.Client()->RequestStartMatch();
    LoopUntil([] { return false; }, frame, 120000); // until killed
}

TEST(LivenessPeer, Client)
{
    const char* port = std::getenv("FLIMBS_LIVENESS_PORT");
    const char* out = std::getenv("FLIMBS_LIVENESS_OUT");
    if (!port || !out)
        GTEST_SKIP() << "run by the Liveness test";
    MatchScope scope(kLivenessLevel);
    FlimbsGameMultiClient* session = JoinByConsole(port);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(LoopUntil([&] { return session->IsClosing(); }, [&] { session->Update(); }, 150000));
    std::ofstream(out) << "NOTICED " << MonotonicMs() << "\nTOLD " << ModalBoxText() << "\n";
    CloseAllWindows();
}

// A client of the quiet match: waits (for long) until its message log tells of a player who
// left and writes that line when asked to.
TEST(LivenessPeer, QuietClient)
{
    const char* port = std::getenv("FLIMBS_LIVENESS_PORT");
    if (!port)
        GTEST_SKIP() << "run by the Liveness test";
    MatchScope scope(kLivenessLevel);
    FlimbsGameMultiClient* session = JoinByConsole(port);
    ASSERT_NE(session, nullptr);
    std::string told;
    const auto heard = [&] {
        for (const auto& entry : Controller().messages.Entries())
            if (entry.text.ends_with(" has left the game."))
                told = entry.text;
        return !told.empty();
    };
    LoopUntil(heard, [&] { session->Update(); }, 150000);
    if (const char* out = std::getenv("FLIMBS_LIVENESS_OUT"))
        std::ofstream(out) << "TOLD " << told << "\n";
    CloseAllWindows();
}

} // namespace
