#pragma once
// A user-space UDP relay on 127.0.0.1 between game clients and a host, for fault tests: each
// client talks to a port of its own on the relay, which forwards to the host from a socket
// of its own per client, and back. Every datagram, either way, may be dropped, delayed
// (a base plus a uniform jitter, which reorders), duplicated, or cut off while an outage
// lasts. It runs on its own thread, bounded in time per step; the pseudo-random choices
// come from a fixed seed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct RelayFaults {
    double loss = 0.05;        // share of datagrams dropped
    int delayMs = 50;          // base delay
    int jitterMs = 20;         // plus or minus, uniform: datagrams overtake each other
    double reorder = 0.10;     // share held back by a further delay of 2 * jitter
    double duplicate = 0.05;   // share sent twice
    uint32_t seed = 54;
};

class UdpRelay {
public:
    // Opens one client-side port per client towards the host port; throws std::runtime_error
    // when a socket cannot be opened.
    UdpRelay(uint16_t hostPort, int clients, RelayFaults faults);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // The port client `index` connects to.
    uint16_t ClientPort(int index) const;
    // While set, every datagram either way is dropped.
    void SetOutage(bool on) { outage_ = on; }

    struct Counts {
        uint64_t forwarded = 0, dropped = 0, duplicated = 0, cut = 0;
    };
    Counts GetCounts() const;

private:
    struct Link;
    struct Pending;
    void Run();

    uint16_t hostPort_;
    RelayFaults faults_;
    std::vector<std::unique_ptr<Link>> links_;
    std::atomic<bool> outage_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex countsMutex_;
    Counts counts_;
    std::thread thread_;
};
