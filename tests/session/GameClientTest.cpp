// The game client's requests and the executor's pass over an in-memory stream.
#include "../support/LogCapture.h"
#include "../support/ScopedConsoleInt.h"
#include "../support/SessionPeers.h"
#include "../support/TestWorld.h"

#include "app/ConsoleParam.h"
#include "app/GameClock.h"
#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "media/DXManager.h"
#include "media/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/window/MainWindow.h"
#include "session/ClientCommandState.h"
#include "session/FileTransfer.h"
#include "session/GameClient.h"
#include "session/NetCommand.h"
#include "session/SessionServices.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "traps/Trap.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The client under test talks to an in-memory stream: a test queues records in stream.incoming,
// Frame runs them, and the answers are read from stream.sent. The client is declared after the
// stream it points to, so it is destroyed first.
class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCommandState();
        // The speaker's name that the chat tests expect at the front of each line.
        ConsoleParam::Find("username")->SetString("Pilot");
        client.AttachStream(&stream);
        SetCurrentClient(&client);
    }
    void TearDown() override
    {
        SetCurrentClient(nullptr);
        ResetCommandState();
    }
    // Many requests carry the local player's id, so a test that checks them calls this first.
    PlayerRecord& Local(uint8_t id, uint8_t group = 0)
    {
        PlayerRecord& local = world.AddLocalPlayer();
        local.id = id;
        local.group = group;
        return local;
    }
    // The records sent so far with a command.
    std::vector<RecordBytes> Sent(uint8_t command) const
    {
        // The records are copied, so sends that follow do not change a result already taken.
        std::vector<RecordBytes> found;
        for (const RecordBytes& r : stream.sent)
            if (r[0] == command)
                found.push_back(r);
        return found;
    }
    // Asking for a line that was not sent throws through at(), which fails the test instead of
    // reading past the end.
    std::string SentChat(size_t i = 0) const { return GetText(Sent(kCmdChat).at(i).data(), 6, 130); }
    void Frame() { RunClientCommands(); }

    TestWorld world;
    LogCapture log;
    MemoryStream stream;
    GameClient client;
};

TEST_F(GameClientTest, ChatLinesCarryTheSpeakersNameAndMarks)
{
    PlayerRecord& local = Local(2);
    client.SendChat("hello");
    local.spectator = 1;
    client.SendChat("hello");
    local.spectator = 0;
    client.SendChat("hello", -1, true);
    // An explicit name takes the place of the user name; SendChatLine below adds no name at all.
    client.SendChat("hello", -1, false, "Ace");
    client.SendChatLine("Round two");
    EXPECT_EQ(SentChat(0), "Pilot: hello");
    EXPECT_EQ(SentChat(1), "Pilot [S]: hello");
    EXPECT_EQ(SentChat(2), "(Group Only) Pilot: hello");
    EXPECT_EQ(SentChat(3), "Ace: hello");
    EXPECT_EQ(SentChat(4), "Round two");
    // Byte 136 is the sender's id and byte 137 the group-only mark. A line without a speaker
    // carries 254 in place of an id.
    EXPECT_EQ(Sent(kCmdChat)[0][136], 2);
    EXPECT_EQ(Sent(kCmdChat)[2][137], 1);
    EXPECT_EQ(Sent(kCmdChat)[4][136], 254);
}

// A kick of the local player, noted as the record arrives (it runs only at the next tick in a
// match), makes the connection's end read as a kick; another player's removal does not.
TEST_F(GameClientTest, TheEndOfAKickedPlayersConnectionSaysItWasKicked)
{
    Local(2);
    const char* left = "The server has left the game.";
    stream.Queue(MakeNewPlayer(3, 0, 0, "", 0, 0));
    // Only receives and does not execute: the removal has to be noted on arrival, before any pass
    // over the commands has run.
    while (client.Receive()) {
    }
    EXPECT_EQ(client.FailureText(left), left);
    stream.Queue(MakeNewPlayer(2, 0, 0, "", 0, 0));
    while (client.Receive()) {
    }
    EXPECT_EQ(client.FailureText(left), GameClient::kKickedText);
}

// The world's and the level loader's requests through the session's services reach the
// stream: the single player's group after a load, another player's group, a flimb moved.
TEST_F(GameClientTest, ServiceRequestsReachTheServer)
{
    Local(3);
    // The free Send functions reach the client through this pointer. It is taken back before the
    // checks, because the client is a fixture member and ends with the test.
    SetGameClientRequests(&client);
    SendTeamChange(uint8_t(2));
    SendPlayerTeamChange(5, 254);
    SendCreateFlimb(17, 400, 900);
    SetGameClientRequests(nullptr);
    const std::vector<RecordBytes> teams = Sent(kCmdTeamChange);
    ASSERT_EQ(teams.size(), 2u);
    // TEAMCHANGE has the player at byte 8 and the new group at byte 12. Without an explicit player
    // the local one, 3, is filled in.
    EXPECT_EQ(GetU32(teams[0].data(), 8), 3u) << "the local player";
    EXPECT_EQ(teams[0][12], 2);
    EXPECT_EQ(GetU32(teams[1].data(), 8), 5u);
    EXPECT_EQ(teams[1][12], 254);
    const std::vector<RecordBytes> moves = Sent(kCmdCreateFlimb);
    ASSERT_EQ(moves.size(), 1u);
    // The mask leaves the top bit of this byte out of the comparison.
    EXPECT_EQ(moves[0][18] & 0x7F, 'c');
    EXPECT_EQ(GetU16(moves[0].data(), 16), 17);
    EXPECT_EQ(GetU32(moves[0].data(), 8), 400u);
}

