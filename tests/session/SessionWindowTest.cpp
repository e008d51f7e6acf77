// The session windows, the session's console entries and the launch of a level.
#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "../support/SessionPeers.h"
#include "../support/TestWorld.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/MemoryFileManager.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/NetInfoFile.h"
#include "session/SessionConsole.h"
#include "session/SessionHooks.h"
#include "session/SessionServices.h"
#include "world/BindableAction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Drives session windows by hand, calling Update where a frame would, and watches how they take
// over, close and report errors. It also covers the console commands and the pause key that act on
// a session, and the launch of a level up to the running match. Where a test plays the other side
// of the connection, a memory stream takes the network's place. The current client and server, the
// screen hooks, the session's game and the open windows are shared between tests, so a test that
// sets one puts it back.
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCommandState(); }
    void TearDown() override { ResetCommandState(); }
    TestWorld world;
    LogCapture log;
};

TEST_F(SessionWindowTest, EachSessionLeavesAnotherSessionsClientAlone)
{
    auto first = std::make_unique<FlimbsGameMultiClient>("127.0.0.1", 9);
    // Creating a session makes its client the current one, and the next session takes over from
    // it.
    EXPECT_EQ(CurrentClient(), first->Client());
    auto second = std::make_unique<FlimbsGameMultiClient>("127.0.0.1", 9);
    EXPECT_EQ(CurrentClient(), second->Client());
    // The older session ends first. It may clear the current client only if that is its own;
    // otherwise the second session would lose its connection.
    first.reset();
    EXPECT_EQ(CurrentClient(), second->Client());
    second.reset();
    EXPECT_EQ(CurrentClient(), nullptr);
}

TEST_F(SessionWindowTest, AStatusTextStopsTheClientsWorkAndIsShownToThePlayer)
{
    int frontEnds = 0;
    SessionScreenHooks hooks;
    hooks.showFrontEnd = [&] { ++frontEnds; };
    SetSessionScreenHooks(std::move(hooks));
    FlimbsGameMultiClient session("127.0.0.1", 9);
    MemoryStream stream;
    session.Client()->AttachStream(&stream);
    stream.Queue(MakeUpdateFlimbs());
    session.Update();
    // One update record moves the counter by one, which proves that the session was working before
    // the status text arrived.
    EXPECT_EQ(ClientUpdateCounter(), 1u);
    session.Client()->SignalStatusText("The connection to the server timed out.");
    // The text marks the session as disconnected at once, but closing it is left to the next
    // Update.
    EXPECT_TRUE(session.IsDisconnected());
    stream.Queue(MakeUpdateFlimbs().U8(1, 1));
    session.Update();
    EXPECT_EQ(ClientUpdateCounter(), 0u); // the session closed
    // The second record is still waiting, so the client stopped reading as soon as the status text
    // was set.
    EXPECT_EQ(stream.incoming.size(), 1u);
    // The player is told in the message log and a message box, back at the front end.
    EXPECT_TRUE(session.IsClosing());
    EXPECT_EQ(frontEnds, 1);
    ASSERT_FALSE(Controller().messages.Entries().empty());
    EXPECT_EQ(Controller().messages.Entries().back().text, "The connection to the server timed out.");
    auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), "The connection to the server timed out.");
    // The hook refers to the local counter and has to be removed before the test returns.
    SetSessionScreenHooks({});
    Controller().messages.Clear(false);
    CloseAllWindows();
}

TEST_F(SessionWindowTest, ClosingAHostEndsItsSession)
{
    // Port 0 lets the system choose a free port, so the test asks only for a number above 0.
    FlimbsGameHost host(0, false);
    EXPECT_EQ(CurrentServer(), host.Server());
    EXPECT_GT(host.Server()->Port(), 0);
    // A player, a message and an open recording are set up so that closing has something to clear.
    world.AddLocalPlayer();
    Controller().messages.Add("hello", -1);
    ASSERT_TRUE(GameClient::OpenTempRecording("x"));
    host.Close();
    EXPECT_TRUE(host.IsClosing());
    EXPECT_EQ(CurrentServer(), nullptr);
    EXPECT_TRUE(Controller().players.empty());
    EXPECT_EQ(Controller().localPlayer, nullptr);
    EXPECT_TRUE(Controller().messages.Entries().empty());
    // Close also deletes the temporary recording. CloseAllWindows, which destroys the session
    // without it, leaves the file on the disk.
    EXPECT_FALSE(std::filesystem::exists(GetUserPath(TempRecordingPath())));
    EXPECT_EQ(CommandState().recording, nullptr);
}

