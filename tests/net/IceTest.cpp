// ICE agents and their datagram streams on the loopback address, without STUN.
#include "../support/NetSettingsScope.h"
#include "../support/NetWait.h"
#include "../support/PseudoTcpWire.h"

#include "app/ConsoleParam.h"

#include "net/FlimbsPseudoTcp.h"
#include "net/FlimbsUdpStream.h"
#include "net/IceAgent.h"

#include <gtest/gtest.h>
#include <nice/agent.h>

#include <memory>
#include <string>

namespace {

// Runs real ICE agents and the streams they create inside one process, on 127.0.0.1. A Side
// bundles one agent with its stream, and the stream's signals fill the Side's flags and vectors,
// so a test pumps the agents and then reads what arrived. The connection test depends on order:
// both ends gather, Introduce swaps credentials and candidates, both report a result, and only
// then do raw datagrams and a pseudo-TCP connection run over the streams. The other tests need no
// second agent and check the UPnP switch, hand-fed component states, the remote candidates libnice
// holds and the ways a stream is deleted.
struct Side {
    // The lambdas capture this, so a Side has to stay at one address while its stream lives.
    // Building stream from agent relies on agent being declared first.
    explicit Side(bool controlling) : agent(std::make_unique<IceAgent>(controlling)), stream(agent->CreateStream())
    {
        stream->SignalCandidatesGathered.connect([this](FlimbsUdpStream*) { gathered = true; });
        stream->SignalIceResult.connect([this](FlimbsUdpStream*, bool ok) { results.push_back(ok); });
        stream->SignalReceived.connect(
            [this](const uint8_t* data, int length) { received.emplace_back(data, data + length); });
    }
    std::unique_ptr<IceAgent> agent;
    // Borrowed: the agent deletes the streams it still lists when it is destroyed.
    FlimbsUdpStream* stream;
    bool gathered = false;
    // One entry per report rather than a flag, so a repeated result or a failure before a success
    // shows up in the comparison.
    std::vector<bool> results;
    std::vector<std::vector<uint8_t>> received;
};

class IceTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this scope opens before the test body makes its
    // first agent and closes after the body's locals are gone.
    NetSettingsScope settings;
};

// Hands one side's candidates and credentials to the other.
void Introduce(Side& from, Side& to)
{
    flimbsworld::PeerCandidates candidates;
    flimbsworld::Credentials credentials;
    from.stream->GetLocalCandidates(candidates);
    from.stream->GetLocalCredentials(credentials);
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_GT(candidates.candidate_size(), 0);
    EXPECT_FALSE(credentials.ufrag().empty());
    EXPECT_FALSE(credentials.pwd().empty());
    for (const auto& candidate : candidates.candidate()) {
        EXPECT_EQ(candidate.address(), "127.0.0.1");
        // TCP candidates are exempt, since an active one listens on no port and its port number
        // means nothing.
        if (candidate.transport() == NICE_CANDIDATE_TRANSPORT_UDP) {
            EXPECT_GT(candidate.port(), 0u);
        }
    }
    ASSERT_TRUE(to.stream->SetRemoteCredentials(credentials));
    // The return value counts the accepted candidates, so equality means that none was refused.
    EXPECT_EQ(to.stream->SetRemoteCandidates(candidates), candidates.candidate_size());
}

