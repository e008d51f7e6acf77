// The direct path over real UDP on 127.0.0.1: the client agent and the host's stream
// manager, with the streams on a test clock.
#include "../support/LogCapture.h"
#include "../support/NetWait.h"
#include "../support/PseudoTcpWire.h"

#include "app/GameException.h"
#include "net/PseudoTcpClientAgent.h"
#include "net/PseudoTcpHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <string>

namespace {

using platform::net::Ipv4Endpoint;
using platform::net::MakeIpv4;
using platform::net::UdpSocket;

class DirectPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<PseudoTcpHost>(0, Clock());
        host->SignalStreamReady.connect([this](IFlimbsStream* stream) {
            hostStreams.emplace_back(stream);
        });
    }
    NetClock Clock()
    {
        return [this] { return now; };
    }
    std::unique_ptr<PseudoTcpClientAgent> MakeClient()
    {
        auto client = std::make_unique<PseudoTcpClientAgent>("127.0.0.1", host->Port(), Clock());
        client->SignalStreamReady.connect([this](IFlimbsStream* stream) { clientStreams.push_back(stream); });
        client->SignalFailure.connect([this](const char* text) { failures.emplace_back(text); });
        return client;
    }
    // One frame: every client, the host, then `ms` of test time.
    void Frame(std::initializer_list<PseudoTcpClientAgent*> clients, uint32_t ms = 16)
    {
        for (PseudoTcpClientAgent* client : clients)
            client->UpdateDirect();
        if (host)
            host->Update();
        now += ms;
    }
    // A raw socket of the test that speaks to the host directly.
    static UdpSocket RawSocket()
    {
        UdpSocket socket;
        EXPECT_TRUE(socket.Open());
        EXPECT_TRUE(socket.Bind(MakeIpv4(127, 0, 0, 1), 0));
        socket.SetNonBlocking();
        return socket;
    }
    Ipv4Endpoint HostEndpoint() const { return {MakeIpv4(127, 0, 0, 1), host->Port()}; }

    LogCapture log;
    uint32_t now = 5000;
    std::unique_ptr<PseudoTcpHost> host;
    std::vector<std::unique_ptr<IFlimbsStream>> hostStreams; // owned once handed over
    std::vector<IFlimbsStream*> clientStreams;
    std::vector<std::string> failures;
};

TEST_F(DirectPathTest, ClientAndHostCarryAThousandRecordsEachWayInOrder)
{
    auto client = MakeClient();
    EXPECT_EQ(client->Name(), "CLIENT:127.0.0.1:" + std::to_string(host->Port()));
    ASSERT_TRUE(PumpUntil([&] { return !hostStreams.empty() && !clientStreams.empty(); },
                          [&] { Frame({client.get()}); }));
    ASSERT_EQ(hostStreams.size(), 1u);
    ASSERT_EQ(clientStreams.size(), 1u);
    IFlimbsStream* toHost = clientStreams[0];
    IFlimbsStream* toClient = hostStreams[0].get();
    EXPECT_EQ(toClient->GetName().rfind("HOST:127.0.0.1:", 0), 0u);
    EXPECT_EQ(host->PendingCount(), 0u);

    constexpr int kCount = 1000;
    for (int i = 0; i < kCount; ++i) {
        const auto up = MakeMessage(3, 8 + i % 200, 0, uint8_t(i));
        const auto down = MakeMessage(5, 8 + (i * 7) % 300, 0, uint8_t(i * 3));
        ASSERT_TRUE(toHost->Send(up.data()));
        ASSERT_TRUE(toClient->Send(down.data()));
    }
    int gotUp = 0, gotDown = 0;
    std::vector<uint8_t> buffer(4096);
    ASSERT_TRUE(PumpUntil(
        [&] {
            while (toClient->Receive(buffer.data(), int(buffer.size()))) {
                EXPECT_EQ(buffer[0], 3);
                EXPECT_EQ(buffer[2] | buffer[3] << 8, 8 + gotUp % 200);
                EXPECT_EQ(buffer[7], uint8_t(gotUp));
                ++gotUp;
            }
            while (toHost->Receive(buffer.data(), int(buffer.size()))) {
                EXPECT_EQ(buffer[0], 5);
                EXPECT_EQ(buffer[2] | buffer[3] << 8, 8 + (gotDown * 7) % 300);
                EXPECT_EQ(buffer[7], uint8_t(gotDown * 3));
                ++gotDown;
            }
            return gotUp == kCount && gotDown == kCount;
        },
        [&] { Frame({client.get()}); }));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(client->IsRunning());
}

