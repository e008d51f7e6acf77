// The world-server client against the test world server on 127.0.0.1.
#include "../support/FakeWorldServer.h"
#include "../support/NetSettingsScope.h"
#include "../support/NetWait.h"

#include "app/ConsoleParam.h"
#include "app/ParamFile.h"
#include "net/WorldServerClient.h"
#include "net/flimbsworld.pb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Runs a real client against an in-process server over loopback, with time supplied by the test.
// Nothing moves by itself: a test alternates server.Pump() with each client's Update() and
// advances `now`, usually through Run, until the client reaches the state it wants. Every client
// from MakeClient appends its connection and login results to the same two vectors, so a test that
// uses several clients has to clear them or count the entries together. Tests that need an exact
// byte stream turn the greeting off and queue the server's bytes themselves.
class WorldServerClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetNetSettings().worldServerHost = "127.0.0.1";
        GetNetSettings().worldServerPort = server.Port();
    }
    NetClock Clock()
    {
        // Reads the member at each call, so adding to `now` moves time for all clients at once.
        // Clients must not outlive the fixture.
        return [this] { return now; };
    }
    std::unique_ptr<WorldServerClient> MakeClient()
    {
        // The handlers are attached before the caller can call Connect, so even a result signalled
        // at once is recorded.
        auto client = std::make_unique<WorldServerClient>(Clock());
        client->SignalConnection.connect([this](bool ok) { connections.push_back(ok); });
        client->SignalLogin.connect(
            [this](const flimbsworld::ServerLoginResult* result) { logins.push_back(int(result->result())); });
        return client;
    }
    // Pumps the server and the clients until `done`, 16 ms of test time per round.
    bool Run(const std::function<bool()>& done, std::initializer_list<WorldServerClient*> clients)
    {
        // The server goes first, so an answer it sends can be read by the clients in the same
        // round. Time advances last, so all clients in a round see the same time.
        return PumpUntil(done, [&] {
            server.Pump();
            for (WorldServerClient* client : clients)
                client->Update();
            now += 16;
        });
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // login the test still gets the client and carries on.
    std::unique_ptr<WorldServerClient> LoggedInClient()
    {
        auto client = MakeClient();
        client->Connect();
        EXPECT_TRUE(Run([&] { return client->State() == WorldServerClient::kLoggedIn; }, {client.get()}));
        return client;
    }

    // Declared before the server, so it is destroyed after it, and it exists before SetUp changes
    // the global settings.
    NetSettingsScope settings;
    FakeWorldServer server;
    uint32_t now = 1000;
    std::vector<bool> connections;
    std::vector<int> logins;
};

TEST_F(WorldServerClientTest, LogsInWithTheSeedDigest)
{
    auto client = MakeClient();
    // Set before Connect so the hello carries them: 124 is checked as game_version and 2 as
    // game_variant below.
    client->SetHelloNumbers(124, 2);
    client->Connect();
    // An immediate connect goes on to the writability test as well.
    EXPECT_EQ(client->State(), WorldServerClient::kConnecting);
    ASSERT_TRUE(Run([&] { return client->State() == WorldServerClient::kLoggedIn; }, {client.get()}));
    ASSERT_EQ(server.hellos.size(), 1u);
    const flimbsworld::ClientHello& hello = server.hellos[0];
    EXPECT_EQ(hello.login_digest(), "BB808A93B209B535EB3476218AB0B8D6");
    EXPECT_EQ(hello.login_name(), "");
    EXPECT_EQ(hello.login_secret(), "");
    EXPECT_EQ(hello.protocol_version(), 1u);
    EXPECT_EQ(hello.game_version(), 124u);
    EXPECT_EQ(hello.game_variant(), 2u);
    EXPECT_EQ(server.badDigests, 0);
    EXPECT_EQ(connections, std::vector<bool>{true});
    EXPECT_EQ(logins, std::vector<int>{1});
    // FrameLimitIs1020MessageBytes also counts on 1000 for the first client, when it builds its
    // trial request id.
    EXPECT_EQ(client->ClientId(), 1000);
}