TEST_F(IceTest, TwoAgentsConnectOnLoopbackAndCarryAReliableStream)
{
    // ICE needs one controlling and one controlled agent for a pair.
    Side host(true), client(false);
    ASSERT_TRUE(host.stream && client.stream);
    ASSERT_TRUE(host.stream->GatherCandidates());
    ASSERT_TRUE(client.stream->GatherCandidates());
    auto pump = [&] {
        host.agent->Pump();
        client.agent->Pump();
    };
    // Both ends must have finished gathering before Introduce reads their candidates, or a list
    // could be handed over incomplete. One pump serves both agents because each needs the other to
    // answer.
    ASSERT_TRUE(PumpUntil([&] { return host.gathered && client.gathered; }, pump));
    Introduce(host, client);
    Introduce(client, host);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !host.results.empty() && !client.results.empty(); }, pump));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Comparing the whole vector checks for exactly one report, and that it was a success.
    EXPECT_EQ(host.results, std::vector<bool>{true});
    EXPECT_EQ(client.results, std::vector<bool>{true});

    // The payloads differ in length as well as text, so neither end can pass by receiving its own
    // message.
    const std::string ping = "ping", pong = "pong!";
    EXPECT_EQ(client.stream->Send(ping.data(), int(ping.size())), int(ping.size()));
    EXPECT_EQ(host.stream->Send(pong.data(), int(pong.size())), int(pong.size()));
    ASSERT_TRUE(PumpUntil([&] { return !host.received.empty() && !client.received.empty(); }, pump));
    EXPECT_EQ(std::string(host.received[0].begin(), host.received[0].end()), ping);
    EXPECT_EQ(std::string(client.received[0].begin(), client.received[0].end()), pong);

    // Declared after both Sides, so these are destroyed before the streams they were built on.
    FlimbsPseudoTcp hostTcp(host.stream), clientTcp(client.stream);
    hostTcp.SetConnectionKey(FlimbsPseudoTcp::kIceConnectionKey);
    clientTcp.SetConnectionKey(FlimbsPseudoTcp::kIceConnectionKey);
    // Only the client connects; the host becomes connected by handling what arrives while pumpTcp
    // updates it.
    ASSERT_TRUE(clientTcp.Connect());
    auto pumpTcp = [&] {
        hostTcp.Update(true);
        clientTcp.Update(true);
        pump();
    };
    ASSERT_TRUE(PumpUntil([&] { return hostTcp.IsConnected() && clientTcp.IsConnected(); }, pumpTcp));
    for (int i = 0; i < 50; ++i) {
        // The second argument ends up in byte 2 and the fourth in byte 6, which the receiving loop
        // checks. The last message, i = 49, carries 89 and 49, so both values fit a byte.
        const auto message = MakeMessage(3, 40 + i, 0, uint8_t(i));
        ASSERT_TRUE(clientTcp.Send(message.data()));
    }
    // Kept outside the predicate because messages may arrive over several pump rounds. It doubles
    // as the expected index, so a lost, repeated or reordered message fails the byte checks.
    int got = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::vector<uint8_t> buffer(4096);
            while (hostTcp.Receive(buffer.data(), int(buffer.size()))) {
                EXPECT_EQ(buffer[6], got);
                EXPECT_EQ(buffer[2], 40 + got);
                ++got;
            }
            return got == 50;
        },
        pumpTcp));
}

// UPnP answers come from any host of the LAN: an agent asks for a port mapping only when
// the parameter file turns it on.
TEST_F(IceTest, UpnpIsOffUnlessTheParameterFileTurnsItOn)
{
    EXPECT_FALSE(NetSettings{}.iceUpnp);
    // Makes a new agent on each call, so the answer reflects the settings in force when that agent
    // was built.
    const auto agentUpnp = [] {
        IceAgent agent(true);
        // Starts as TRUE so that a property read which writes nothing cannot pass for "off".
        gboolean upnp = TRUE;
        g_object_get(agent.Agent(), "upnp", &upnp, nullptr);
        return upnp != FALSE;
    };
    // Puts the built-in default into the live settings, so the first agent is judged by it
    // whatever value was there before.
    GetNetSettings().iceUpnp = NetSettings{}.iceUpnp;
    EXPECT_FALSE(agentUpnp());
    EXPECT_EQ(LoadParamText("iceupnp 1\n"), 1);
    EXPECT_TRUE(GetNetSettings().iceUpnp);
    EXPECT_TRUE(agentUpnp());
    EXPECT_EQ(LoadParamText("iceupnp 0\n"), 1);
    EXPECT_FALSE(agentUpnp());
}

// The numbers are libnice component states: 1 gathering, 2 connecting, 3 connected, 4 ready, 5
// failed. A report follows a change of outcome, not each state: in 1, 2, 5, 2, 3 the 5 gives false
// and the later 3 gives true, while 4 after 3 adds nothing.
TEST_F(IceTest, ComponentStatesReportEachResultOnce)
{
    IceAgent agent(false);
    struct Case {
        std::vector<uint32_t> states;
        std::vector<bool> results;
    } cases[] = {
        {{1, 2, 3}, {true}},
        {{1, 2, 3, 3}, {true}},          // a repeat is ignored
        {{1, 2, 3, 4, 3}, {true}},       // back from ready to connected is ignored
        {{1, 2, 3, 4, 5}, {true, false}}, // failing after success is reported
        {{1, 2, 5}, {false}},
        {{1, 2, 5, 2, 3}, {false, true}},
        {{0, 1, 2, 6}, {}},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so the outcome remembered from one sequence cannot silence a
        // report in the next.
        FlimbsUdpStream* stream = agent.CreateStream();
        ASSERT_NE(stream, nullptr);
        std::vector<bool> results;
        stream->SignalIceResult.connect([&](FlimbsUdpStream*, bool ok) { results.push_back(ok); });
        for (uint32_t state : c.states)
            stream->OnComponentState(state);
        EXPECT_EQ(results, c.results) << "sequence of " << c.states.size();
        // Removed while results is still in scope, because the connected lambda refers to it.
        agent.RemoveStream(stream);
    }
}