TEST_F(DirectPathTest, TwoSocketsOfOneAddressGetTwoStreams)
{
    auto first = MakeClient();
    auto second = MakeClient();
    ASSERT_TRUE(PumpUntil([&] { return hostStreams.size() == 2 && clientStreams.size() == 2; },
                          [&] { Frame({first.get(), second.get()}); }));
    EXPECT_NE(hostStreams[0]->GetName(), hostStreams[1]->GetName());
    EXPECT_EQ(host->StreamCount(), 2u);
    // A handed-over stream that its owner deletes leaves the host's list.
    hostStreams.pop_back();
    EXPECT_EQ(host->StreamCount(), 1u);
    Frame({first.get(), second.get()});
}

TEST_F(DirectPathTest, JunkAndHalfHandshakesNeverReachTheServerAndAreReaped)
{
    UdpSocket junk = RawSocket();
    UdpSocket quiet = RawSocket();
    UdpSocket half = RawSocket();
    // Junk: short datagrams and ones with a wrong check word make no stream.
    const std::string noise = "GET / HTTP/1.0\r\n\r\n";
    junk.SendTo(noise.data(), int(noise.size()), HostEndpoint());
    junk.SendTo("x", 1, HostEndpoint());
    Frame({});
    EXPECT_EQ(host->StreamCount(), 0u);
    // A valid header that starts nothing: the stream stays idle until it is reaped.
    const auto idle = BuildDatagram(WireDatagram{}, 0);
    quiet.SendTo(idle.data(), int(idle.size()), HostEndpoint());
    // A connect that is never acknowledged: the host answers, then gives up.
    WireDatagram connect;
    auto ctrl = MakeMessage(FlimbsPseudoTcp::kNetInfoCtrl, 12, 1);
    connect.records = {{1, 0, ctrl}};
    const auto bytes = BuildDatagram(connect, 0);
    half.SendTo(bytes.data(), int(bytes.size()), HostEndpoint());
    Frame({});
    EXPECT_EQ(host->StreamCount(), 2u);
    EXPECT_EQ(host->PendingCount(), 2u);

    ASSERT_TRUE(PumpUntil([&] { return host->StreamCount() == 0; }, [&] { Frame({}, 100); }));
    EXPECT_TRUE(hostStreams.empty());
    // The half-open peer heard the host's side of the handshake.
    std::vector<uint8_t> buffer(65535);
    int answers = 0;
    while (half.ReceiveFrom(buffer.data(), int(buffer.size())) > 0)
        ++answers;
    EXPECT_GT(answers, 1);
}

// A connect whose sender never reads the host's answer (as from a forged source address):
// acknowledging every datagram number the host could have started at and echoing guessed
// secrets completes nothing; the half-open stream is reaped at the handshake's time-out.
TEST_F(DirectPathTest, AHandshakeAnsweredBlindNeverCompletes)
{
    UdpSocket blind = RawSocket();
    WireDatagram connect;
    connect.records = {{1, 0, MakeMessage(FlimbsPseudoTcp::kNetInfoCtrl, 12, 1)}};
    const auto hello = BuildDatagram(connect, 0);
    blind.SendTo(hello.data(), int(hello.size()), HostEndpoint());
    const uint32_t opened = now;
    Frame({});
    ASSERT_EQ(host->PendingCount(), 1u);
    std::mt19937 random(11);
    uint16_t number = 1;
    for (uint32_t guess = 0; guess < 2048; ++guess) {
        WireDatagram answer;
        answer.number = number++;
        auto ack = MakeMessage(FlimbsPseudoTcp::kNetInfoAck, 8, 3);
        ack[6] = uint8_t(guess);
        ack[7] = uint8_t(guess >> 8);
        auto echo = MakeMessage(FlimbsPseudoTcp::kNetInfoCtrl, 20, 1);
        echo[8] = uint8_t(FlimbsPseudoTcp::kCtrlEcho);
        for (int i = 12; i < 20; ++i)
            echo[size_t(i)] = uint8_t(random());
        answer.records = {{uint16_t(guess + 2), 0, ack}, {uint16_t(guess + 2), 0, echo}};
        const auto bytes = BuildDatagram(answer, 0);
        blind.SendTo(bytes.data(), int(bytes.size()), HostEndpoint());
        if (guess % 64 == 63)
            Frame({}, 1);
    }
    uint32_t reaped = 0;
    ASSERT_TRUE(PumpUntil([&] { return host->StreamCount() == 0; }, [&] {
        Frame({}, 100);
        if (host->StreamCount() == 0)
            reaped = now - opened;
    }));
    EXPECT_TRUE(hostStreams.empty()) << "the blind handshake was handed over";
    EXPECT_LE(reaped, PseudoTcpHost::kHandshakeTimeoutMs + 200);
    std::cout << "[ figure ] a half-open connection was kept " << reaped << " ms (host clock)\n";
    // A real client still joins.
    auto client = MakeClient();
    ASSERT_TRUE(PumpUntil([&] { return !hostStreams.empty() && !clientStreams.empty(); },
                          [&] { Frame({client.get()}); }));
}

