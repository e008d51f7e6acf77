// The server record and the LAN announcement's XML form.
#include "app/Random.h"
#include "app/XmlUtil.h"
#include "net/LanServerBroadcaster.h"
#include "net/ServerRecord.h"
#include "../support/LanTestGroup.h"
#include "../support/NetWait.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Checks how a ServerRecord becomes the announcement's XML and is read back, which fields count
// when two records are compared, and when LanServerBroadcaster is due to send. SampleRecord gives
// a filled record whose name holds characters XML must escape. HashedText builds documents with a
// matching hash but chosen content, so a refusal comes from the content and not from the hash.
// Writing and reading must also leave the simulation's random state alone; only the last test uses
// sockets.
ServerRecord SampleRecord()
{
    ServerRecord record;
    record.serverID = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 1, 2, 3, 4, 5, 6, 7, 8};
    record.server_name = "Kim's server & <friends>";
    record.level_guid = "m_ctf_canyon.flevel";
    record.level_title = "Canyon";
    record.gameMode = 3;
    record.players = 2;
    record.max_players = 8;
    record.server_state = 1;
    record.server_port = 9877;
    record.game_version = kServerGameVersion;
    return record;
}

// An announcement built by hand: the root's name and its children, hashed like a real one.
std::string HashedText(const char* rootName, const std::vector<std::pair<const char*, std::string>>& children)
{
    // Declared before scope so that it is destroyed after it, since scope works with this
    // generator until the function returns.
    RandomGenerator own;
    ScopedSimRandom scope(own);
    XmlDocument doc = XmlNewDocument(rootName);
    xmlNode* root = XmlRoot(doc.get());
    for (const auto& [name, text] : children)
        XmlAddChildText(root, name, text);
    // Comes last because the hash covers the children: content changed after hashing makes the
    // reader refuse the document.
    XmlSetHash(root);
    return XmlDocumentText(doc.get());
}

TEST(LanRecord, RoundTripsEveryWireFieldWithoutTouchingTheSimulation)
{
    // A known state to compare with: still reading 77 after writing and after reading shows that
    // neither drew from this generator.
    SimSrand(77);
    const ServerRecord sent = SampleRecord();
    const std::string text = writeServerBroadcast(sent);
    EXPECT_EQ(SimRandom().State(), 77u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("<flimbs-lan-broadcast hash=\"", 0), 0u) << text;
    EXPECT_NE(text.find(">\n  <serverID>"), std::string::npos) << "indented children\n" << text;
    // The id is printed in byte order without swapping: 0x10, 0x32, 0x54, 0x76 becomes 10325476.
    EXPECT_NE(text.find("<serverID>10325476-98ba-dcfe-0102-030405060708</serverID>"), std::string::npos);
    // SampleRecord does not set this field, so the text shows its default, -1.
    EXPECT_NE(text.find("<ss_client_id>-1</ss_client_id>"), std::string::npos) << text;
    EXPECT_NE(text.find("<gameMode>3</gameMode>"), std::string::npos) << text;

    ServerRecord got;
    // Non-zero beforehand, so the zeros found later prove that the reader resets the position. The
    // comparison of records ignores these two fields and would not notice.
    got.latitude = 5.0;
    got.longitude = 6.0;
    ASSERT_TRUE(readServerBroadcast(got, text));
    EXPECT_EQ(SimRandom().State(), 77u);
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(got.ss_client_id, -1);
    EXPECT_EQ(got.server_name, sent.server_name);
    EXPECT_EQ(got.latitude, 0.0);
    EXPECT_EQ(got.longitude, 0.0);
}

TEST(LanRecord, ReadsAModeNameAndCutsAtTheFirstZero)
{
    const std::string text = HashedText("flimbs-lan-broadcast", {{"serverID", "10325476-98ba-dcfe-0102-030405060708"},
                                                                 {"gameMode", "CorralTheFlimb"},
                                                                 {"players", "4"}});
    ServerRecord got;
    // Set to 9 so that the 0 read for CorralTheFlimb is known to come from the text.
    got.gameMode = 9;
    ASSERT_TRUE(readServerBroadcast(got, text + std::string(1, '\0') + "trailing garbage"));
    EXPECT_EQ(got.gameMode, 0);
    EXPECT_EQ(got.players, 4);
    EXPECT_EQ(got.max_players, 0) << "an absent number reads as 0";
    EXPECT_EQ(got.server_name, "");
}

