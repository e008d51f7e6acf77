/*
 * Sets up and drives the UDP sockets of the LAN announcements, one class to send and one to
 * receive. The constructors do the whole set-up, so an object that exists has had its socket
 * opened, and the receiver's is also bound. Failure to open, bind or join throws, while trouble
 * with the configured interface address is logged and the system's choice is used. After that,
 * Send and Receive each handle one datagram per call.
 */
#include "net/LanMulticast.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "net/NetSettings.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <arpa/inet.h>

namespace {

// The result is in network byte order, so the receiver passes it through ntohl before looking at
// its top bits.
uint32_t GroupAddress(const std::string& group)
{
    uint32_t address = 0;
    if (!platform::net::ParseIpv4(group, address))
        WriteLog("Bad LAN group address %s\n", group.c_str());
    return address;
}

// The settings' LAN interface address; 0 (any) when none or a bad one is set.
uint32_t LanInterfaceAddress()
{
    const std::string& text = GetNetSettings().lanInterface;
    uint32_t address = 0;
    // An empty setting is the normal default, so it skips both the parse and the log line.
    if (!text.empty() && !platform::net::ParseIpv4(text, address))
        WriteLog("Bad LAN interface address %s; using every interface\n", text.c_str());
    return address;
}

} // namespace

LanMulticastSender::LanMulticastSender() : LanMulticastSender(GetNetSettings().lanGroup, GetNetSettings().lanPort) {}

LanMulticastSender::LanMulticastSender(const std::string& group, int port)
{
    if (!socket_.Open())
        throw GameException("Error Creating Multicast Sender Socket");
    destination_ = {GroupAddress(group), uint16_t(port)};
    // Zero means no interface was chosen and leaves the routing to the system. A refused interface
    // doesn't stop the sender either.
    if (const uint32_t interfaceAddress = LanInterfaceAddress()) {
        in_addr chosen{};
        chosen.s_addr = interfaceAddress;
        if (setsockopt(socket_.Descriptor(), IPPROTO_IP, IP_MULTICAST_IF, &chosen, sizeof chosen) != 0)
            WriteLog("LAN: couldn't send on the interface %s\n", GetNetSettings().lanInterface.c_str());
    }
}

int LanMulticastSender::Send(const void* data, int length)
{
    const int sent = socket_.SendTo(data, length, destination_);
    // Folds every negative result into -1, so callers can't tell one send failure from another.
    return sent >= 0 ? sent : -1;
}

LanMulticastReceiver::LanMulticastReceiver()
    : LanMulticastReceiver(GetNetSettings().lanGroup, GetNetSettings().lanPort)
{
}

LanMulticastReceiver::LanMulticastReceiver(const std::string& group, int port)
{
    if (!socket_.Open())
        throw GameException("Error Creating Multicast Receive Socket");
    // Address reuse has to be set before the bind, or a second game on the machine could not bind
    // the same port.
    if (!socket_.SetReuseAddress())
        throw GameException("Reusing ADDR failed");
    // The range is tested before the cast, which would otherwise wrap: 70000 would quietly bind
    // port 4464.
    if (port < 0 || port > 65535 || !socket_.Bind(0, uint16_t(port)))
        throw GameException("Error binding multicast socket");
    // A unicast "group" (tests on 127.0.0.1) is only bound, not joined.
    const uint32_t groupAddress = GroupAddress(group);
    const bool multicast = (ntohl(groupAddress) >> 28) == 0xE;
    if (multicast && !socket_.JoinGroup(groupAddress, LanInterfaceAddress()))
        throw GameException("Failed to join multicast group");
    socket_.SetNonBlocking();
}

int LanMulticastReceiver::Receive(void* buffer, std::string* address, int* port)
{
    platform::net::Ipv4Endpoint from;
    const int got = socket_.ReceiveFrom(buffer, kMaxDatagram, &from);
    if (got == platform::net::kTruncated) {
        WriteLog("LAN: dropped a datagram longer than %d bytes from %s\n", kMaxDatagram,
                 platform::net::Ipv4Text(from.address).c_str());
        return platform::net::kTruncated;
    }
    if (got < 0)
        return got;
    // Reached only for an accepted datagram; after an error or a truncated one the last sender and
    // the caller's outputs keep their old values.
    lastSender_ = from;
    if (address)
        *address = platform::net::Ipv4Text(from.address);
    if (port)
        *port = from.port;
    return got;
}