// The world server named in the player's parameter file is the one the client reaches.
TEST_F(WorldServerClientTest, TheParameterFileNamesTheWorldServer)
{
    // Removes the address SetUp stored, which would otherwise let the test pass without the file
    // being read. The port stays as SetUp left it.
    GetNetSettings().worldServerHost.clear();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("params-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    {
        // The inner scope closes the stream, so the text is on disk before it is loaded.
        std::ofstream file(path);
        file << "// the player's settings\nworldserver 127.0.0.1\nquit\n";
    }
    LoadStartupParamFile(path);
    std::filesystem::remove(path);
    EXPECT_EQ(GetNetSettings().worldServerHost, "127.0.0.1");
    auto client = MakeClient();
    client->Connect();
    EXPECT_TRUE(Run([&] { return client->State() == WorldServerClient::kLoggedIn; }, {client.get()}));
    // The parameter is looked up globally, so its value would otherwise carry over into later
    // tests in this process. Only EXPECTs come before it, so a failed check does not skip it.
    ConsoleParam::Find("worldserver")->ResetToDefault();
}

// kWaitHello is also a state that a successful login passes through, so waiting for it alone would
// prove nothing; the fixed 200 rounds give the client time to leave it wrongly. One server serves
// all the cases and its hellos add up: refused, split and merged give the three counted at the
// end.
TEST_F(WorldServerClientTest, LoginProblemsEndInTheRightState)
{
    struct Case {
        const char* name;
        FakeWorldServer::Options options;
        int state;
        // Results expected from SignalLogin: empty when none arrives, 0 for a refused login, 1 for
        // an accepted one.
        std::vector<int> logins;
    };
    FakeWorldServer::Options newer;
    newer.protocolVersion = 2;
    FakeWorldServer::Options refusing;
    refusing.refuseLogins = true;
    FakeWorldServer::Options silent;
    silent.silent = true;
    FakeWorldServer::Options split;
    split.splitFrames = true;
    FakeWorldServer::Options merged;
    merged.mergeFrames = true;
    const Case cases[] = {
        {"newer server", newer, WorldServerClient::kWaitHello, {}},
        {"bad login", refusing, WorldServerClient::kDisconnected, {0}},
        {"silence", silent, WorldServerClient::kWaitHello, {}},
        {"split frames", split, WorldServerClient::kLoggedIn, {1}},
        {"merged frames", merged, WorldServerClient::kLoggedIn, {1}},
    };
    for (const Case& c : cases) {
        server.options = c.options;
        logins.clear();
        auto client = MakeClient();
        client->Connect();
        // Long enough for any answer (the split one takes a frame per byte), well within
        // the connect time-out of the test clock.
        for (int i = 0; i < 200; ++i) {
            server.Pump();
            client->Update();
            // One millisecond a round keeps the 200 rounds at 200 ms, where Run's step would make
            // them 3200.
            now += 1;
        }
        // The result is ignored on purpose: the two checks below report a failure with the name of
        // its case.
        Run([&] { return client->State() == c.state && logins == c.logins; }, {client.get()});
        EXPECT_EQ(client->State(), c.state) << c.name;
        EXPECT_EQ(logins, c.logins) << c.name;
    }
    // Neither the newer server nor the silent one got a login.
    EXPECT_EQ(server.hellos.size(), 3u);
}