// Gives every name kind 2 but resolves only edit.flevel, so one class produces both refusals.
class KindTwoLevel : public SessionGameState {
public:
    bool ResolveLevel(const std::string& name, SessionLevelInfo& info) override
    {
        info = {};
        info.name = name;
        info.kind = 2;
        return name == "edit.flevel";
    }
};

TEST_F(SessionWindowTest, HostingRefusesUnreadableAndEditOnlyLevels)
{
    KindTwoLevel game;
    SetSessionGame(&game);
    FlimbsGameHost host(0, false);
    // Turns the exception into its text. If nothing is thrown it gives "hosted", which makes a
    // missing refusal show up as a plain mismatch.
    const auto refusal = [&](const std::string& name) {
        try {
            host.HostLevel(name);
        } catch (const GameException& e) {
            return std::string(e.what());
        }
        return std::string("hosted");
    };
    // This name has kind 2 as well, so the answer shows that a failed lookup is reported before
    // the kind is considered.
    EXPECT_EQ(refusal("none.flevel"), "Couldn't get level info");
    EXPECT_EQ(refusal("edit.flevel"), "This level is set to only allow editing.");
    std::string reported;
    // RunLevelRequest takes the work and an error function. It catches the exception and passes on
    // its text, so nothing is thrown into the test.
    host.RunLevelRequest({[&](GameClient&) { host.HostLevel("none.flevel"); },
                          [&](const std::string& error) { reported = error; }});
    EXPECT_EQ(reported, "Couldn't get level info");
    // The object is local, so the session must let go of it before it is destroyed.
    SetSessionGame(nullptr);
}

TEST_F(SessionWindowTest, ServerCommandsNeedAServerAndPauseToggles)
{
    for (const char* name : {"loadlevel", "create", "update", "pause", "kick"}) {
        ConsoleParam* command = ConsoleParam::Find(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->Type(), ConsoleParamType::Command);
        // Without a current server the commands are registered but not available, and running one
        // returns false.
        EXPECT_FALSE(command->IsAvailable()) << name;
        EXPECT_FALSE(command->Execute("")) << name;
    }
    GameServer server(false, 0);
    SetCurrentServer(&server);
    // Availability is worked out when asked: setting a current server is enough, and nothing is
    // registered anew.
    EXPECT_TRUE(ConsoleParam::Find("pause")->IsAvailable());
    // The match has to be running, so that the first pause has a state to leave and the second one
    // to return to.
    server.StartMatch();
    ASSERT_EQ(server.State(), GameServer::kRunning);
    ConsoleParam::Find("pause")->Execute("");
    EXPECT_EQ(server.State(), GameServer::kPaused);
    ConsoleParam::Find("pause")->Execute("");
    EXPECT_EQ(server.State(), GameServer::kRunning);
    const uint32_t counter = server.UpdateCounter();
    ConsoleParam::Find("update")->Execute("");
    // The command advances the server by exactly one update, without waiting for its clock.
    EXPECT_EQ(server.UpdateCounter(), counter + 1);
    SetCurrentServer(nullptr);
}

TEST_F(SessionWindowTest, ThePauseKeyTogglesAPlaybackOrAsksTheServer)
{
    // The function runs on the spot and picks the handler by name. If the action does not exist it
    // gives an empty function, which the assertion below catches.
    const auto key = [] {
        for (const BindableAction& action : BindableActions())
            if (action.name == "PauseGame")
                return action.handler;
        return std::function<void(int)>();
    }();
    ASSERT_TRUE(key);
    CommandState().sessionKind = kPlaybackPlaying;
    key(1);
    EXPECT_EQ(CommandState().sessionKind, kPlaybackPaused);
    // Only a call with 1 toggles; the 0 changes nothing, so pressing and letting go of the key
    // counts once.
    key(0);
    EXPECT_EQ(CommandState().sessionKind, kPlaybackPaused);
    key(1);
    EXPECT_EQ(CommandState().sessionKind, kPlaybackPlaying);

    // In a live session the key changes nothing here but sends the server a request, which the
    // stream collects.
    CommandState().sessionKind = kSessionLive;
    GameClient client;
    MemoryStream stream;
    client.AttachStream(&stream);
    SetCurrentClient(&client);
    Controller().runState = kRunPaused;
    key(1);
    Controller().runState = kRunRunning;
    key(1);
    SetCurrentClient(nullptr);
    ASSERT_EQ(stream.sent.size(), 2u);
    EXPECT_EQ(GetU32(stream.sent[0].data(), 8), kHostVarPause);
    // The value is the opposite of the present state: 0 to go on while paused, 1 to pause while
    // running.
    EXPECT_EQ(GetU32(stream.sent[0].data(), 12), 0u);
    EXPECT_EQ(GetU32(stream.sent[1].data(), 12), 1u);
}

