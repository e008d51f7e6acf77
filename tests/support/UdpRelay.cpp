/*
 * Passes datagrams between clients and one host through a queue ordered by sending time. The
 * constructor opens a socket pair per client and then starts the thread. Run polls the pairs,
 * decides each datagram's fate on arrival and sends the queued copies once they are due. The
 * counters are shared with callers under countsMutex_; the stop and outage flags are atomic.
 */
#include "UdpRelay.h"

#include "platform/net/Socket.h"

#include <chrono>
#include <map>
#include <poll.h>
#include <random>
#include <stdexcept>

using platform::net::Ipv4Endpoint;
using platform::net::MakeIpv4;
using platform::net::UdpSocket;
using RelayClock = std::chrono::steady_clock;

struct UdpRelay::Link {
    UdpSocket clientSide; // the client sends here
    UdpSocket hostSide;   // the relay's socket towards the host
    Ipv4Endpoint client{}; // learnt from the client's first datagram
    bool clientKnown = false;
};

struct UdpRelay::Pending {
    size_t link = 0;
    bool toHost = false;
    std::vector<uint8_t> bytes;
};

namespace {

UdpSocket OpenLoopbackSocket()
{
    UdpSocket socket;
    if (!socket.Open() || !socket.Bind(MakeIpv4(127, 0, 0, 1), 0))
        throw std::runtime_error("the relay cannot open a socket");
    // Run drains each socket until a receive fails, so a blocking one would stall the whole relay.
    socket.SetNonBlocking();
    return socket;
}

} // namespace

UdpRelay::UdpRelay(uint16_t hostPort, int clients, RelayFaults faults) : hostPort_(hostPort), faults_(faults)
{
    for (int i = 0; i < clients; ++i) {
        auto link = std::make_unique<Link>();
        link->clientSide = OpenLoopbackSocket();
        link->hostSide = OpenLoopbackSocket();
        links_.push_back(std::move(link));
    }
    // Started last, since Run reads links_ and faults_ without a lock; a throw above also leaves
    // no thread to join.
    thread_ = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay()
{
    // Run checks this once per round and polls for 2 ms at most, so the join is short; copies
    // still queued are discarded.
    stop_ = true;
    thread_.join();
}

uint16_t UdpRelay::ClientPort(int index) const
{
    return links_.at(size_t(index))->clientSide.LocalEndpoint().port;
}

UdpRelay::Counts UdpRelay::GetCounts() const
{
    std::lock_guard lock(countsMutex_);
    return counts_;
}

void UdpRelay::Run()
{
    std::mt19937 random(faults_.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> jitter(-faults_.jitterMs, faults_.jitterMs);
    std::multimap<RelayClock::time_point, Pending> due;
    const Ipv4Endpoint host{MakeIpv4(127, 0, 0, 1), hostPort_};
    std::vector<uint8_t> buffer(65536);
    std::vector<pollfd> polls;
    for (const auto& link : links_) {
        polls.push_back({link->clientSide.Descriptor(), POLLIN, 0});
        polls.push_back({link->hostSide.Descriptor(), POLLIN, 0});
    }
    while (!stop_) {
        // Waits at most 2 ms: for a datagram or for the next one due.
        for (pollfd& p : polls)
            p.revents = 0;
        // Serves only as a sleep that ends early: its result goes unread and every socket is tried
        // below.
        poll(polls.data(), polls.size(), 2);
        const auto now = RelayClock::now();
        for (size_t i = 0; i < links_.size(); ++i) {
            Link& link = *links_[i];
            for (int side = 0; side < 2; ++side) {
                const bool toHost = side == 0;
                UdpSocket& from = toHost ? link.clientSide : link.hostSide;
                // The cap keeps a flood on one socket from starving the others and the sends
                // below.
                for (int n = 0; n < 256; ++n) {
                    Ipv4Endpoint sender;
                    const int got = from.ReceiveFrom(buffer.data(), int(buffer.size()), &sender);
                    if (got < 0)
                        break;
                    if (toHost) {
                        // Taken from each datagram, even one then cut or dropped, so replies go to
                        // the client's latest address.
                        link.client = sender;
                        link.clientKnown = true;
                    }
                    std::lock_guard lock(countsMutex_);
                    // Applies on arrival only: copies already queued still go out during an
                    // outage.
                    if (outage_) {
                        ++counts_.cut;
                        continue;
                    }
                    if (chance(random) < faults_.loss) {
                        ++counts_.dropped;
                        continue;
                    }
                    const int copies = chance(random) < faults_.duplicate ? 2 : 1;
                    counts_.duplicated += uint64_t(copies - 1);
                    for (int c = 0; c < copies; ++c) {
                        // With a base of 50 and a jitter of 20 this gives 30 to 70 ms, or 70 to
                        // 110 when held back.
                        int delay = faults_.delayMs + jitter(random);
                        if (chance(random) < faults_.reorder)
                            delay += 2 * faults_.jitterMs;
                        due.emplace(now + std::chrono::milliseconds(std::max(delay, 0)),
                                    Pending{i, toHost, std::vector<uint8_t>(buffer.begin(), buffer.begin() + got)});
                    }
                }
            }
        }
        while (!due.empty() && due.begin()->first <= RelayClock::now()) {
            // Refers into the queue, so the erase must come after the send.
            const Pending& p = due.begin()->second;
            Link& link = *links_[p.link];
            if (p.toHost)
                link.hostSide.SendTo(p.bytes.data(), int(p.bytes.size()), host);
            else if (link.clientKnown)
                link.clientSide.SendTo(p.bytes.data(), int(p.bytes.size()), link.client);
            {
                std::lock_guard lock(countsMutex_);
                ++counts_.forwarded;
            }
            due.erase(due.begin());
        }
    }
}
