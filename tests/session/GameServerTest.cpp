// The game server against bare protocol clients on 127.0.0.1.
#include "SessionFixture.h"

#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "game/GameController.h"
#include "world/FlimbTable.h"
#include "net/NetSettings.h"
#include "net/WebStats.h"
#include "net/flimbs.pb.h"
#include "net/ServerRecord.h"
#include "platform/net/Socket.h"
#include "session/FileTransfer.h"
#include "session/ServerPlayers.h"

#include <iostream>

namespace {

using GameServerTest = SessionFixture;

TEST_F(GameServerTest, AJoiningClientGetsExactlyTheseRecords)
{
    BareSessionClient& client = Connect();
    ASSERT_TRUE(Until([&] { return !client.received.empty(); }));
    RecordBytes playerId(32, 0);
    playerId[0] = kCmdPlayerId;
    playerId[2] = 32;
    playerId[12] = 124;
    EXPECT_EQ(client.received[0], playerId);

    client.Send(MakeNetResult(kNrVersionOk, 0, 0));
    ASSERT_TRUE(Until([&] { return client.received.size() >= 11; }));
    for (uint8_t g = 0; g < 8; ++g) {
        RecordBytes team(16, 0);
        team[0] = kCmdTeamChange;
        team[2] = 16;
        team[8] = 255;
        team[12] = team[13] = g;
        EXPECT_EQ(client.received[1 + g], team) << int(g);
    }
    RecordBytes own(64, 0);
    own[0] = kCmdNewPlayer;
    own[2] = 64;
    own[7] = 1;  // a participant
    own[59] = 1; // active
    own[60] = 1; // client 0 is the admin
    EXPECT_EQ(client.received[9], own);
    // No level yet: the client is in the game and hears its own answer passed on.
    EXPECT_EQ(client.received[10], Bytes(MakeNetResult(kNrVersionOk, 0, 0)));
    EXPECT_TRUE(server->ClientInGame(0));
}

// Only joined players take places: a connection beyond the maximum gets its PLAYERID, and its
// join is refused with NR_MEMERR; it never joins and is closed when its time to join is up.
TEST_F(GameServerTest, AJoinBeyondTheMaximumIsRefused)
{
    maxPlayers = 3;
    for (int i = 0; i < 4; ++i)
        Connect();
    ASSERT_TRUE(Until([&] {
        for (auto& client : clients)
            if (client->received.empty())
                return false;
        return true;
    }));
    for (auto& client : clients) {
        ASSERT_EQ(client->Count(kCmdPlayerId), 1u);
        client->Send(MakeNetResult(kNrVersionOk, 0, client->Of(kCmdPlayerId)[0][6]));
    }
    ASSERT_TRUE(Until([&] { return clients[3]->Count(kCmdNetResult) > 0; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(server->ClientInGame(i)) << i;
    EXPECT_EQ(clients[3]->Of(kCmdNetResult).front(), Bytes(MakeNetResult(kNrMemErr, 0, 0)));
    EXPECT_FALSE(server->ClientInGame(3));
    EXPECT_EQ(server->ClientCount(), 4u); // kept until its time to join is up
    now += kJoinTimeoutMs + 1;
    ASSERT_TRUE(Until([&] { return server->ClientCount() == 3u; }));
    EXPECT_TRUE(log.Contains("did not join within 5000 ms; closed")) << log.Text();
}

// Seven strangers that connect and never join hold no place: a real player joins a match of
// two places beside the host. Nine from one address keep eight; when their time is up they
// are closed; the numbers they held are given again, below 16.
TEST_F(GameServerTest, ARealPlayerJoinsWhileSevenStrangersHoldConnections)
{
    maxPlayers = 2;
    Join(); // the host's own client, 0
    std::vector<BareSessionClient*> strangers;
    for (int i = 0; i < 7; ++i)
        strangers.push_back(&Connect());
    ASSERT_TRUE(Until([&] {
        return std::all_of(strangers.begin(), strangers.end(), [](auto* s) { return s->Count(kCmdPlayerId) == 1; });
    }));
    BareSessionClient& real = Join();
    const uint8_t realId = real.Of(kCmdPlayerId)[0][6];
    EXPECT_EQ(realId, 8);
    EXPECT_EQ(real.Count(kCmdNetResult), 1u) << "its own answer passed on, no NR_MEMERR";
    EXPECT_EQ(real.Of(kCmdNetResult)[0][8], kNrVersionOk);
    EXPECT_TRUE(server->ClientInGame(realId));
    EXPECT_EQ(server->ClientCount(), 9u);
    std::cout << "[ figure ] a real player joined a 2-place match while 7 strangers held connections ("
              << server->ClientCount() << " connections)\n";
    // Its join a second time changes nothing.
    const size_t newcomers = real.Count(kCmdNewPlayer);
    real.Send(MakeNetResult(kNrVersionOk, 0, realId));
    ASSERT_TRUE(Until([&] { return log.Contains("sent its join again; ignored"); }));
    for (int i = 0; i < 10; ++i)
        Pump();
    EXPECT_EQ(real.Count(kCmdNewPlayer), newcomers);

    // Two more strangers from the same address: the oldest unjoined one gives way.
    strangers.push_back(&Connect());
    strangers.push_back(&Connect());
    ASSERT_TRUE(Until([&] { return strangers.back()->Count(kCmdPlayerId) == 1; }));
    EXPECT_EQ(server->ClientCount(), 2u + kMaxUnjoinedPerAddress);
    EXPECT_TRUE(log.Contains("connections from 127.0.0.1 have not joined")) << log.Text();

    now += kJoinTimeoutMs + 1;
    ASSERT_TRUE(Until([&] { return server->ClientCount() == 2u; }));
    EXPECT_TRUE(server->ClientInGame(0));
    EXPECT_TRUE(server->ClientInGame(realId));
    EXPECT_TRUE(real.Connected());

    // The numbers run out at 16: new connections take the freed ones.
    for (int i = 0; i < 8; ++i)
        Connect();
    BareSessionClient& later = Connect();
    ASSERT_TRUE(Until([&] { return later.Count(kCmdPlayerId) == 1; }));
    EXPECT_LT(later.Of(kCmdPlayerId)[0][6], kMaxPlayers);
}

// The log names a connection by itself: a new connection given the number of a player that
// left (whose record the host's game may still hold) is not logged under that player's name,
// and a join is logged as taken only when it is: a refused or repeated one says only that.
TEST_F(GameServerTest, TheLogNamesEachConnectionAndItsJoinAsItWent)
{
    maxPlayers = 2;
    Join(); // the host's own client, 0
    auto& stale = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
    stale->id = 1;
    stale->name = "ghostB";
    BareSessionClient& fresh = Connect();
    ASSERT_TRUE(Until([&] { return fresh.Count(kCmdPlayerId) == 1; }));
    ASSERT_EQ(fresh.Of(kCmdPlayerId)[0][6], 1);
    log.Clear();
    fresh.Send(MakeNewPlayer(0, 0, 0, "", 0, 0));
    ASSERT_TRUE(Until([&] { return log.Contains("Dropped NEWPLAYER from connection"); }));
    fresh.Send(MakeNetResult(kNrVersionOk, 0, 1));
    ASSERT_TRUE(Until([&] { return fresh.Count(kCmdNewPlayer) > 0; }));
    EXPECT_TRUE(log.Contains(" - Version ok\n")) << log.Text();
    EXPECT_FALSE(log.Contains("ghostB")) << log.Text();

    // The match is full: a third join is refused, a second join ignored, neither "ok".
    BareSessionClient& third = Connect();
    ASSERT_TRUE(Until([&] { return third.Count(kCmdPlayerId) == 1; }));
    log.Clear();
    third.Send(MakeNetResult(kNrVersionOk, 0, third.Of(kCmdPlayerId)[0][6]));
    fresh.Send(MakeNetResult(kNrVersionOk, 0, 1));
    ASSERT_TRUE(Until([&] { return log.Contains("refused: the match has 2 players") && log.Contains("sent its join again"); }));
    EXPECT_FALSE(log.Contains("Version ok")) << log.Text();
}

TEST_F(GameServerTest, MalformedRequestsDropTheClient)
{
    RecordBytes id41 = Bytes(MakeChecksum(1));
    id41[0] = 41;
    RecordBytes wrongSize = Bytes(MakeChecksum(1));
    wrongSize.resize(20);
    wrongSize[2] = 20;
    RecordBytes noNul = Bytes(MakeGameModeOptions("<a/>"));
    noNul.back() = '>';
    RecordBytes badPlayer = Bytes(MakeProfileId({}, 0));
    badPlayer[24] = 40;
    const struct {
        const char* what;
        RecordBytes record;
        const char* line;
    } cases[] = {
        {"id 41", id41, "NETINFO from client contains an invalid type.  Disconnecting client!\n"},
        {"wrong size", wrongSize, "NETINFO from client contains invalid CMD SIZE.  Disconnecting client"},
        {"variable text without NUL", noNul, "NETINFO from client contains invalid data (unterminated text)"},
        {"player 40", badPlayer, "NETINFO from client contains invalid data (field out of range)"},
    };
    Join(); // client 0 stays
    for (const auto& c : cases) {
        BareSessionClient& bad = Join();
        const size_t before = server->ClientCount();
        log.Clear();
        ASSERT_TRUE(bad.Send(c.record)) << c.what;
        EXPECT_TRUE(Until([&] { return server->ClientCount() == before - 1; })) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what << "\n" << log.Text();
    }
    EXPECT_TRUE(server->ClientInGame(0));
}

TEST_F(GameServerTest, OnlyTheAdminSetsHostVariables)
{
    BareSessionClient& host = Join();
    BareSessionClient& other = Join();
    auto& admin = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
    admin->id = 0;
    admin->admin = 1;
    auto& plain = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
    plain->id = 1;

    other.Send(MakeSetHostVariable(kHostVarMsPerUpdate, 33));
    host.Send(MakeChat("sync", 0, 0, 0));
    ASSERT_TRUE(Until([&] { return other.Count(kCmdChat) == 1; }));
    EXPECT_EQ(LagSetting(), 75);
    EXPECT_EQ(other.Count(kCmdSetHostVariable), 0u);

    host.Send(MakeSetHostVariable(kHostVarMsPerUpdate, 33));
    ASSERT_TRUE(Until([&] { return other.Count(kCmdSetHostVariable) == 1; }));
    EXPECT_EQ(LagSetting(), 33);
    EXPECT_EQ(GetU32(other.Of(kCmdSetHostVariable)[0].data(), 12), 33u);
}

// Records that name a player act only from that player's connection, or, for acting on
// another player, from the admin's; a connection that has not joined acts on nobody. Every
// record kind naming every player, from a joined stranger and from a silent connection,
// leaves the match as it was; the admin's kick still works.
TEST_F(GameServerTest, OnlyAPlayersOwnConnectionOrTheAdminActsOnIt)
{
    BareSessionClient& host = Join();     // 0, the admin
    BareSessionClient& victim = Join();   // 1
    BareSessionClient& stranger = Join(); // 2, joined but no admin
    BareSessionClient& silent = Connect(); // 3, never joined
    ASSERT_TRUE(Until([&] { return silent.Count(kCmdPlayerId) == 1; }));
    server->StartMatch();
    ASSERT_EQ(server->State(), GameServer::kRunning);
    Controller().runState = kRunRunning;

    const auto naming = [](uint8_t p) {
        return std::vector<NetRecord>{
            MakeNewPlayer(p, 0, 0, "", 0, 0),       MakeNewPlayer(p, 4, 0, "", 1, 1),
            MakeNewPlayer(p, 5, 0, "", 1, 0),       MakeTeamChange(p, kSpectatorGroup, 255),
            MakeChat("you: are out", p, 0, 0),      MakeNetResult(kNrBadChecksum, 0, p),
            MakeNetResult(kNrReset, 0, p),          MakeNetResult(kNrMemErr, 0, p),
            MakeNetResult(kNrFinished, 1, p),       MakeProfileId({}, p),
            MakeUpdateUsername("evil", "", p),      MakeActionSelect(0, 200, uint8_t(p % 8)),
        };
    };
    log.Clear();
    for (BareSessionClient* sender : {&stranger, &silent})
        for (uint8_t p = 0; p < 4; ++p)
            for (const NetRecord& record : naming(p))
                if (!(sender == &stranger && p == 2) && !(sender == &silent && p == 3)) {
                    ASSERT_TRUE(sender->Send(record));
                }
    for (int i = 0; i < 20; ++i) {
        now += 76;
        Pump();
    }
    host.Send(MakeChat("sync", 0, 0, 0));
    ASSERT_TRUE(Until([&] { return victim.Count(kCmdChat) > 0 && silent.Count(kCmdPlayerId) == 1; }));
    const uint32_t ticks = uint32_t(victim.Count(kCmdUpdateFlimbs));
    now += 2 * 76;
    ASSERT_TRUE(Until([&] { return victim.Count(kCmdUpdateFlimbs) > ticks; }));

    EXPECT_TRUE(victim.Connected());
    for (int client : {0, 1, 2})
        EXPECT_TRUE(server->ClientInGame(client)) << client;
    EXPECT_EQ(server->ClientCount(), 4u);
    for (const RecordBytes& r : victim.Of(kCmdNewPlayer))
        EXPECT_NE(r[7], 0) << "nobody was removed";
    EXPECT_EQ(victim.Count(kCmdTeamChange), 8u) << "only the join's group table";
    for (const RecordBytes& r : victim.Of(kCmdNetResult))
        EXPECT_NE(GetU32(r.data(), 8), kNrReset);
    for (const RecordBytes& r : victim.Of(kCmdChat))
        EXPECT_EQ(r[netfield::kChatSpeaker], 0);
    EXPECT_EQ(server->State(), GameServer::kRunning);
    EXPECT_FALSE(log.Contains("has been kicked")) << log.Text();
    EXPECT_TRUE(log.Contains("Dropped NEWPLAYER from connection HOST:127.0.0.1:")) << log.Text();
    EXPECT_TRUE(log.Contains(": the connection has not joined")) << log.Text();

    // The admin removes a player.
    host.Send(MakeNewPlayer(1, 0, 0, "", 0, 0));
    ASSERT_TRUE(Until([&] { return !server->ClientInGame(1); }));
    ASSERT_TRUE(Until([&] {
        for (const RecordBytes& r : host.Of(kCmdNewPlayer))
            if (r[6] == 1 && r[7] == 0)
                return true;
        return false;
    }));
}

// In a statistics match the player whose account the service refused is told, once, in its
// own message log; the player whose account is valid is marked reported as before.
TEST_F(GameServerTest, ARefusedStatisticsAccountIsToldToItsPlayer)
{
    ScopedConsoleInt ranked("statsmatch", 1);
    BareSessionClient& good = Join();
    BareSessionClient& refused = Join();
    const struct {
        uint8_t id;
        const char* name;
        const char* password;
        uint32_t won;
    } accounts[] = {{0, "Ann-refusal-test", "good", 1}, {1, "Bob-refusal-test", "bad", 0}};
    for (const auto& account : accounts) {
        auto& player = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
        player->id = account.id;
        player->name = account.name;
        player->accountPassword = account.password;
        pb::Player answer;
        answer.set_won(account.won);
        GlobalWebStats().HandleValidateAnswer(std::string(account.name) + "\n" + account.password,
                                              answer.SerializeAsString());
    }
    const auto results = [](const BareSessionClient& client, uint32_t code) {
        std::vector<RecordBytes> found;
        for (const RecordBytes& r : client.Of(kCmdNetResult))
            if (GetU32(r.data(), 8) == code)
                found.push_back(r);
        return found;
    };
    ASSERT_TRUE(Until([&] { return !results(refused, kNrAuthenticateFail).empty() && !results(good, kNrFinished).empty(); }));
    for (int i = 0; i < 10; ++i) {
        now += 1000;
        Pump();
    }
    EXPECT_EQ(results(refused, kNrAuthenticateFail).size(), 1u);
    EXPECT_TRUE(results(good, kNrAuthenticateFail).empty());
    EXPECT_TRUE(log.Contains("The FlimbStats account of Bob-refusal-test was refused\n")) << log.Text();

    // The refused player's game shows it in the message log.
    ASSERT_EQ(ExecuteCommand(results(refused, kNrAuthenticateFail)[0].data()), 0);
    ASSERT_FALSE(Controller().messages.Entries().empty());
    EXPECT_EQ(Controller().messages.Entries().back().text, "Login Fail: FLIMBSTATS Authentication Failed.");
}

// A type change is passed on while the group's budget of the type is 1 .. 199.
TEST_F(GameServerTest, TypeChangesFollowTheGroupsBudget)
{
    BareSessionClient& host = Join();
    BareSessionClient& other = Join();
    for (uint8_t id : {uint8_t(0), uint8_t(1)}) {
        auto& player = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
        player->id = id;
        player->group = 0;
    }
    ASSERT_NE(AddFlimb(50, 50, 7, 0, kWalk, 0, kFlimbStartEnergy, 0, 1), nullptr);
    const struct {
        uint8_t budget;
        bool passed;
    } cases[] = {{0, false}, {1, true}, {5, true}, {198, true}, {199, true}, {200, false}};
    size_t expected = 0;
    for (const auto& c : cases) {
        Controller().groups[0].uses[kClob] = c.budget;
        log.Clear();
        other.Send(MakeUpdateFlimbType(7, kClob, 0, 0));
        host.Send(MakeChat("sync", 0, 0, 0));
        const size_t chats = other.Count(kCmdChat);
        ASSERT_TRUE(Until([&] { return other.Count(kCmdChat) > chats; }));
        expected += c.passed ? 1 : 0;
        EXPECT_EQ(host.Count(kCmdUpdateFlimbType), expected) << int(c.budget);
        EXPECT_EQ(log.Contains("Client is hacking"), !c.passed) << int(c.budget);
    }
}

// The player's Start after the match is under way (a second press, a start request from a
// client) announces nothing again.
TEST_F(GameServerTest, ASecondStartOfARunningMatchSendsNothing)
{
    BareSessionClient& client = Connect();
    ASSERT_TRUE(Until([&] { return !client.received.empty(); }));
    client.Send(MakeNetResult(kNrVersionOk, 0, 0));
    ASSERT_TRUE(Until([&] { return client.received.size() >= 11; }));
    server->StartMatch();
    ASSERT_EQ(server->State(), GameServer::kRunning);
    ASSERT_TRUE(Until([&] { return client.Count(kCmdStartGame) == 1; }));
    server->StartMatch();
    client.Send(MakeSetHostVariable(kHostVarStartMatch, 1));
    client.Send(MakeChat("sync", 0, 0, 0));
    ASSERT_TRUE(Until([&] { return client.Count(kCmdChat) > 0; }));
    EXPECT_EQ(client.Count(kCmdStartGame), 1u);
    EXPECT_EQ(server->State(), GameServer::kRunning);
}

TEST_F(GameServerTest, TicksFollowTheClockAtMostTwoAtATime)
{
    server->StartMatch();
    ASSERT_EQ(server->State(), GameServer::kRunning);
    Controller().runState = kRunRunning;
    const uint32_t counter = server->UpdateCounter();
    now += 3 * 75 + 1; // three pulses behind
    server->Update(false);
    EXPECT_EQ(server->UpdateCounter(), counter + 2);
    server->Update(false); // re-based: nothing more is due
    EXPECT_EQ(server->UpdateCounter(), counter + 2);
    now += 75;
    server->Update(false);
    EXPECT_EQ(server->UpdateCounter(), counter + 2);
    now += 1;
    server->Update(false);
    EXPECT_EQ(server->UpdateCounter(), counter + 3);
    // No ticks while the game is not running or the server is paused.
    Controller().runState = kRunNone;
    now += 1000;
    server->Update(false);
    EXPECT_EQ(server->UpdateCounter(), counter + 3);
}

TEST_F(GameServerTest, ASecondPauseWithinTwentyUpdatesIsRefusedUnlessForced)
{
    server->StartMatch();
    server->SetUpdateCounter(100);
    server->RequestPause(1, false);
    EXPECT_EQ(server->State(), GameServer::kPaused);
    server->RequestPause(1, false); // already paused: nothing changes
    EXPECT_EQ(server->State(), GameServer::kPaused);
    server->RequestPause(0, false);
    EXPECT_EQ(server->State(), GameServer::kRunning);

    server->SetUpdateCounter(119);
    server->RequestPause(1, false);
    EXPECT_EQ(server->State(), GameServer::kRunning);
    EXPECT_TRUE(log.Contains("Pausing is unavailable right now, try again in a second."));
    ASSERT_FALSE(Controller().messages.Entries().empty());
    EXPECT_EQ(Controller().messages.Entries().back().text, "Pausing is unavailable right now, try again in a second.");
    server->RequestPause(1, true);
    EXPECT_EQ(server->State(), GameServer::kPaused);
    server->RequestPause(0, false); // an unpause is never refused
    EXPECT_EQ(server->State(), GameServer::kRunning);

    server->SetUpdateCounter(125);
    {
        ScopedConsoleInt god("god", 1);
        server->RequestPause(1, false);
    }
    EXPECT_EQ(server->State(), GameServer::kPaused);
    server->SetUpdateCounter(150);
    server->RequestPause(0, false);
    server->RequestPause(1, false); // 25 updates after the last pause
    EXPECT_EQ(server->State(), GameServer::kPaused);
}

class CatchUpTest : public SessionFixture {
protected:
    void SetUp() override
    {
        files.AddMember(std::make_unique<MemoryFileManager>());
        const std::string level = "<flimbs-level><globals><singleplayer>1</singleplayer></globals></flimbs-level>";
        static_cast<MemoryFileManager*>(files.Member(0))
            ->AddFile("Level\\s_dm_catchup.flevel", level.data(), level.size());
        fileManager = &files;
        SessionFixture::SetUp();
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        fileManager = nullptr;
    }
    FileManager files;
};

TEST_F(CatchUpTest, AJoinerGetsTheRecordingWithOnlyEverySeventyFifthTick)
{
    ASSERT_TRUE(server->LoadLevel("s_dm_catchup.flevel"));
    EXPECT_TRUE(log.Contains("GameInfo has been loaded\n"));
    server->StartMatch();
    Controller().runState = kRunRunning;
    while (server->UpdateCounter() < 340) {
        now += 76;
        server->Update(false);
    }
    server->Broadcast(MakeTeamChange(255, 2, 2));
    const uint32_t ticks = server->UpdateCounter();

    BareSessionClient& joiner = Join();
    ASSERT_EQ(joiner.Count(kCmdLevelQuery), 1u);
    const RecordBytes query = joiner.Of(kCmdLevelQuery)[0];
    EXPECT_EQ(GetText(query.data(), 6, 128), "s_dm_catchup.flevel");
    joiner.Send(MakeLevelQuery("s_dm_catchup.flevel", GetU32(query.data(), 136), 1, 0));
    ASSERT_TRUE(Until([&] { return joiner.Count(kCmdSetHostVariable) > 0; }));
    EXPECT_TRUE(log.Contains("Client 0 has level s_dm_catchup.flevel\n"));

    // From the first NETLOAD on: start, the recording, end, the pace.
    const auto start = std::find_if(joiner.received.begin(), joiner.received.end(),
                                    [](const RecordBytes& r) { return r[0] == kCmdNetLoad; });
    ASSERT_NE(start, joiner.received.end());
    const std::vector<RecordBytes> seen(start, joiner.received.end());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(GetU32(seen.front().data(), 8), 1u);
    std::vector<uint8_t> commands;
    std::vector<uint32_t> tickUpdates;
    uint32_t update = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        const RecordBytes& r = seen[i];
        EXPECT_EQ(r[4], 0) << NetCommandName(r[0]);
        if (r[0] == kCmdNetLoad) {
            EXPECT_EQ(GetU32(r.data(), 8), 0u);
            EXPECT_EQ(seen[i + 1][0], kCmdSetHostVariable);
            EXPECT_EQ(GetU32(seen[i + 1].data(), 8), 16u);
            EXPECT_EQ(GetU32(seen[i + 1].data(), 12), 75u);
            break;
        }
        if (r[0] == kCmdUpdateFlimbs) {
            update = RebuildUpdateNumber(update, r[1]);
            tickUpdates.push_back(update);
        } else {
            commands.push_back(r[0]);
        }
    }
    EXPECT_EQ(tickUpdates, (std::vector<uint32_t>{74, 149, 224, 330}));
    EXPECT_LT(tickUpdates.back(), ticks);
    // The recording: the level, the match start, the pace, the team change (the server's
    // own bookkeeping records around them).
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), kCmdGameData);
    EXPECT_NE(std::find(commands.begin(), commands.end(), kCmdStartGame), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), kCmdTeamChange), commands.end());
    EXPECT_TRUE(server->ClientInGame(0));
}