TEST_F(SessionWindowTest, LaunchingALevelHostsItLocallyAndRecordsIt)
{
    MemoryFileManager* memory = nullptr;
    const std::unique_ptr<FileManager> files = InstallLevelFiles(&memory);
    AddShippedLevel(*memory, "s_dm_first_steps");

    ASSERT_TRUE(LaunchLevelAsHost("s_dm_first_steps"));
    // The window is found under its base name; the cast then checks that it is a host and not a
    // client or a playback.
    auto* session = dynamic_cast<FlimbsGameHost*>(FindOpenWindow("FlimbsGameBase"));
    ASSERT_NE(session, nullptr);
    // Starting takes many updates, so the loop needs a limit in real time; without it a launch
    // that never runs would hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Controller().runState != kRunRunning && std::chrono::steady_clock::now() < deadline) {
        session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Controller().runState, kRunRunning);
    EXPECT_TRUE(log.Contains("Game Map and Info loaded successfully!\n"));
    // The host's own player plays the level's group (its only one), not the next free one.
    ASSERT_NE(Controller().localPlayer, nullptr);
    EXPECT_EQ(Controller().localPlayer->group, 0);
    EXPECT_EQ(Controller().localPlayer->spectator, 0);
    ASSERT_NE(CommandState().recording, nullptr);
    EXPECT_TRUE(CommandState().recording->IsOpen());
    CloseAllWindows(); // deletes the session: its recording stays on the disk
    EXPECT_TRUE(std::filesystem::exists(GetUserPath(TempRecordingPath())));
    ReleaseLevelFiles();

    // A path ending in .flimbs is opened as a playback, so the message speaks of a playback file
    // and not of a level.
    EXPECT_FALSE(LaunchLevelAsHost("Cache\\Log\\missing.flimbs"));
    EXPECT_TRUE(log.Contains("Playback file [Cache\\Log\\missing.flimbs] is damaged or missing"));
    // Closes whatever the first refusal opened, so that the box found below can only come from the
    // second one.
    CloseAllWindows();

    // A recording of its header alone plays nothing: one Error box, no session.
    NetInfoFileWriter writer;
    // Opening and closing the writer with no record in between leaves a valid file that holds
    // nothing but its header.
    ASSERT_TRUE(writer.Open("Cache\\Log\\header-only.flimbs"));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(LaunchLevelAsHost("Cache\\Log\\header-only.flimbs"));
    const std::string refusal = "is damaged at byte 12: the playback names no level";
    EXPECT_TRUE(log.Contains("Playback file [Cache\\Log\\header-only.flimbs] " + refusal));
    auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(box, nullptr);
    // The box gives the player the same reason as the log.
    EXPECT_NE(box->Text().find(refusal), std::string::npos) << box->Text();
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
    CloseAllWindows();
}

} // namespace

namespace {

TEST_F(SessionWindowTest, LeavingTheLevelClosesTheSessionAndShowsTheFrontEnd)
{
    // The window list takes the session over, and CloseAllWindows deletes it, so the test must
    // not.
    auto* session = new FlimbsGameMultiClient("127.0.0.1", 9);
    OpenWindow(session, true);
    EmitLeave();
    // Leaving only marks the session as disconnected; the following Update closes it.
    EXPECT_TRUE(session->IsDisconnected());
    session->Update();
    EXPECT_TRUE(session->IsClosing());
    // A closed session is inactive but still exists until the windows are cleared, which is why it
    // can be read here.
    EXPECT_FALSE(session->active);
    CloseAllWindows();
}

} // namespace
