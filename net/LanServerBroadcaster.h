#pragma once
// The hosting game's LAN announcement: once a second of game time the record of the hosted
// match goes to the LAN group, followed by a zero byte.
#include "net/ServerRecord.h"

#include <cstdint>
#include <memory>

class LanMulticastSender;

class LanServerBroadcaster {
public:
    static constexpr uint32_t kPeriodMs = 1000;

    // Opens the sender socket on the network settings' group and port; throws GameException
    // when it cannot be created.
    LanServerBroadcaster();
    ~LanServerBroadcaster();
    LanServerBroadcaster(const LanServerBroadcaster&) = delete;
    LanServerBroadcaster& operator=(const LanServerBroadcaster&) = delete;

    // True once a full period has passed with this update's elapsed time (the remainder is
    // kept); the caller then builds its record and calls Send.
    bool Tick(uint32_t elapsedMs);
    // Sends the record's text and its terminating zero; the bytes sent or a negative value.
    int Send(const ServerRecord& record);

private:
    std::unique_ptr<LanMulticastSender> socket_;
    uint32_t accumulated_ = 0;
};
