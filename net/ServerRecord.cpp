/*
 * Turns a ServerRecord into the XML text of a LAN announcement and back. Writing adds the fields
 * as children, then the hash, and dumps the tree; reading parses the text and takes the fields
 * only after the root name and the hash have passed. The address, the position and lastSeen are
 * not part of the text.
 */
#include "net/ServerRecord.h"

#include "app/Random.h"
#include "app/XmlUtil.h"
#include "modes/GameMode.h"

#include <libxml/tree.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kBroadcastRoot = "flimbs-lan-broadcast";

std::string ChildText(xmlNode* root, const char* name)
{
    xmlNode* child = XmlGetChild(XmlChildren(root), name);
    if (!child)
        return {};
    // Only the first text or CDATA node counts; later ones are ignored.
    for (xmlNode* node = XmlChildren(child); node; node = XmlNext(node))
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return node->content ? reinterpret_cast<const char*>(node->content) : "";
    return {};
}

// A decimal child; 0 when it is missing or holds no number, clamped to 32 bits.
int32_t ChildInt(xmlNode* root, const char* name)
{
    const std::string text = ChildText(root, name);
    // Trailing characters are ignored, so "12abc" gives 12. strtoll saturates at its own limits,
    // so an overlong row of digits still reaches the clamp below as a huge value and ends as
    // INT32_MAX.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN)
        return INT32_MIN;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// "gameMode" holds the decimal index; peers that send a mode's name are understood too.
int32_t ReadGameMode(xmlNode* root)
{
    const std::string text = ChildText(root, "gameMode");
    if (text.empty())
        return 0;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading '+', so it is stepped over. The number must fill the whole text:
    // "+3" gives 3, while "3x" or a number beyond 32 bits goes on to the name lookup.
    const auto [rest, error] = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), end, value);
    if (error == std::errc() && rest == end)
        return value;
    return GameMode::IndexFromName(text);
}

} // namespace

// Compares the same fields that writeServerBroadcast sends, so a change that is announced is also
// seen as a difference.
bool ServerRecord::operator==(const ServerRecord& other) const
{
    return serverID == other.serverID && server_name == other.server_name && level_guid == other.level_guid &&
           level_title == other.level_title && game_version == other.game_version &&
           ss_client_id == other.ss_client_id && server_port == other.server_port &&
           server_state == other.server_state && max_players == other.max_players && players == other.players &&
           gameMode == other.gameMode;
}

std::string writeServerBroadcast(const ServerRecord& record)
{
    // The XML content hash draws from the simulation generator; a private one keeps the
    // hosting game's simulation where it was.
    RandomGenerator privateGenerator;
    ScopedSimRandom scope(privateGenerator);
    XmlDocument doc = XmlNewDocument(kBroadcastRoot);
    xmlNode* root = XmlRoot(doc.get());
    XmlAddChildText(root, "serverID", UuidToString(record.serverID));
    XmlAddChildText(root, "server_name", record.server_name);
    XmlAddChildText(root, "level_guid", record.level_guid);
    XmlAddChildText(root, "level_title", record.level_title);
    XmlAddChildInt(root, "gameMode", record.gameMode);
    XmlAddChildInt(root, "players", record.players);
    XmlAddChildInt(root, "max_players", record.max_players);
    XmlAddChildInt(root, "server_state", record.server_state);
    XmlAddChildInt(root, "server_port", record.server_port);
    XmlAddChildInt(root, "game_version", record.game_version);
    XmlAddChildInt(root, "ss_client_id", record.ss_client_id);
    // The hash covers the content, so it is set once every child is in place; a child added after
    // it could make the receiver's XmlVerifyHash fail.
    XmlSetHash(root);
    // Indented, without an XML declaration.
    xmlBuffer* buffer = xmlBufferCreate();
    std::string text;
    // A failed dump leaves the text holding just the newline. The characters belong to the buffer,
    // so they are copied before it is freed.
    if (buffer && xmlNodeDump(buffer, doc.get(), root, 0, 1) >= 0)
        text.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    text += '\n';
    return text;
}

bool readServerBroadcast(ServerRecord& record, std::string_view text)
{
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (text.empty())
        return false;
    RandomGenerator privateGenerator;
    ScopedSimRandom scope(privateGenerator);
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "lan-broadcast");
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root || XmlName(root) != kBroadcastRoot || !XmlVerifyHash(root))
        return false;
    // Records are told apart by this id alone: one without a readable id is dropped.
    if (!UuidFromString(ChildText(root, "serverID"), record.serverID))
        return false;
    // From here on nothing fails: a missing child gives an empty text or 0, so an announcement
    // that lacks one of these fields is still accepted.
    record.server_name = ChildText(root, "server_name");
    record.level_guid = ChildText(root, "level_guid");
    record.level_title = ChildText(root, "level_title");
    record.gameMode = ReadGameMode(root);
    record.players = ChildInt(root, "players");
    record.max_players = ChildInt(root, "max_players");
    record.server_state = ChildInt(root, "server_state");
    record.server_port = ChildInt(root, "server_port");
    record.game_version = ChildInt(root, "game_version");
    record.ss_client_id = ChildInt(root, "ss_client_id");
    // Clearing the position keeps one from an earlier use of the record from lingering. The
    // address and lastSeen are left as they were, for the caller to fill.
    record.latitude = 0.0;
    record.longitude = 0.0;
    return true;
}
