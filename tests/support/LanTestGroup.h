#pragma once
// LAN announcements for one test, on loopback only: the group setting is 127.0.0.1 (no
// multicast address, so receivers bind without joining) and a port that was free a moment
// ago. The previous settings come back when the scope ends.
#include "net/NetSettings.h"
#include "platform/net/Socket.h"

#include <stdexcept>

class LanTestGroup {
public:
    LanTestGroup() : saved_(GetNetSettings())
    {
        platform::net::UdpSocket probe;
        if (!probe.Open() || !probe.Bind(platform::net::MakeIpv4(127, 0, 0, 1), 0))
            throw std::runtime_error("no free UDP port on 127.0.0.1");
        port_ = probe.LocalEndpoint().port;
        GetNetSettings().lanGroup = "127.0.0.1";
        GetNetSettings().lanPort = port_;
    }
    ~LanTestGroup() { GetNetSettings() = saved_; }
    LanTestGroup(const LanTestGroup&) = delete;
    LanTestGroup& operator=(const LanTestGroup&) = delete;

    int Port() const { return port_; }
    // Where a datagram for the listeners goes.
    platform::net::Ipv4Endpoint Destination() const
    {
        return {platform::net::MakeIpv4(127, 0, 0, 1), static_cast<uint16_t>(port_)};
    }

private:
    NetSettings saved_;
    int port_ = 0;
};
