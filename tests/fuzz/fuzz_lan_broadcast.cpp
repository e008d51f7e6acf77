// LAN announcements from anyone: untrusted datagrams through the reader and a listener.
// Half the inputs get a valid content hash first, so the fields behind the hash check are
// reached. A listener keeps one record per server id, and a record it keeps reads back.
//
// Input: byte 0: bit 0 re-hashes the text, bits 1-2 pick the sender, bits 3-7 the time step;
// the rest is the datagram.
#include "FuzzHome.h"
#include "app/XmlUtil.h"
#include "net/LanServerListener.h"
#include "net/NetSettings.h"
#include "net/ServerRecord.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

uint32_t fuzzClock = 0;

// The text with its root's hash made valid; the text itself when it is no XML.
std::string Rehashed(const std::string& text)
{
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "fuzz");
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root)
        return text;
    XmlSetHash(root);
    std::string out;
    xmlBuffer* buffer = xmlBufferCreate();
    if (buffer && xmlNodeDump(buffer, doc.get(), root, 0, 1) >= 0)
        out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseTemporaryHome();
    DiscardLog();
    // The listener's socket stays on loopback and never joins a group.
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kSenders[] = {"10.0.0.1", "10.0.0.2", "192.168.7.9", ""};
    static auto listener = std::make_unique<LanServerListener>([] { return fuzzClock; });
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        text = Rehashed(text);

    ServerRecord record;
    if (readServerBroadcast(record, text)) {
        // What the reader accepts survives a round trip.
        ServerRecord again;
        Check(readServerBroadcast(again, writeServerBroadcast(record)));
        Check(again == record);
    }

    fuzzClock += uint32_t(data[0] >> 3) * 400;
    listener->Hear(text, kSenders[(data[0] >> 1) & 3], fuzzClock);
    listener->Update();
    std::set<UuidBytes> ids;
    for (const auto& server : listener->Servers())
        Check(ids.insert(server->serverID).second);
    return 0;
}