TEST_F(WorldServerClientTest, TwoFramesInOneReceiveAreHandledOnePerUpdate)
{
    server.options.greet = false;
    auto client = MakeClient();
    client->Connect();
    // The client can reach kWaitHello before the server has accepted it, and the frames below need
    // connection 0 to exist.
    ASSERT_TRUE(Run([&] { return client->State() == WorldServerClient::kWaitHello && !server.connections.empty(); },
                    {client.get()}));
    flimbsworld::ServerHello hello;
    hello.set_seed("s");
    flimbsworld::ServerLoginResult login;
    login.set_result(1);
    login.set_client_id(5);
    server.SendFrame(0, hello.SerializeAsString());
    server.SendFrame(0, login.SerializeAsString());
    server.Pump(); // both go out in one send; the server is not pumped again
    // Only the client is pumped, and the loop ends at its first change of state, so a client that
    // handled both frames in one Update would show kLoggedIn here.
    ASSERT_TRUE(PumpUntil([&] { return client->State() != WorldServerClient::kWaitHello; }, [&] { client->Update(); }));
    EXPECT_EQ(client->State(), WorldServerClient::kWaitLogin);
    client->Update();
    EXPECT_EQ(client->State(), WorldServerClient::kLoggedIn);
    EXPECT_EQ(client->ClientId(), 5);
}

TEST_F(WorldServerClientTest, FrameLimitIs1020MessageBytes)
{
    auto client = LoggedInClient();
    // A registration whose envelope is exactly `size` bytes.
    auto registration = [&](size_t size) {
        flimbsworld::ServerInfo info;
        // Lengthens the name by a byte a turn until the envelope reaches the size. A length prefix
        // can grow together with the text and skip a size, hence the >= and the check for an exact
        // hit.
        for (size_t name = 0;; ++name) {
            info.set_server_name(std::string(name, 'n'));
            flimbsworld::GenericClientMessage envelope;
            // The client id sits in the high half of a request id: 1000 << 16 is 65536000. A
            // counter in the low half does not lengthen the encoded number, so the real envelope
            // has the same size.
            envelope.set_request_id(1000u << 16);
            *envelope.mutable_server_info() = info;
            if (envelope.ByteSizeLong() >= size) {
                EXPECT_EQ(envelope.ByteSizeLong(), size);
                return info;
            }
        }
    };
    client->RegisterServer(registration(1020), {});
    EXPECT_EQ(client->PendingRequests(), 1u);
    // One byte too many is refused before it is queued: the pending count stays at 1 and the
    // server sees a single registration.
    client->RegisterServer(registration(1021), {});
    EXPECT_EQ(client->PendingRequests(), 1u);
    ASSERT_TRUE(Run([&] { return client->PendingRequests() == 0; }, {client.get()}));
    ASSERT_EQ(server.registrations.size(), 1u);
    // Counts the message alone, without the four-byte length word in front of it.
    EXPECT_EQ(server.frames.back().size(), 1020u);
    EXPECT_EQ(client->RegisteredServerId(), 42);
    EXPECT_EQ(client->State(), WorldServerClient::kLoggedIn);
}

TEST_F(WorldServerClientTest, AnOversizedLengthWordDisconnects)
{
    server.options.greet = false;
    auto client = MakeClient();
    client->Connect();
    ASSERT_TRUE(Run([&] { return client->State() == WorldServerClient::kWaitHello && !server.connections.empty(); },
                    {client.get()}));
    // The bytes FD 03 00 00 are 0x03FD, low byte first. Only 600 of the announced 1021 bytes
    // follow, so the client has to disconnect on the length word alone. The explicit 4 keeps the
    // zero bytes in the string.
    server.connections[0].out = std::string("\xFD\x03\x00\x00", 4) + std::string(600, 'x'); // 1021
    ASSERT_TRUE(Run([&] { return client->State() == WorldServerClient::kDisconnected; }, {client.get()}));
    EXPECT_EQ(connections, std::vector<bool>{true});
    // A length word read as a negative number is just as large.
    auto second = MakeClient();
    second->Connect();
    // The dropped connection keeps its place in the list, so the second client is index 1.
    ASSERT_TRUE(Run([&] { return second->State() == WorldServerClient::kWaitHello && server.connections.size() == 2; },
                    {second.get()}));
    // As a signed number this is -1, which a plain "greater than 1020" test would let through.
    server.connections[1].out = std::string("\xFF\xFF\xFF\xFF", 4);
    ASSERT_TRUE(Run([&] { return second->State() == WorldServerClient::kDisconnected; }, {second.get()}));
}