// Level requests are a joined client's, for the match's level, one transfer at a time and
// each level once a minute: 2,000 requests from a joined stranger bring one level, from a
// connection that never joined none.
TEST_F(CatchUpTest, AFloodOfLevelRequestsBringsAtMostOneLevel)
{
    std::string big = "<flimbs-level><globals><singleplayer>1</singleplayer></globals><!--";
    for (int i = 0; big.size() < 20000; ++i)
        big += std::to_string(i * 7919 % 10007) + " ";
    big += "--></flimbs-level>";
    static_cast<MemoryFileManager*>(files.Member(0))->AddFile("Level\\s_dm_big.flevel", big.data(), big.size());
    ASSERT_TRUE(server->LoadLevel("s_dm_big.flevel"));
    BareSessionClient& stranger = Join();
    BareSessionClient& silent = Connect();
    ASSERT_TRUE(Until([&] { return silent.Count(kCmdPlayerId) == 1; }));
    const auto fileBytes = [](const BareSessionClient& client) {
        size_t bytes = 0;
        for (const RecordBytes& r : client.Of(kCmdFileData))
            bytes += r.size();
        return bytes;
    };
    const size_t levelBytes = MakeFileChunks("Level\\s_dm_big.flevel", reinterpret_cast<const uint8_t*>(big.data()),
                                             big.size(), kFileKindLevel, 0).size() *
                              NetCommandTable[kCmdFileData].size;
    log.Clear();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(stranger.Send(MakeFileRequest("s_dm_big.flevel", kFileKindLevel)));
        ASSERT_TRUE(silent.Send(MakeFileRequest("s_dm_big.flevel", kFileKindLevel)));
        if (i % 50 == 0)
            Pump();
    }
    // The last requests: a level that is not the match's, from each (handled in order).
    stranger.Send(MakeFileRequest("Level\\s_dm_catchup.flevel", kFileKindLevel));
    ASSERT_TRUE(Until([&] { return log.Contains(": not the match's level"); }));
    for (int i = 0; i < 200; ++i)
        Pump();
    std::cout << "[ figure ] 2,000 level requests: " << fileBytes(stranger) << " file bytes to a joined stranger, "
              << fileBytes(silent) << " to an unjoined one; one level is " << levelBytes << " bytes\n";
    EXPECT_EQ(fileBytes(stranger), levelBytes);
    EXPECT_EQ(fileBytes(silent), 0u);
    EXPECT_TRUE(log.Contains("Sending client 0 level s_dm_big.flevel\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Dropped FILEDATA from connection")) << log.Text();
    EXPECT_TRUE(log.Contains(": not the match's level")) << log.Text();
    EXPECT_LT(log.Text().size(), 20000u) << "the drops do not flood the log";

    // A minute on, the level may go again.
    now += kLevelSendWindowMs;
    stranger.Send(MakeFileRequest("s_dm_big.flevel", kFileKindLevel));
    ASSERT_TRUE(Until([&] { return fileBytes(stranger) == 2 * levelBytes; }));
}

