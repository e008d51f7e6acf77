#pragma once
// The browsing game's side of the LAN announcements: reads at most one datagram per update,
// keeps the servers heard in the order first heard, and reports each one that appears,
// changes or (silent for more than 4.5 s at an ageing pass every 5 s) goes away.
#include "net/ServerRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LanMulticastReceiver;

enum ServerEvent : int { kServerAdded = 0, kServerChanged = 1, kServerRemoved = 2 };

// Receives the record (owned by the caller), the event, the context and whether the record
// is the last of its batch.
using ServerListCallback = void (*)(const ServerRecord& record, int event, void* context, bool last);

class LanServerListener {
public:
    static constexpr uint32_t kAgeingPeriodMs = 5000;
    static constexpr uint32_t kMaxSilenceMs = 4500;
    using Clock = std::function<uint32_t()>;

    // Opens the receiver on the network settings' group and port; throws GameException when
    // it cannot. The clock defaults to the program clock.
    explicit LanServerListener(Clock clock = {});
    ~LanServerListener();
    LanServerListener(const LanServerListener&) = delete;
    LanServerListener& operator=(const LanServerListener&) = delete;

    void Update();
    // Takes one datagram as if received from the sender at that time (the reading of
    // Update; fuzzers feed it directly).
    void Hear(std::string_view datagram, const std::string& sender, uint32_t now);
    const std::vector<std::unique_ptr<ServerRecord>>& Servers() const { return servers_; }
    // The port the receiver is bound to.
    uint16_t Port() const;

    ServerListCallback callback = nullptr;
    void* callbackContext = nullptr;

private:
    void Receive(uint32_t now);
    void Age(uint32_t now);
    void Notify(const ServerRecord& record, int event) const;

    std::unique_ptr<LanMulticastReceiver> socket_;
    std::vector<std::unique_ptr<ServerRecord>> servers_;
    Clock clock_;
    uint32_t lastUpdate_ = 0;
    uint32_t ageing_ = 0;
    std::unique_ptr<char[]> buffer_;
};