// HIGHLIGHT carries the flag it is given, whatever the local player highlights now: a
// select of the flimb already highlighted stays on, a deselect of another flimb is off.
TEST_F(GameClientTest, HighlightRequestsCarryTheirFlag)
{
    PlayerRecord& local = Local(3);
    // Flimb 5 is already highlighted, so a request that toggled the current state would send 0 for
    // the first call instead of 1.
    local.highlightedFlimb = 5;
    SetGameClientRequests(&client);
    SendHighlight(5, true);
    SendHighlight(9, false);
    SendHighlight(9, true);
    SetGameClientRequests(nullptr);
    const std::vector<RecordBytes> sent = Sent(kCmdHighlight);
    ASSERT_EQ(sent.size(), 3u);
    // The word holds the player's id in the upper half and the flag in the lowest bit: player 3
    // with the flag set gives 0x00030001.
    const struct { int16_t id; uint32_t word; } expected[] = {{5, (3u << 16) | 1u}, {9, 3u << 16}, {9, (3u << 16) | 1u}};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(int16_t(GetU16(sent[i].data(), 6)), expected[i].id) << i;
        EXPECT_EQ(GetU32(sent[i].data(), 8), expected[i].word) << i;
    }
}

TEST_F(GameClientTest, RequestsAreStampedWithTheUpdateCounter)
{
    World().clock.updateCounter = 300;
    client.SendGulpChange(5, 1);
    ASSERT_EQ(stream.sent.size(), 1u);
    // Byte 1 is the low byte of the update counter: 300 is 256 + 44, so 44 is sent.
    EXPECT_EQ(stream.sent[0][1], 44);
    EXPECT_EQ(stream.sent[0][4], 0);
    client.SendPing(3);
    // Byte 4 is 0 in the request above, while a ping puts its own number there.
    EXPECT_EQ(stream.sent[1][4], 3);
}

TEST_F(GameClientTest, WithoutAStreamNothingIsSentOrLogged)
{
    // A client without a stream is a valid state, as before a connection. Requests made then must
    // be dropped without counting as sent and without filling the log.
    GameClient alone;
    log.Clear();
    alone.SendChat("hi");
    alone.SendGameData("a.flevel");
    alone.SendSetHostVariable(18, 1);
    alone.SendGameModeState("<game-mode-state/>");
    EXPECT_EQ(alone.sentCount, 0u);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(GameClientTest, TextRequestsEndInTheirNulAndOversizedNamesAreRefused)
{
    client.SendGameModeState("");
    client.SendGameManagerState("");
    ASSERT_EQ(stream.sent.size(), 2u);
    // Six header bytes and the terminating NUL: an empty text still sends its end.
    EXPECT_EQ(stream.sent[0].size(), 7u);
    EXPECT_EQ(stream.sent[1].size(), 7u);
    stream.sent.clear();
    // The limits include the NUL. A GAMEDATA name of 99 bytes just fits and 100 is refused; for
    // LEVELQUERY the same holds at 127 and 128. A name too long is logged and not cut.
    client.SendGameData(std::string(99, 'a'));
    client.SendGameData(std::string(100, 'a'));
    client.SendLevelQuery(std::string(127, 'b'), 1, true);
    client.SendLevelQuery(std::string(128, 'b'), 1, true);
    EXPECT_EQ(Sent(kCmdGameData).size(), 1u);
    EXPECT_EQ(Sent(kCmdLevelQuery).size(), 1u);
    EXPECT_TRUE(log.Contains("Level name too long for GAMEDATA (100 bytes)"));
    EXPECT_TRUE(log.Contains("Level name too long for LEVELQUERY (128 bytes)"));
}

TEST_F(GameClientTest, FilesGoOutInChunksThroughTheFileManager)
{
    FileManager files;
    auto memory = std::make_unique<MemoryFileManager>();
    // 2500 bytes make three chunks of 1024, 1024 and 452.
    std::vector<uint8_t> bytes(2500, 7);
    memory->AddFile("User\\Avatars\\me.jpg", bytes.data(), bytes.size());
    files.AddMember(std::move(memory));
    // The global manager points to a local object, so it has to be cleared before the test
    // returns.
    fileManager = &files;
    EXPECT_TRUE(client.SendFile("User\\Avatars\\me.jpg", 1));
    EXPECT_FALSE(client.SendFile("User\\Avatars\\none.jpg", 1));
    // Only me.jpg exists, yet this call adds three chunks as well: the avatar level's path is
    // turned into the path of its picture.
    client.SendAvatar("User\\AvatarsData\\me.flevel");
    fileManager = nullptr;
    const auto chunks = Sent(kCmdFileData);
    ASSERT_EQ(chunks.size(), 6u);
    // Byte 1292 holds the number of bytes used in a chunk. The six chunks are two complete sends;
    // the file that does not exist contributed none.
    const uint32_t counts[] = {1024, 1024, 452};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(GetU32(chunks[i].data(), 1292), counts[i % 3]);
        EXPECT_EQ(GetU32(chunks[i].data(), 1300), 1u);
    }
    EXPECT_TRUE(log.Contains("Failed to send file User\\Avatars\\none.jpg\n"));
}