TEST(LanRecord, DropsWhatIsNoSoundAnnouncement)
{
    const std::string good = writeServerBroadcast(SampleRecord());
    std::string tampered = good;
    // 11 is the length of "<players>2<". The result is still sound XML, so only the hash can give
    // the change away.
    tampered.replace(tampered.find("<players>2<"), 11, "<players>3<");
    const std::string id = "10325476-98ba-dcfe-0102-030405060708";
    // Each text fails for one reason. The last holds a complete good announcement after a zero
    // byte, but reading stops at that zero and finds nothing.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "hello, is anybody hosting?"},
        {"changed after hashing", tampered},
        {"no hash", "<flimbs-lan-broadcast><serverID>" + id + "</serverID></flimbs-lan-broadcast>"},
        {"another root", HashedText("flimbs-other", {{"serverID", id}})},
        {"no server id", HashedText("flimbs-lan-broadcast", {{"server_name", "x"}})},
        {"a malformed server id", HashedText("flimbs-lan-broadcast", {{"serverID", "not-a-uuid"}})},
        {"only a zero byte", std::string(1, '\0') + good},
    };
    for (const auto& c : cases) {
        ServerRecord got;
        EXPECT_FALSE(readServerBroadcast(got, c.text)) << c.what;
    }
}

TEST(LanRecord, EqualityIgnoresOnlyAddressPositionAndLastSeen)
{
    const ServerRecord base = SampleRecord();
    // Together with the list of compared fields below, this spells out the equality rule; a field
    // added to the record belongs in one of the two.
    const std::vector<std::function<void(ServerRecord&)>> ignored = {
        [](ServerRecord& r) { r.address = "10.0.0.9"; },
        [](ServerRecord& r) { r.latitude = 1.5; },
        [](ServerRecord& r) { r.longitude = -2.5; },
        [](ServerRecord& r) { r.lastSeen = 12345; },
    };
    for (size_t i = 0; i < ignored.size(); ++i) {
        // Copied afresh each round, so exactly one field differs from base.
        ServerRecord other = base;
        ignored[i](other);
        EXPECT_TRUE(other == base) << "ignored field " << i;
    }
    const std::vector<std::function<void(ServerRecord&)>> compared = {
        [](ServerRecord& r) { r.serverID[15] ^= 1; },  [](ServerRecord& r) { r.server_name += "!"; },
        [](ServerRecord& r) { r.level_guid += "x"; },  [](ServerRecord& r) { r.level_title += "x"; },
        [](ServerRecord& r) { ++r.game_version; },     [](ServerRecord& r) { r.ss_client_id = 5; },
        [](ServerRecord& r) { ++r.server_port; },      [](ServerRecord& r) { ++r.server_state; },
        [](ServerRecord& r) { ++r.max_players; },      [](ServerRecord& r) { ++r.players; },
        [](ServerRecord& r) { ++r.gameMode; },
    };
    for (size_t i = 0; i < compared.size(); ++i) {
        ServerRecord other = base;
        compared[i](other);
        EXPECT_FALSE(other == base) << "compared field " << i;
    }
}

TEST(LanRecord, TheBroadcasterSendsOncePerSecondWithTheTerminatingZero)
{
    // Made before the broadcaster, which has to send to this group's port, where the receiver is
    // bound.
    LanTestGroup group;
    platform::net::UdpSocket receiver;
    ASSERT_TRUE(receiver.Open());
    ASSERT_TRUE(receiver.Bind(platform::net::MakeIpv4(127, 0, 0, 1), uint16_t(group.Port())));
    receiver.SetNonBlocking();
    LanServerBroadcaster broadcaster;
    EXPECT_FALSE(broadcaster.Tick(999));
    EXPECT_TRUE(broadcaster.Tick(1));
    EXPECT_FALSE(broadcaster.Tick(999));
    // Each true Tick takes off one interval only: 999 + 1500 = 2499 leaves 1499, and 500 more
    // makes 1999, so the next call is due as well. Dropping all whole seconds would leave 499, and
    // then 999 would not be enough.
    EXPECT_TRUE(broadcaster.Tick(1500)) << "the remainder is kept";
    EXPECT_TRUE(broadcaster.Tick(500));

    const ServerRecord record = SampleRecord();
    const std::string text = writeServerBroadcast(record);
    // Ticking only tells that a send is due; sending is this separate call. Its result includes
    // the terminating zero.
    EXPECT_EQ(broadcaster.Send(record), int(text.size() + 1));
    char buffer[2048];
    int got = -1;
    ASSERT_TRUE(PumpUntil([&] { return got > 0; }, [&] { got = receiver.ReceiveFrom(buffer, sizeof buffer); }));
    ASSERT_EQ(got, int(text.size() + 1));
    EXPECT_EQ(buffer[got - 1], '\0');
    // Built from an explicit length without the final zero, so a stray zero inside the text would
    // show as a difference.
    EXPECT_EQ(std::string(buffer, size_t(got - 1)), text);
}

} // namespace
