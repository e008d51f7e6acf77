#pragma once
// The internet server listing of the statistics service: the query, the URL and the turning
// of a listed server into a ServerRecord.
#include "net/ServerRecord.h"

#include <cstdint>
#include <string>

namespace flimbsworld {
class ServerInfo;
class ServerListing;
}

// The service's listing address: the statistics base URL (WebStats) + "server.py/get_listing";
// empty when the base is not set.
std::string ServerListingUrl();
// The serialised query: the game version and the listing kind, plus the last answer's stamp
// when it is not 0 and the whole listing is not asked for.
std::string BuildListingQuery(uint32_t lastStamp, bool fullListing);
// Parses an answer; a body that is no listing gives an empty one (logged).
bool ParseServerListing(const std::string& body, flimbsworld::ServerListing& listing);
// The record of a listed server: its listing id, its number as the first four id bytes
// (least significant first), its position; fields the listing lacks stay zero or empty.
ServerRecord ServerRecordFromInfo(const flimbsworld::ServerInfo& info);