TEST(UserNameFilter, KeepsTheAllowedCharactersUpToTwentyFour)
{
    // Characters outside the allowed set are dropped one by one, and a name with nothing left
    // becomes "PlayerX". The 26 letters are cut after the 24th, "x".
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Pilot", "Pilot"}, {"a<b>c;d", "abcd"}, {"Jo O'Neil-x_y.z@w", "Jo O'Neil-x_y.z@w"},
        {"", "PlayerX"}, {"<<>>", "PlayerX"}, {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterUserName(c.in), c.out) << c.in;
}

// The first tick brings the counter from 0 to 1. The chat is stamped 4, so the ticks 1 to 3 have
// to run before it, and the last tick, stamped 4 as well, ends at 5. Run without this catching up,
// the line would appear earlier in the game's time than the server meant.
TEST_F(GameClientTest, ARecordStampedAheadRunsHeldBackTicksFirst)
{
    Local(0);
    stream.Queue(MakeUpdateFlimbs());
    NetRecord chat = MakeChat("later", 0, 0, 0);
    chat[1] = 4;
    stream.Queue(chat);
    stream.Queue(MakeUpdateFlimbs().U8(1, 4));
    Frame();
    EXPECT_EQ(World().clock.updateCounter, 5u);
    ASSERT_EQ(Controller().messages.Entries().size(), 1u);
    EXPECT_EQ(Controller().messages.Entries().back().text, "later");
    EXPECT_TRUE(stream.incoming.empty());
}

// A clock the test moves by hand, so the waiting time passes without real delay. It is a global
// because the game clock takes a plain function, which cannot capture anything.
uint32_t g_rejoinClockMs = 1000;
uint32_t RejoinClock()
{
    return g_rejoinClockMs;
}

// A tick the client cannot place (more than 127 updates ahead, as after an outage): the client
// first asks to catch up as a late joiner does and drops what comes before the catch-up; it
// leaves, telling the server and the player, when no catch-up comes in time or when a catch-up
// did not bridge the gap.
TEST_F(GameClientTest, AGapItCannotPlaceIsCaughtUpOnceThenTheClientLeaves)
{
    Local(0);
    gameClock.SetSource(RejoinClock);
    Controller().runState = kRunRunning;
    std::vector<std::string> told;
    client.SignalStatusText.connect([&](const std::string& text) { told.push_back(text); });
    // A tick stamped with a full counter: the low byte goes to byte 1 and the high part to byte 5.
    // For 700 the low byte is 188, which alone could not show how far ahead the tick is.
    const auto farTick = [](uint32_t update) {
        NetRecord tick = MakeUpdateFlimbs().U8(1, uint8_t(update));
        tick[5] = HighStamp(update);
        return tick;
    };
    // Counts the LEVELQUERY records whose answer field is 1, the form in which the client asks to
    // catch up.
    const auto asked = [&] {
        size_t n = 0;
        for (const RecordBytes& r : Sent(kCmdLevelQuery))
            n += GetU32(r.data(), netfield::kLevelQueryAnswer) == 1;
        return n;
    };
    const auto leftBehind = [&] {
        for (const RecordBytes& r : Sent(kCmdNetResult))
            if (GetU32(r.data(), 8) == kNrFellBehind)
                return true;
        return false;
    };

    // The first round lets the wait run out; the second delivers the catch-up and then opens a new
    // gap.
    for (const bool catchUpComes : {false, true}) {
        SCOPED_TRACE(catchUpComes);
        World().clock.updateCounter = 300;
        stream.sent.clear();
        stream.connected = true;
        told.clear();
        // Forgets the earlier request. Otherwise the second round would start as a client that has
        // already used its one attempt.
        CommandState().rejoin = {};
        // 700 against a counter of 300 is a gap of 400, well above the 127 updates that can be
        // placed.
        stream.Queue(farTick(700));
        Frame();
        EXPECT_EQ(asked(), 1u);
        stream.Queue(farTick(701));
        stream.Queue(MakeChat("stale", 0, 0, 0));
        // After 9000 ms the client is still waiting; the further 1500 ms below take it past its
        // limit. The clock is moved before the frame because the limit is judged while the frame
        // runs.
        g_rejoinClockMs += 9000;
        Frame();
        EXPECT_EQ(World().clock.updateCounter, 300u) << "dropped while waiting";
        EXPECT_TRUE(told.empty());
        if (!catchUpComes) {
            g_rejoinClockMs += 1500;
            Frame();
        } else {
            // The pair marks the start and the end of the catch-up. Nothing lies between them, so
            // the counter is still 300 when the client reports that it has caught up.
            stream.Queue(MakeNetLoad(1));
            stream.Queue(MakeNetLoad(0));
            Frame();
            EXPECT_TRUE(log.Contains("Caught up with the match at update 300\n"));
            EXPECT_TRUE(told.empty());
            // A new gap right after the catch-up: it did not hold.
            stream.Queue(farTick(800));
            Frame();
            // Still one request: the client does not ask a second time but gives up.
            EXPECT_EQ(asked(), 1u);
        }
        EXPECT_TRUE(leftBehind());
        EXPECT_FALSE(stream.connected);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "The connection to the server was interrupted for too long; you have left the match.");
        // Whatever the client left unread when it disconnected must not reach the next round.
        stream.incoming.clear();
    }
    // The clock source and the run state outlive this test, so both are put back.
    gameClock.SetSource(nullptr);
    Controller().runState = kRunNone;
}