// A client that stood still while the host dropped it learns so from the host's first answer
// when it runs again, instead of timing out.
TEST_F(DirectPathTest, AClientTheHostDroppedIsToldSoWhenItRunsAgain)
{
    auto client = MakeClient();
    ASSERT_TRUE(PumpUntil([&] { return !hostStreams.empty() && !clientStreams.empty(); },
                          [&] { Frame({client.get()}); }));
    ASSERT_TRUE(hostStreams[0]->Send(MakeMessage(5, 10, 0).data()));
    // The client is frozen: the host gives up on it and drops it.
    for (int i = 0; i < 600 && hostStreams[0]->IsConnected(); ++i)
        Frame({}, 100);
    ASSERT_FALSE(hostStreams[0]->IsConnected());
    hostStreams.clear();
    // It runs again and says something.
    const uint32_t resumed = now;
    ASSERT_TRUE(clientStreams[0]->Send(MakeMessage(3, 10, 0).data()));
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }, [&] { Frame({client.get()}); }));
    EXPECT_EQ(failures[0], "The server dropped your connection.");
    EXPECT_LT(now - resumed, 500u);
    std::cout << "[ figure ] a client the host dropped was told " << (now - resumed) << " ms (test clock) after it ran again\n";
}

// Floods of forged handshakes and datagrams spoofed from a live client's address.
class HandshakeFlood : public DirectPathTest {
protected:
    // A connect datagram with a valid check word, as anyone can forge one.
    static std::vector<uint8_t> ForgedConnect(uint16_t number)
    {
        WireDatagram connect;
        connect.number = number;
        connect.records = {{1, 0, MakeMessage(FlimbsPseudoTcp::kNetInfoCtrl, 12, 1)}};
        return BuildDatagram(connect, 0);
    }
    // A socket on another loopback address; closed when the machine has none.
    static UdpSocket SocketOn(uint32_t address)
    {
        UdpSocket socket;
        if (socket.Open() && socket.Bind(address, 0))
            socket.SetNonBlocking();
        else
            socket.Close();
        return socket;
    }
};

TEST_F(HandshakeFlood, AThousandForgedConnectsDoNotStopARealJoin)
{
    struct Case {
        const char* name;
        uint32_t floodAddress;
        int perFrame; // forged connects between two frames
    };
    // A flood from another address at full speed; one from the joining client's own address
    // (all of loopback here) at a pace a real handshake outlasts.
    for (const Case& c : {Case{"other address", MakeIpv4(127, 0, 0, 2), 50}, Case{"same address", MakeIpv4(127, 0, 0, 1), 4}}) {
        SCOPED_TRACE(c.name);
        hostStreams.clear();
        clientStreams.clear();
        SetUp(); // a fresh host for each case
        std::vector<UdpSocket> flooders;
        for (int i = 0; i < 100; ++i) {
            flooders.push_back(SocketOn(c.floodAddress));
            if (!flooders.back().IsOpen())
                GTEST_SKIP() << "no second loopback address";
        }
        int forged = 0;
        const auto flood = [&](int count) {
            for (int i = 0; i < count && forged < 1000; ++i, ++forged) {
                const auto bytes = ForgedConnect(uint16_t(forged));
                flooders[size_t(forged) % flooders.size()].SendTo(bytes.data(), int(bytes.size()), HostEndpoint());
            }
        };
        // The first half arrives before the client, the rest while it joins.
        flood(500);
        Frame({});
        auto client = MakeClient();
        size_t mostPending = 0;
        ASSERT_TRUE(PumpUntil([&] { return !hostStreams.empty() && !clientStreams.empty() && forged == 1000; },
                              [&] {
                                  flood(c.perFrame);
                                  Frame({client.get()});
                                  mostPending = std::max(mostPending, host->PendingCount());
                              }));
        EXPECT_TRUE(failures.empty());
        EXPECT_LE(mostPending, PseudoTcpHost::kMaxPendingPerAddress + 1);
        EXPECT_TRUE(log.Contains("HOST: too many handshakes under way"));
        // The forged handshakes expire.
        now += PseudoTcpHost::kHandshakeTimeoutMs + 1;
        Frame({client.get()});
        EXPECT_EQ(host->PendingCount(), 0u);
        hostStreams.clear();
        client.reset();
    }
}