// Six candidates are offered and two are kept: one bad entry is skipped without costing the
// others.
TEST_F(IceTest, RemoteCandidatesAreCheckedAndCopied)
{
    IceAgent agent(true);
    FlimbsUdpStream* stream = agent.CreateStream();
    ASSERT_NE(stream, nullptr);
    flimbsworld::PeerCandidates candidates;
    // The size is read after add_candidate, so the first entry gets port 40001 and priority 999.
    auto add = [&](const std::string& address, uint32_t type, uint32_t transport) {
        flimbsworld::Candidate* candidate = candidates.add_candidate();
        candidate->set_type(type);
        candidate->set_address(address);
        candidate->set_port(40000 + uint32_t(candidates.candidate_size()));
        candidate->set_transport(transport);
        candidate->set_priority(1000 - uint32_t(candidates.candidate_size()));
        // Longer than libnice's fixed foundation array, which has room for 32 characters and the
        // terminating zero.
        candidate->set_foundation(std::string(40, 'f'));
        return candidate;
    };
    add("127.0.0.1", NICE_CANDIDATE_TYPE_HOST, NICE_CANDIDATE_TRANSPORT_UDP);
    flimbsworld::Candidate* withSecrets = add("127.0.0.2", NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE, 0);
    withSecrets->set_username("user");
    withSecrets->set_password("secret");
    withSecrets->set_foundation("short");
    add("not an address", NICE_CANDIDATE_TYPE_HOST, 0);
    add("127.0.0.3", 9, 0);  // no such type
    add("127.0.0.4", 0, 17); // no such transport
    // Replaces the port the helper set with one above 65535, the largest a UDP port can be.
    add("127.0.0.5", 0, 0)->set_port(70000);
    EXPECT_EQ(stream->SetRemoteCandidates(candidates), 2);

    // libnice returns a list of copies that belongs to the caller, hence the free of each
    // candidate in the loop and of the list itself afterwards.
    GSList* remote = nice_agent_get_remote_candidates(agent.Agent(), stream->StreamId(), 1);
    ASSERT_EQ(g_slist_length(remote), 2u);
    for (GSList* item = remote; item; item = item->next) {
        auto* candidate = static_cast<NiceCandidate*>(item->data);
        char address[NICE_ADDRESS_STRING_LEN] = {};
        nice_address_to_string(&candidate->addr, address);
        // Told apart by address, so the test does not depend on the order of the list.
        if (std::string(address) == "127.0.0.1") {
            EXPECT_EQ(std::string(candidate->foundation), std::string(32, 'f')); // cut to 32
            EXPECT_EQ(candidate->username, nullptr);
            EXPECT_EQ(candidate->password, nullptr);
            EXPECT_EQ(nice_address_get_port(&candidate->addr), 40001u);
        } else {
            EXPECT_EQ(std::string(address), "127.0.0.2");
            EXPECT_STREQ(candidate->username, "user");
            EXPECT_STREQ(candidate->password, "secret");
            EXPECT_STREQ(candidate->foundation, "short");
            EXPECT_EQ(candidate->type, NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE);
        }
        nice_candidate_free(candidate);
    }
    g_slist_free(remote);
}

TEST_F(IceTest, EveryPathDeletesAStreamOnce)
{
    // Lives outside the inner block because the agent's destruction still raises SignalDestroyed,
    // whose lambda counts here.
    int destroyed = 0;
    {
        auto agent = std::make_unique<IceAgent>(false);
        FlimbsUdpStream* direct = agent->CreateStream();
        FlimbsUdpStream* removed = agent->CreateStream();
        FlimbsUdpStream* left = agent->CreateStream();
        for (FlimbsUdpStream* stream : {direct, removed, left})
            stream->SignalDestroyed.connect([&](FlimbsUdpStream*) { ++destroyed; });
        delete direct; // the stream itself first: it leaves its agent's list
        EXPECT_EQ(agent->Streams().size(), 2u);
        EXPECT_EQ(agent->FindStream(removed->StreamId()), removed);
        agent->RemoveStream(removed);
        // The pointer already dangles here, so RemoveStream may compare it with the listed streams
        // but must not read through it.
        agent->RemoveStream(removed); // no longer listed: left alone
        EXPECT_EQ(agent->Streams().size(), 1u);
        EXPECT_EQ(destroyed, 2);
        agent.reset(); // deletes the one left
    }
    EXPECT_EQ(destroyed, 3);
}

} // namespace