TEST_F(GameClientTest, AnUnknownCommandEndsThePassAndTheNextFrameGoesOn)
{
    stream.Queue(MakeUpdateFlimbs());
    stream.Queue(MakeSPing(1)); // a command no client executes
    stream.Queue(MakeUpdateFlimbs().U8(1, 1));
    Frame();
    EXPECT_EQ(World().clock.updateCounter, 1u);
    EXPECT_TRUE(log.Contains("    NETWORK ERROR:UNKNOWN Message!!!!!!!!!!!!! "));
    // The tick behind the unknown record was not lost; it stays queued, and the next frame takes
    // the counter to 2.
    EXPECT_EQ(stream.incoming.size(), 1u);
    Frame();
    EXPECT_EQ(World().clock.updateCounter, 2u);
}

TEST_F(GameClientTest, InvalidRecordsFromTheServerAreSkipped)
{
    // The record is 16 bytes long while its length byte claims 20. Unlike an unknown command, such
    // a record is passed over and the same pass goes on, so the tick behind it still runs.
    RecordBytes bad(16, 0);
    bad[0] = kCmdChecksum;
    bad[2] = 20; // says more than there is
    stream.Queue(bad);
    stream.Queue(MakeUpdateFlimbs());
    Frame();
    EXPECT_EQ(World().clock.updateCounter, 1u);
    EXPECT_TRUE(log.Contains("CLIENT: skipped a record from the server"));
}

TEST_F(GameClientTest, HostVariablesPauseOnlyARunningGame)
{
    // A pause takes hold only while the game runs, and its end only while it is paused. With no
    // game running the state stays as it is, so a stray variable cannot start one.
    const struct {
        int32_t before;
        uint32_t value;
        int32_t after;
    } cases[] = {
        {kRunRunning, 1, kRunPaused}, {kRunPaused, 1, kRunPaused}, {kRunPaused, 0, kRunRunning},
        {kRunNone, 1, kRunNone},      {kRunRunning, 0, kRunRunning},
    };
    for (const auto& c : cases) {
        Controller().runState = c.before;
        stream.Queue(MakeSetHostVariable(kHostVarPause, c.value));
        Frame();
        EXPECT_EQ(Controller().runState, c.after) << c.before << " " << c.value;
    }
    stream.Queue(MakeSetHostVariable(kHostVarMsPerUpdate, 0));
    stream.Queue(MakeSetHostVariable(kHostVarMsPerUpdate, 50));
    Frame();
    EXPECT_EQ(CommandState().msPerUpdate, 50u);
}

TEST_F(GameClientTest, PlayerIdAndNewPlayerMakeTheLocalPlayer)
{
    // PLAYERID tells the client which id is its own, so it has to come before the NEWPLAYER
    // records: the one with id 3 becomes the local player, and Bob is added as another.
    stream.Queue(MakePlayerId(3, 0));
    stream.Queue(MakeNewPlayer(3, 1, 2, "", 1, 0));
    stream.Queue(MakeNewPlayer(1, 2, 254, "Bob", 1, 0));
    Frame();
    ASSERT_NE(Controller().localPlayer, nullptr);
    EXPECT_EQ(Controller().localPlayer->id, 3);
    EXPECT_EQ(Controller().localPlayer->group, 2);
    // An empty name in the record is replaced by "Player" and the id.
    EXPECT_EQ(Controller().localPlayer->name, "Player3");
    ASSERT_EQ(Sent(kCmdNetResult).size(), 1u);
    EXPECT_EQ(GetU32(Sent(kCmdNetResult)[0].data(), 8), kNrVersionOk);
    // Two players were announced but one name was sent: only the client's own arrival makes it
    // introduce itself.
    EXPECT_EQ(Sent(kCmdUpdateUsername).size(), 1u);
    EXPECT_EQ(Sent(kCmdProfileId).size(), 1u);
    ASSERT_EQ(Controller().players.size(), 2u);
    EXPECT_EQ(Controller().players[1]->name, "Bob");
    EXPECT_EQ(Controller().players[1]->spectator, 1);

    std::vector<std::string> status;
    client.SignalStatusText.connect([&](const std::string& text) { status.push_back(text); });
    // Overwrites the version field at byte 12, so the client answers with the wrong-version result
    // and tells the player why.
    stream.Queue(MakePlayerId(3, 0).U16(12, 123));
    Frame();
    EXPECT_EQ(GetU32(Sent(kCmdNetResult).back().data(), 8), kNrWrongVersion);
    EXPECT_EQ(status, (std::vector<std::string>{"Your version of Flimbs is not the same\nas the version the server is running."}));
}