TEST_F(WorldServerClientTest, PeerMessagesAreRelayedAcknowledgedAndAnswersStayPrivate)
{
    auto sender = LoggedInClient();
    auto receiver = LoggedInClient();
    std::vector<flimbsworld::PeerMessage> toSender, toReceiver;
    sender->SignalPeer.connect([&](const flimbsworld::PeerMessage* m) { toSender.push_back(*m); });
    receiver->SignalPeer.connect([&](const flimbsworld::PeerMessage* m) { toReceiver.push_back(*m); });
    flimbsworld::PeerCandidates candidates;
    candidates.add_candidate()->set_address("127.0.0.1");
    flimbsworld::Credentials credentials;
    credentials.set_ufrag("u");
    credentials.set_pwd("p");
    std::vector<int> results;
    sender->SendPeerMessage(uint32_t(receiver->ClientId()), candidates, credentials,
                            [&](int result) { results.push_back(result); });
    // The receiver is pumped too, since it must take in the relayed message checked below. A
    // result of 1 means delivered, 2 not delivered.
    ASSERT_TRUE(Run([&] { return !results.empty(); }, {sender.get(), receiver.get()}));
    EXPECT_EQ(results, std::vector<int>{1});
    ASSERT_EQ(toReceiver.size(), 1u);
    EXPECT_EQ(int(toReceiver[0].from_client_id()), sender->ClientId());
    EXPECT_EQ(toReceiver[0].credentials().pwd(), "p");
    EXPECT_EQ(toReceiver[0].candidates().candidate(0).address(), "127.0.0.1");
    // The answer goes to the callback given with the request and must not also show up on
    // SignalPeer.
    EXPECT_TRUE(toSender.empty()); // the answer to its own request
    // The request ids: client id in the high half, a counter in the low half.
    ASSERT_GE(server.peerMessages.size(), 2u);
    EXPECT_EQ(sender->PendingRequests(), 0u);
    // A message to nobody comes back as not delivered.
    sender->SendPeerMessage(4242, candidates, credentials, [&](int result) { results.push_back(result); });
    ASSERT_TRUE(Run([&] { return results.size() == 2; }, {sender.get(), receiver.get()}));
    EXPECT_EQ(results[1], 2);
}

TEST_F(WorldServerClientTest, ConnectionFailuresAreReported)
{
    // Nothing listens on the port: refused at once, or seen by the writability test.
    uint16_t closedPort = 0;
    {
        // Port 0 lets the system pick a free port. It is read while the listener is open, and the
        // end of the scope closes it.
        platform::net::TcpListener gone;
        ASSERT_TRUE(gone.Listen(platform::net::MakeIpv4(127, 0, 0, 1), 0));
        closedPort = gone.LocalEndpoint().port;
    }
    GetNetSettings().worldServerPort = closedPort;
    auto refused = MakeClient();
    refused->Connect();
    ASSERT_TRUE(Run([&] { return !connections.empty(); }, {refused.get()}));
    EXPECT_EQ(connections, std::vector<bool>{false});
    EXPECT_EQ(refused->State(), WorldServerClient::kDisconnected);

    // No world server configured: a resolve error.
    connections.clear();
    GetNetSettings().worldServerHost.clear();
    auto unnamed = MakeClient();
    unnamed->Connect();
    // The state is already set when Connect returns; after one Update exactly one failure must
    // have been signalled.
    EXPECT_EQ(unnamed->State(), WorldServerClient::kResolveError);
    unnamed->Update();
    EXPECT_EQ(connections, std::vector<bool>{false});
}

TEST_F(WorldServerClientTest, AServerThatHangsUpDisconnects)
{
    auto client = LoggedInClient();
    server.Drop(0);
    ASSERT_TRUE(Run([&] { return client->State() == WorldServerClient::kDisconnected; }, {client.get()}));
    // Sending afterwards does nothing.
    client->RegisterServer(flimbsworld::ServerInfo(), {});
    // A request that cannot be sent must not stay pending, because no answer would ever remove it.
    EXPECT_EQ(client->PendingRequests(), 0u);
}

} // namespace