TEST_F(HandshakeFlood, DatagramsSpoofedFromALiveClientLeaveItsConnectionUp)
{
    auto client = MakeClient();
    ASSERT_TRUE(PumpUntil([&] { return !hostStreams.empty() && !clientStreams.empty(); },
                          [&] { Frame({client.get()}); }));
    auto* atHost = dynamic_cast<FlimbsPseudoTcpManaged*>(hostStreams[0].get());
    ASSERT_NE(atHost, nullptr);
    // 2,000 datagrams with valid check words and random headers, as if from the client's
    // address: disconnects, data records and acknowledgements of every kind.
    std::mt19937 random(54);
    for (int i = 0; i < 2000; ++i) {
        WireDatagram spoof;
        spoof.number = uint16_t(random());
        spoof.cumulative = uint16_t(random());
        spoof.echoedTime = uint16_t(random());
        auto disconnect = MakeMessage(FlimbsPseudoTcp::kNetInfoCtrl, 12, 1);
        disconnect[8] = 1;
        auto ack = MakeMessage(FlimbsPseudoTcp::kNetInfoAck, 8, 3);
        ack[6] = uint8_t(random());
        spoof.records = {{uint16_t(random()), uint16_t(random()), disconnect},
                         {uint16_t(random()), uint16_t(random()), MakeMessage(3, 20, 0, 'x')},
                         {uint16_t(random()), uint16_t(random()), ack}};
        const auto bytes = BuildDatagram(spoof, 0);
        atHost->OnDatagram(bytes.data(), int(bytes.size()));
        if (i % 50 == 0)
            Frame({client.get()});
    }
    EXPECT_GT(atHost->DroppedDatagrams(), 1700u);
    EXPECT_TRUE(log.Contains("datagrams out of sequence"));
    // Both ways still carry records, in order, and nothing forged came through.
    std::vector<uint8_t> buffer(4096);
    int gotUp = 0, gotDown = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(clientStreams[0]->Send(MakeMessage(3, 10, 0, uint8_t(i)).data()));
        ASSERT_TRUE(atHost->Send(MakeMessage(5, 10, 0, uint8_t(i)).data()));
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            while (atHost->Receive(buffer.data(), int(buffer.size()))) {
                if (buffer[6] == 'x')
                    continue; // a forged record that happened to fit
                EXPECT_EQ(buffer[6], uint8_t(gotUp));
                ++gotUp;
            }
            while (clientStreams[0]->Receive(buffer.data(), int(buffer.size())))
                EXPECT_EQ(buffer[6], uint8_t(gotDown++));
            return gotUp == 20 && gotDown == 20;
        },
        [&] { Frame({client.get()}); }))
        << gotUp << " up, " << gotDown << " down";
    EXPECT_TRUE(atHost->IsConnected());
    EXPECT_TRUE(failures.empty());
}

TEST_F(DirectPathTest, AStoppedHostTimesTheClientOut)
{
    auto client = MakeClient();
    ASSERT_TRUE(PumpUntil([&] { return !clientStreams.empty(); }, [&] { Frame({client.get()}); }));
    hostStreams.clear();
    host.reset();
    const auto message = MakeMessage(3, 20);
    ASSERT_TRUE(clientStreams[0]->Send(message.data()));
    ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }, [&] { Frame({client.get()}, 50); }));
    EXPECT_EQ(failures, std::vector<std::string>{"The connection to the server timed out."});
    EXPECT_FALSE(client->IsRunning());
}

TEST_F(DirectPathTest, NoHostAtAllTimesTheClientOut)
{
    const uint16_t port = host->Port();
    host.reset();
    PseudoTcpClientAgent client("127.0.0.1", port, Clock());
    std::vector<std::string> texts;
    client.SignalFailure.connect([&](const char* text) { texts.emplace_back(text); });
    ASSERT_TRUE(PumpUntil([&] { return !texts.empty(); }, [&] { Frame({&client}, 50); }));
    EXPECT_EQ(texts, std::vector<std::string>{"The connection to the server timed out."});
}

TEST(DirectHostTest, APortInUseCannotBeBound)
{
    PseudoTcpHost first(0);
    EXPECT_THROW(
        {
            try {
                PseudoTcpHost second(first.Port());
            } catch (const GameException& error) {
                EXPECT_STREQ(error.what(), "Couldn't bind to address");
                throw;
            }
        },
        GameException);
}

} // namespace