TEST_F(GameClientTest, ChatFromAnotherGroupOnlyIsDroppedAndTypingAddsNoLine)
{
    Local(0, 1);
    auto& other = Controller().players.emplace_back(std::make_unique<PlayerRecord>());
    other->id = 1;
    other->group = 2;
    // An empty text with the last argument set only says that the player is typing: it marks the
    // sender and adds no line.
    stream.Queue(MakeChat("", 1, 0, 1));
    Frame();
    EXPECT_EQ(other->typing, 1);
    EXPECT_TRUE(Controller().messages.Entries().empty());
    // The sender is in group 2 and the local player in group 1, so this line is dropped and the
    // open one below is the only entry.
    stream.Queue(MakeChat("(Group Only) x: secret", 1, 1, 0));
    stream.Queue(MakeChat("x: hi", 1, 0, 0));
    Frame();
    ASSERT_EQ(Controller().messages.Entries().size(), 1u);
    EXPECT_EQ(Controller().messages.Entries()[0].text, "x: hi");
    EXPECT_EQ(Controller().messages.Entries()[0].sender, 1);
    // The typing mark is gone once the player's lines have come in.
    EXPECT_EQ(other->typing, 0);
}

// Stands in for the level loader: it notes each name asked for and answers with the preset code,
// so a test chooses between success and failure without any level file.
class StubGame : public SessionGameState {
public:
    int LoadLevelForGameData(const std::string& name, uint32_t) override
    {
        loaded.push_back(name);
        loaded_.name = name;
        return code;
    }
    void SetLoadedKind(int kind) { loaded_.kind = kind; }
    int code = kNrLoadLevelOk;
    std::vector<std::string> loaded;
};

TEST_F(GameClientTest, GameDataLoadsTheLevelOrReportsWhyNot)
{
    StubGame game;
    SetSessionGame(&game);
    std::vector<std::string> status;
    client.SignalStatusText.connect([&](const std::string& text) { status.push_back(text); });
    stream.Queue(MakeGameData("kpt_one.flevel", 0, 1));
    // The tick behind each GAMEDATA shows whether the pass went on: after the good load it is
    // consumed, after the failed one it stays queued.
    stream.Queue(MakeUpdateFlimbs());
    Frame();
    EXPECT_EQ(game.loaded, (std::vector<std::string>{"kpt_one.flevel"}));
    // The last value of the GAMEDATA record ends up in the "loadquick" variable, which is why the
    // test sets it back to 0 at its end.
    EXPECT_EQ(ConsoleParam::Find("loadquick")->GetInt(), 1);
    EXPECT_TRUE(log.Contains("Game Map and Info loaded successfully!\n"));
    ASSERT_EQ(Sent(kCmdNetResult).size(), 1u);
    EXPECT_EQ(GetU32(Sent(kCmdNetResult)[0].data(), 8), kNrLoadLevelOk);
    // A successful load also starts a recording, whose temporary file is discarded at the end.
    EXPECT_TRUE(CommandState().recording != nullptr);

    // The loader reports a different checksum. The same code goes to the server, and the player
    // gets a text that names the level.
    game.code = kNrBadCrc;
    stream.Queue(MakeGameData("kpt_two.flevel", 0, 0));
    stream.Queue(MakeUpdateFlimbs());
    Frame(); // the failed load ends the pass
    EXPECT_EQ(stream.incoming.size(), 1u);
    EXPECT_EQ(GetU32(Sent(kCmdNetResult).back().data(), 8), kNrBadCrc);
    EXPECT_EQ(status, (std::vector<std::string>{"Your version of the level [kpt_two.flevel]\n is different than the servers."}));
    // The stub is a local object, so the session must let go of it before the test ends.
    SetSessionGame(nullptr);
    ConsoleParam::Find("loadquick")->SetInt(0);
    GameClient::DiscardTempRecording();
}

// A host names its level with or without the ending, and sends it under its path: a level
// the joiner asked for is taken whichever form the question used.
TEST_F(GameClientTest, ALevelAskedForIsTakenWhicheverFormOfItsNameWasAsked)
{
    std::vector<uint8_t> bytes(100, 1);
    for (const char* asked : {"kpt_asked_a", "kpt_asked_b.flevel", "Level\\KPT_Asked_C.flevel"}) {
        SCOPED_TRACE(asked);
        stream.Queue(MakeLevelQuery(asked, 1234, 1, 0));
        Frame();
        // The host's side of the transfer: "kpt_asked_a" was asked for,
        // "Level\\kpt_asked_a.flevel" is what arrives. The two have to be matched by name without
        // folder and ending.
        const std::string plain = PlainFileName(asked);
        const std::string sentAs = "Level\\" + plain + (plain.find('.') == std::string::npos ? ".flevel" : "");
        // Counted after the query has run, so the one further record can only be the answer given
        // when the file is complete.
        const size_t answers = Sent(kCmdLevelQuery).size();
        for (const NetRecord& chunk : MakeFileChunks(sentAs, bytes.data(), bytes.size(), 0, 0))
            stream.Queue(chunk);
        Frame();
        EXPECT_FALSE(log.Contains("not asked for refused")) << log.Text();
        EXPECT_EQ(Sent(kCmdLevelQuery).size(), answers + 1) << "the joiner answers once the level is in";
    }
    // Two empty names do not match; otherwise an empty request would accept a file without a name.
    EXPECT_FALSE(SameLevelFile("", ""));
    EXPECT_FALSE(SameLevelFile("kpt_one", "kpt_two.flevel"));
}