// The host's game keeps its players list from what the server broadcasts: this mirrors the
// list from the records a client in the match received.
void MirrorPlayers(const BareSessionClient& inMatch)
{
    auto& players = Controller().players;
    for (const RecordBytes& r : inMatch.Of(kCmdNewPlayer)) {
        const uint8_t id = r[6];
        const auto same = [id](const auto& p) { return p->id == id; };
        if (r[7] == 0) {
            players.erase(std::remove_if(players.begin(), players.end(), same), players.end());
            continue;
        }
        if (r[7] > 3)
            continue;
        auto found = std::find_if(players.begin(), players.end(), same);
        if (found == players.end()) {
            found = players.insert(players.end(), std::make_unique<PlayerRecord>());
            (*found)->id = id;
            (*found)->name = "Player" + std::to_string(id);
        }
        (*found)->group = r[8];
        (*found)->spectator = r[8] == kSpectatorGroup || r[7] == 2 || r[7] == 3;
    }
}

// A player who joins and leaves before it loaded the level is removed everywhere, as one who
// leaves a running match: every client in the match hears its removal, the host names it,
// and its group goes to the next player.
TEST_F(CatchUpTest, APlayerWhoLeavesBeforeLoadingTheLevelIsRemovedEverywhere)
{
    ASSERT_TRUE(server->LoadLevel("s_dm_catchup.flevel"));
    BareSessionClient& host = Join();
    host.Send(MakeLevelQuery("s_dm_catchup.flevel", 0, 1, 0));
    ASSERT_TRUE(Until([&] { return host.Count(kCmdNetLoad) > 0; }));
    MirrorPlayers(host);
    ASSERT_EQ(Controller().players.size(), 1u);
    const auto heardOf = [&](uint8_t id, uint8_t kind) {
        const auto records = host.Of(kCmdNewPlayer);
        return std::any_of(records.begin(), records.end(), [&](const RecordBytes& r) { return r[6] == id && r[7] == kind; });
    };
    // Each ghost joins (it gets the level query) and leaves without loading the level.
    for (const char* ghostName : {"ghostA", "ghostB"}) {
        SCOPED_TRACE(ghostName);
        log.Clear();
        BareSessionClient& ghost = Join();
        const uint8_t ghostId = ghost.Of(kCmdPlayerId)[0][6];
        ASSERT_EQ(ghost.Count(kCmdLevelQuery), 1u);
        ASSERT_TRUE(Until([&] { return heardOf(ghostId, 1); }));
        MirrorPlayers(host);
        PlayerRecord* record = server::FindPlayer(ghostId);
        ASSERT_NE(record, nullptr);
        const uint8_t ghostGroup = record->group;
        EXPECT_LT(ghostGroup, 8);
        record->name = ghostName;

        clients.erase(std::find_if(clients.begin(), clients.end(), [&](const auto& c) { return c.get() == &ghost; }));
        ASSERT_TRUE(Until([&] { return heardOf(ghostId, 0); })) << log.Text();
        EXPECT_TRUE(log.Contains(std::string(ghostName) + " has left the game.\n")) << log.Text();
        EXPECT_EQ(server->ClientCount(), 1u);
        MirrorPlayers(host);
        EXPECT_EQ(server::FindPlayer(ghostId), nullptr);

        // The next player takes the group the ghost held, and hears of no ghost.
        BareSessionClient& next = Join();
        const uint8_t nextId = next.Of(kCmdPlayerId)[0][6];
        ASSERT_TRUE(Until([&] { return heardOf(nextId, 1); }));
        const RecordBytes own = next.Of(kCmdNewPlayer).back();
        EXPECT_EQ(own[6], nextId);
        EXPECT_EQ(own[8], ghostGroup);
        for (const RecordBytes& r : next.Of(kCmdNewPlayer))
            EXPECT_NE(r[6], ghostId);
        MirrorPlayers(host);
        clients.erase(std::find_if(clients.begin(), clients.end(), [&](const auto& c) { return c.get() == &next; }));
        ASSERT_TRUE(Until([&] { return heardOf(nextId, 0); }));
        MirrorPlayers(host);
        EXPECT_EQ(Controller().players.size(), 1u);
    }
}

