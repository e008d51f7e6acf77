#pragma once
// One game server as the browsers see it, filled from LAN announcements and from the
// internet listing, and the announcement's XML form: the element "flimbs-lan-broadcast"
// with one child per field and a content hash in its "hash" attribute.
#include "app/Uuid.h"

#include <cstdint>
#include <string>
#include <string_view>

// The protocol version this build announces and asks listings for.
constexpr int32_t kServerGameVersion = 124;

struct ServerRecord {
    std::string server_name;
    std::string level_guid;  // the hosted level's file name, extension kept
    std::string level_title;
    int32_t gameMode = 0;    // index in the game-mode table
    int32_t players = 0;
    int32_t max_players = 0;
    int32_t server_state = 0; // 0 Unknown, 1 Waiting, 2 Run, 3 Checksum, 4 Paused, 5 Destroyed
    std::string address;      // dotted IPv4; on the LAN the datagram's sender
    int32_t server_port = 0;
    UuidBytes serverID{};
    int32_t ss_client_id = -1; // id in the internet listing; -1: none
    double latitude = 0.0;
    double longitude = 0.0;
    int32_t game_version = 0;
    uint32_t lastSeen = 0;     // clock of the last datagram heard (LAN only)

    // Same server in the same state: address, position and lastSeen do not count.
    bool operator==(const ServerRecord& other) const;
};

// The announcement's text (indented XML, no declaration, no terminating zero).
std::string writeServerBroadcast(const ServerRecord& record);
// Fills the record from a received datagram. The text ends at its first zero byte. False
// (record unspecified) when it is no XML, its root is not "flimbs-lan-broadcast", the hash
// does not verify, or "serverID" is missing or no UUID. Neither call touches the
// simulation generator.
bool readServerBroadcast(ServerRecord& record, std::string_view text);