TEST_F(GameClientTest, FileDataOfALevelNobodyAskedForIsRefused)
{
    std::vector<uint8_t> bytes(100, 1);
    // No LEVELQUERY came first, which is the only difference from the test above. The chunks are
    // refused and no answer goes out.
    for (const NetRecord& chunk : MakeFileChunks("Level\\evil.flevel", bytes.data(), bytes.size(), 0, 0))
        stream.Queue(chunk);
    Frame();
    EXPECT_TRUE(log.Contains("FILEDATA of a level that was not asked for refused: evil.flevel"));
    EXPECT_TRUE(Sent(kCmdLevelQuery).empty());
}

} // namespace

namespace {

TEST_F(GameClientTest, ABashWithAnotherBrushFileIsLoggedAndStampedAllTheSame)
{
    NetBashArgs bash;
    bash.brushFile = "Graphics\\Brushes\\none.png";
    // The record's checksum for the brush is 77 while the client's own comes out as 0; the log
    // line gives both numbers.
    bash.crc = 77;
    bash.a = 10;
    bash.b = 20;
    stream.Queue(MakeNetBash(bash));
    Frame();
    EXPECT_TRUE(log.Contains("BAD CRC ON BRUSH FILE! net:77 curr:0\n"));
}

} // namespace

#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "app/Uuid.h"
#include "app/XmlUtil.h"

#include <fstream>

namespace {

TEST(ProfileId, IsMadeOnceAndKeptInTheProfile)
{
    // A profile of its own, so that the id is not written into the default one.
    CurrentProfile().Load("IdKeeper");
    const auto first = LocalProfileId();
    EXPECT_NE(first, (std::array<uint8_t, 16>{}));
    // A second call must give the same id; one made anew each time would turn the player into a
    // stranger at every session.
    EXPECT_EQ(LocalProfileId(), first);
    const std::string stored = XmlNodeText(XmlGetChild(XmlChildren(CurrentProfile().Root()), "profile_id"));
    EXPECT_EQ(stored, UuidToString(first.data()));
    // Kept in the saved profile.
    std::ifstream saved(GetUserPath("Profiles\\IdKeeper.xml"));
    // The file is read without any save in the test, so making the id has to write the profile by
    // itself.
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(UuidToString(first.data())), std::string::npos) << text;
    // The current profile is shared by the process, so the default one is loaded again.
    CurrentProfile().Load(PlayerProfile::kDefaultName);
}

} // namespace