// A client in the match that answers the level query again has fallen behind: it gets the
// match again (at most once in two seconds), the host names it, and when it leaves after
// all the host names it by its own number, whoever the record claims.
TEST_F(CatchUpTest, AClientThatFellBehindIsCaughtUpAgainAndNamedWhenItLeaves)
{
    ASSERT_TRUE(server->LoadLevel("s_dm_catchup.flevel"));
    BareSessionClient& joiner = Join();
    auto& player = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
    player->id = 0;
    player->name = "Pilot";
    const RecordBytes answer = Bytes(MakeLevelQuery("s_dm_catchup.flevel", 0, 1, 0));
    const auto starts = [&] {
        size_t n = 0;
        for (const RecordBytes& r : joiner.Of(kCmdNetLoad))
            n += GetU32(r.data(), 8) == 1;
        return n;
    };
    joiner.Send(answer);
    ASSERT_TRUE(Until([&] { return starts() == 1; }));
    EXPECT_FALSE(log.Contains("fell behind"));

    joiner.received.clear();
    // The chat after each answer is passed back once the answer has been handled.
    const struct {
        uint32_t waitMs;
        bool caughtUp;
    } asks[] = {{0, true}, {kCatchUpAgainMs - 100, false}, {200, true}};
    for (const auto& ask : asks) {
        now += ask.waitMs;
        log.Clear();
        joiner.Send(answer);
        joiner.Send(Bytes(MakeChat("sync", 0, 0, 0)));
        ASSERT_TRUE(Until([&] { return joiner.Count(kCmdChat) > 0; })) << ask.waitMs;
        EXPECT_EQ(starts(), ask.caughtUp ? 1u : 0u) << ask.waitMs;
        EXPECT_EQ(log.Contains("Pilot fell behind the match and is catching up.\n"), ask.caughtUp) << log.Text();
        EXPECT_EQ(log.Contains("asked to catch up again"), !ask.caughtUp) << log.Text();
        joiner.received.clear();
    }

    joiner.Send(MakeNetResult(kNrFellBehind, 0, 5));
    ASSERT_TRUE(Until([&] { return joiner.Count(kCmdNetResult) > 0; }));
    EXPECT_TRUE(log.Contains("Pilot fell too far behind the match and had to leave.\n")) << log.Text();
    EXPECT_EQ(joiner.Of(kCmdNetResult).back()[16], 0);
}

} // namespace

