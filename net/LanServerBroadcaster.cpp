/*
 * Paces and sends the hosted match's announcement, leaving the caller to build the record when
 * Tick says so.
 */
#include "net/LanServerBroadcaster.h"

#include "net/LanMulticast.h"

LanServerBroadcaster::LanServerBroadcaster() : socket_(std::make_unique<LanMulticastSender>()) {}

LanServerBroadcaster::~LanServerBroadcaster() = default;

bool LanServerBroadcaster::Tick(uint32_t elapsedMs)
{
    accumulated_ += elapsedMs;
    if (accumulated_ < kPeriodMs)
        return false;
    // After a stall of 2500 ms, 1500 remain, so the next call returns true as well.
    accumulated_ -= kPeriodMs;
    return true;
}

int LanServerBroadcaster::Send(const ServerRecord& record)
{
    const std::string text = writeServerBroadcast(record);
    return socket_->Send(text.c_str(), static_cast<int>(text.size() + 1));
}