namespace {

TEST_F(GameClientTest, TypeOrdersWaitOrApplyAndSteeringOrdersSteer)
{
    Flimb* flimb = AddFlimb(50, 50, 7, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
    ASSERT_NE(flimb, nullptr);
    stream.Queue(MakeUpdateFlimbType(7, kPuff, 255, 5)); // a delay: the order waits
    // No tick is queued, so the delay has not counted down and still reads 5.
    Frame();
    EXPECT_EQ(flimb->type, kWalk);
    EXPECT_EQ(flimb->queuedAction, kPuff);
    EXPECT_EQ(flimb->queuedDelay, 5);
    stream.Queue(MakeUpdateFlimbType(7, kSquish, 'X', 0)); // 'X': at once, unchecked
    Frame();
    EXPECT_EQ(flimb->type, kSquish);
    Flimb* steered = AddFlimb(80, 50, 8, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
    // With 'M' the record carries a steering key instead of a type: 3 steers in the positive
    // direction, 255 stops. The flimb's type is not what changes.
    stream.Queue(MakeUpdateFlimbType(8, 3, 'M', 0)); // the positive key pressed
    Frame();
    EXPECT_EQ(steered->SteerDirection(), 1);
    stream.Queue(MakeUpdateFlimbType(8, 255, 'M', 0)); // let go
    Frame();
    EXPECT_EQ(steered->SteerDirection(), 0);
    // An order for a flimb that does not exist is logged and has no further effect.
    stream.Queue(MakeUpdateFlimbType(99, kClob, 'X', 0));
    Frame();
    EXPECT_TRUE(log.Contains("WARNING: Bad flimb id for update type 99"));
}

TEST_F(GameClientTest, TrapStatesAndDecorationsUseTheGamesOwnOperations)
{
    std::unique_ptr<Trap> made = Trap::Create(kTrapExit);
    made->id = 12;
    made->x = 100.0f;
    // Registering takes the ownership away, so the plain pointer is fetched before the move.
    Trap* trap = made.get();
    RegisterTrap(std::move(made));
    const std::string state = SessionGame().TrapStateXml(*trap);
    EXPECT_NE(state.find("<trap-state>"), std::string::npos) << state;
    // The state was written at x = 100. Moving the trap to 5 makes sure that the 100 found
    // afterwards came from the record.
    trap->x = 5.0f;
    stream.Queue(MakeUpdateTrap(12, 0, -1, state));
    Frame();
    EXPECT_EQ(trap->x, 100.0f);
    // A broken or foreign document changes nothing and is logged.
    for (const char* bad : {"<trap-state><x>7", "<level><x>7</x></level>"}) {
        log.Clear();
        stream.Queue(MakeUpdateTrap(12, 0, -1, bad));
        Frame();
        EXPECT_EQ(trap->x, 100.0f) << bad;
        EXPECT_TRUE(log.Contains("Trap 12: unreadable trap state")) << bad;
    }

    Flimb* flimb = AddFlimb(50, 50, 7, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
    stream.Queue(MakeDecoration("tophat", 7));
    Frame();
    EXPECT_EQ(flimb->overlaySet, FindDecorationAnimation("tophat"));
    // An empty name takes the decoration off again.
    stream.Queue(MakeDecoration("", 7));
    Frame();
    EXPECT_EQ(flimb->overlaySet, nullptr);
}

} // namespace

TEST_F(GameClientTest, TheViewsBashTravelsAsNetBashWithThePointMaterialTintAndAffected)
{
    // The dig tool's and the stamp overlay's request, through the session seam.
    SetGameClientRequests(&client);
    // The record does not keep the order of the call: the position, given last, arrives in a and
    // b, 16 in c, 6 in e and the tint in d. The negative -70 shows that the sign survives, and the
    // fractions are exact in binary.
    SendNetBash("Graphics\\HUD\\MiniMap\\mini_end.png", 1.5f, 0.5f, 16, 6, 0xFF808080u, 0.25f, 1, -70, 80);
    SetGameClientRequests(nullptr);
    const auto bashes = Sent(kCmdNetBash);
    ASSERT_EQ(bashes.size(), 1u);
    const NetBashArgs args = ReadNetBash(bashes[0].data());
    EXPECT_EQ(args.brushFile, "Graphics\\HUD\\MiniMap\\mini_end.png");
    EXPECT_EQ(args.a, -70);
    EXPECT_EQ(args.b, 80);
    EXPECT_EQ(args.c, 16u);
    EXPECT_EQ(args.d, 0xFF808080u);
    EXPECT_EQ(args.e, 6u);
    EXPECT_FLOAT_EQ(args.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(args.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(args.rotation, 0.25f);
    EXPECT_EQ(args.flag, 1);
}

namespace {

// ACTIONSELECT's count is the group's budget of the action, 199 and 200 kept as they are;
// NEWPLAYER 5 sets the player's consent to be admin and leaves the loading flag alone.
TEST_F(GameClientTest, ActionSelectSetsTheGroupsBudgetAndAllowAdminHasItsOwnFlag)
{
    for (const uint8_t count : {uint8_t(5), uint8_t(0), uint8_t(199), uint8_t(200)}) {
        stream.Queue(MakeActionSelect(kClob, count, 3));
        Frame();
        // The third argument of the record picks the group, so only index 3 may change.
        EXPECT_EQ(Controller().groups[3].uses[kClob], count);
        EXPECT_EQ(Controller().groups[2].uses[kClob], 0) << "other groups untouched";
    }
    // The group number indexes the array of groups, so it has to be checked before the command is
    // executed.
    stream.Queue(MakeActionSelect(kClob, 7, 8)); // no group 8: refused before it is run
    Frame();

    PlayerRecord& local = Local(2);
    // The player has already loaded the level. Both changes of the consent below must leave this
    // mark alone, as the check for all players being ready depends on it.
    local.loaded = 1;
    stream.Queue(MakeNewPlayer(2, 5, 0, "", 1, 0));
    Frame();
    EXPECT_EQ(local.allowAdmin, 1);
    EXPECT_TRUE(Controller().AreAllPlayersReady());
    stream.Queue(MakeNewPlayer(2, 5, 0, "", 0, 0));
    Frame();
    EXPECT_EQ(local.allowAdmin, 0);
    EXPECT_TRUE(Controller().AreAllPlayersReady()) << "unticking Allow Admin does not block the start";
}

TEST_F(GameClientTest, OnlyTheAdminSendsActionSelect)
{
    PlayerRecord& local = Local(1);
    client.SendActionSelect(kClob, 5, 0);
    // The same call sends nothing until the player is admin; the client itself holds the request
    // back.
    EXPECT_TRUE(Sent(kCmdActionSelect).empty());
    local.admin = 1;
    client.SendActionSelect(kClob, 5, 2);
    ASSERT_EQ(Sent(kCmdActionSelect).size(), 1u);
    const RecordBytes r = Sent(kCmdActionSelect)[0];
    // Action, count and group sit in the bytes 6, 7 and 8.
    EXPECT_EQ(r[6], kClob);
    EXPECT_EQ(r[7], 5);
    EXPECT_EQ(r[8], 2);
    EXPECT_EQ(r[9], 0);
    EXPECT_EQ(GetU32(r.data(), 12), 0u);
}

} // namespace

namespace {

// A small JPEG as the avatar snapshot.
std::vector<uint8_t> AvatarJpeg()
{
    // A single colour in 16 by 16 pixels, at four bytes a pixel and so 64 bytes a row.
    std::vector<uint32_t> argb(16 * 16, 0xFF3366CCu);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(platform::image::EncodeJpeg(argb.data(), 16, 16, 16 * 4, 95, jpeg));
    return jpeg;
}

// The joining player's saved avatar: its own client sends the snapshot named by the "avatar"
// variable when the server announces it; the host's client keeps the relayed picture under
// the owner's profile id and the player list shows it from then on.
TEST_F(GameClientTest, AJoiningPlayersAvatarTravelsToTheHostsPlayerList)
{
    // Loading a picture into a surface needs the graphics layer, so this test brings up a small
    // window first.
    platform::MainWindow window;
    ASSERT_TRUE(window.Create("Flimbs", {0, 0, 64, 48}));
    DXManager::Init(&window, 64, 48);
    const std::vector<uint8_t> jpeg = AvatarJpeg();
    FileManager files;
    auto memory = std::make_unique<MemoryFileManager>();
    memory->AddFile("User\\Avatars\\avatar-03.jpg", jpeg.data(), jpeg.size());
    std::vector<uint8_t> loadingPng;
    // Four pixels make a 2 by 2 placeholder, so its width cannot be confused with the avatar's 16.
    const std::vector<uint32_t> green(4, 0xFF00FF00u);
    ASSERT_TRUE(platform::image::EncodePng(green.data(), 2, 2, 8, true, loadingPng));
    memory->AddFile("User\\Avatars\\loading.png", loadingPng.data(), loadingPng.size());
    files.AddMember(std::move(memory));
    // The received avatar is written to disk, not to the memory member, and can only be loaded
    // again because this member covers its folder.
    auto disk = std::make_unique<StandardFileManager>();
    disk->AddRootFolder("Cache\\Avatars");
    files.AddMember(std::move(disk));
    // The names are indexed once both members are in place.
    files.IndexNames(nullptr, 0, nullptr);
    fileManager = &files;
    StubGame game;
    game.SetLoadedKind(1);
    SetSessionGame(&game);
    ConsoleParam* avatar = ConsoleParam::Find("avatar");
    // The variable is shared by the process; its value is kept here and restored at the end.
    const std::string before = avatar->GetString();
    avatar->SetString("avatar-03.jpg");

    // The joiner: its NEWPLAYER sends the saved snapshot, in chunks that add up to it.
    stream.Queue(MakePlayerId(3, 0));
    stream.Queue(MakeNewPlayer(3, 1, 2, "", 1, 0));
    Frame();
    EXPECT_FALSE(log.Contains("Failed to send file")) << log.Copy();
    std::string sentBytes;
    for (const RecordBytes& chunk : Sent(kCmdFileData)) {
        EXPECT_EQ(GetText(chunk.data(), netfield::kFileName, netfield::kFileNameBytes), "User\\Avatars\\avatar-03.jpg");
        // Takes only as many bytes as the chunk's count says, so the unused rest of the last chunk
        // does not end up in the comparison.
        sentBytes.append(reinterpret_cast<const char*>(chunk.data()) + netfield::kFileData, GetU32(chunk.data(), 1292));
    }
    EXPECT_EQ(sentBytes, std::string(jpeg.begin(), jpeg.end()));

    // The host's client: the player, its profile id, then the server's relay of its picture.
    const std::array<uint8_t, 16> id = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                        0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};
    stream.Queue(MakeNewPlayer(1, 1, 0, "Bob", 1, 0));
    // The profile id comes before the picture, because the stored file is named after it.
    stream.Queue(MakeProfileId(id, 1));
    Frame();
    PlayerRecord* bob = Controller().FindPlayer(1);
    ASSERT_NE(bob, nullptr);
    // Asking before the picture has come gives the placeholder, and it must not stick: the same
    // call after the transfer has to return the real avatar.
    AnimSurface* shown = Controller().GetPlayerAvatar(*bob);
    ASSERT_NE(shown, nullptr);
    EXPECT_STRCASEEQ(shown->GetName(), "User\\Avatars\\loading.png") << "nothing came yet";
    for (const NetRecord& chunk : MakeFileChunks("1", jpeg.data(), jpeg.size(), kFileKindAvatar, 1))
        stream.Queue(chunk);
    Frame();
    // The 16 bytes of the id in their own order as lower-case hex digits: 0x10, 0x21, 0x32 become
    // "102132".
    const std::string stored = "Cache\\Avatars\\102132435465768798a9bacbdcedfe0f.jpg";
    EXPECT_EQ(ReceivedAvatarPath(id), stored);
    std::ifstream in(GetUserPath(stored), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(jpeg.begin(), jpeg.end()));
    shown = Controller().GetPlayerAvatar(*bob);
    ASSERT_NE(shown, nullptr);
    EXPECT_STRCASEEQ(shown->GetName(), stored.c_str()) << "the list shows the received avatar";
    // The width of the JPEG, so it was really decoded and not just named.
    EXPECT_EQ(shown->imageWidth, 16);

    avatar->SetString(before);
    Controller().ClearPlayers();
    SetSessionGame(nullptr);
    // The manager is local to this test, so the global pointer is cleared before it goes out of
    // scope.
    fileManager = nullptr;
    std::error_code ignored;
    std::filesystem::remove(GetUserPath(stored), ignored);
    ImageCache::Clear();
    DXManager::Shutdown();
    // The next tests lay out for the default screen, not this 64 x 48 one.
    DXManager::screenWidth = DXManager::screenHeight = 0;
}

} // namespace
