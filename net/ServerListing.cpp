/*
 * Builds the query for the internet server list and turns the protobuf answer into records. The
 * functions follow one exchange: BuildListingQuery makes the bytes for the address from
 * ServerListingUrl, ParseServerListing reads the body that comes back, and ServerRecordFromInfo
 * converts each listed server.
 */
#include "net/ServerListing.h"

#include "app/Log.h"
#include "net/WebStats.h"
#include "net/flimbsworld.pb.h"

std::string ServerListingUrl()
{
    std::string url = GlobalWebStats().BaseUrls().stats;
    if (url.empty())
        return {};
    if (url.back() != '/')
        url += '/';
    return url + "server.py/get_listing";
}

std::string BuildListingQuery(uint32_t lastStamp, bool fullListing)
{
    flimbsworld::ServerInfo query;
    if (!fullListing && lastStamp != 0)
        query.set_listing_stamp(lastStamp);
    query.set_game_version(kServerGameVersion);
    query.set_game_variant(2);
    return query.SerializeAsString();
}

bool ParseServerListing(const std::string& body, flimbsworld::ServerListing& listing)
{
    listing.Clear();
    // An empty body counts as a valid answer with no servers, not as a failure.
    if (body.empty())
        return true;
    if (listing.ParseFromString(body))
        return true;
    WriteLog("Server listing refused: the answer (%zu bytes) is no listing\n", body.size());
    // A failed parse can leave fields it had already read, so the listing is cleared again.
    listing.Clear();
    return false;
}

ServerRecord ServerRecordFromInfo(const flimbsworld::ServerInfo& info)
{
    ServerRecord record;
    record.ss_client_id = 0;
    record.server_name = info.server_name();
    record.gameMode = static_cast<int32_t>(info.game_mode());
    record.level_title = info.level_title();
    record.level_guid = info.level_guid();
    record.players = static_cast<int32_t>(info.players());
    record.max_players = static_cast<int32_t>(info.max_players());
    record.server_state = static_cast<int32_t>(info.server_state());
    record.ss_client_id = static_cast<int32_t>(info.host_client_id());
    record.address = info.host_text();
    record.server_port = static_cast<int32_t>(info.server_port());
    const uint32_t number = info.server_id();
    // Number 0x01020304 becomes the bytes 04 03 02 01; the remaining id bytes keep the zeros the
    // record starts with.
    for (int i = 0; i < 4; ++i)
        record.serverID[size_t(i)] = static_cast<uint8_t>(number >> (8 * i));
    record.latitude = info.position_x();
    record.longitude = info.position_y();
    record.game_version = static_cast<int32_t>(info.game_version());
    return record;
}