namespace {

TEST(GameServerLan, ANetworkedServerAnnouncesItselfEverySecond)
{
    using platform::net::MakeIpv4;
    platform::net::UdpSocket listener;
    ASSERT_TRUE(listener.Open());
    ASSERT_TRUE(listener.Bind(MakeIpv4(127, 0, 0, 1), 0));
    listener.SetNonBlocking();
    NetSettings saved = GetNetSettings();
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = listener.LocalEndpoint().port;
    ScopedConsoleInt notPublic("publicServer", 0);
    ScopedConsoleInt sixteen("maxconnections", 16);
    TestWorld world;
    uint32_t now = 5000;
    {
        GameServer server(true, 0, [&] { return now; });
        char buffer[2048];
        server.Update(false);
        EXPECT_LT(listener.ReceiveFrom(buffer, sizeof buffer), 0); // not yet due
        now += 1001;
        server.Update(false);
        int got = -1;
        ASSERT_TRUE(PumpUntil([&] { return got > 0; }, [&] { got = listener.ReceiveFrom(buffer, sizeof buffer); }));
        ASSERT_GT(got, 1);
        EXPECT_EQ(buffer[got - 1], '\0') << "the text goes with its terminating zero";
        ServerRecord record;
        ASSERT_TRUE(readServerBroadcast(record, std::string_view(buffer, size_t(got))));
        EXPECT_EQ(record.serverID, server.SessionId());
        EXPECT_EQ(record.server_port, server.Port());
        EXPECT_EQ(record.game_version, 124);
        EXPECT_EQ(record.max_players, 16);
        EXPECT_EQ(record.ss_client_id, -1);
    }
    GetNetSettings() = saved;
}

} // namespace
