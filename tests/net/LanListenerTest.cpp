// The browsing side of the LAN announcements, on 127.0.0.1 with a clock the test drives.
#include "net/LanServerListener.h"
#include "net/ServerRecord.h"
#include "../support/LanTestGroup.h"
#include "../support/NetWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sends announcements as UDP datagrams to a LanServerListener on loopback and checks its server
// list and the events it reports. A LanRig ties the parts together: the listener reads its time
// from the rig's now, and CollectServerEvent appends each event to the rig's vector. Announce
// brings the listener to a known point by sending a record and updating until it is listed with
// the current time. Time moves only when the rig or a test changes now, so ageing can be checked
// to the millisecond.
struct Heard {
    ServerRecord record;
    int event;
    bool last;
};

// context is the address of the rig's events vector. The record is copied, so a removal can still
// be examined after the listener has let the server go.
void CollectServerEvent(const ServerRecord& record, int event, void* context, bool last)
{
    static_cast<std::vector<Heard>*>(context)->push_back({record, event, last});
}

// The id becomes the first byte of serverID, which is how the tests tell servers apart.
ServerRecord PartyRecord(uint8_t id)
{
    ServerRecord record;
    record.serverID = {id, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    record.server_name = "LAN party";
    record.players = 1;
    record.max_players = 8;
    record.server_port = 9877;
    record.game_version = kServerGameVersion;
    return record;
}

// One listener on its own loopback port, with its clock and the events it reported.
struct LanRig {
    LanTestGroup group;
    // Declared before listener, since the listener's ageing schedule counts from the time at which
    // it is built, here 1000.
    uint32_t now = 1000;
    // The lambda captures this, so a rig must not be copied or moved.
    LanServerListener listener{[this] { return now; }};
    std::vector<Heard> events;

    LanRig()
    {
        listener.callback = &CollectServerEvent;
        listener.callbackContext = &events;
    }

    // fromLast is the last byte of the 127.0.0.x address the socket is bound to, and so of the
    // sender address the listener sees. Port 0 lets the system pick a free one.
    void SendRaw(const std::string& bytes, uint8_t fromLast = 1)
    {
        platform::net::UdpSocket socket;
        ASSERT_TRUE(socket.Open());
        ASSERT_TRUE(socket.Bind(platform::net::MakeIpv4(127, 0, 0, fromLast), 0));
        ASSERT_EQ(socket.SendTo(bytes.data(), int(bytes.size()), group.Destination()), int(bytes.size()));
    }
    // Returns null when the id is not listed. The pointer leads into the listener's own list and
    // is good only until that entry is removed.
    const ServerRecord* Find(const UuidBytes& id) const
    {
        const auto& list = listener.Servers();
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->serverID == id; });
        return it == list.end() ? nullptr : it->get();
    }
    // Announces the record (at a clock reading no earlier one had) and updates until the
    // listener has taken it in.
    void Announce(const ServerRecord& record, uint8_t fromLast = 1)
    {
        ++now;
        SendRaw(writeServerBroadcast(record) + std::string(1, '\0'), fromLast);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const ServerRecord* listed = Find(record.serverID);
                return listed && listed->lastSeen == now;
            },
            [&] { listener.Update(); }, 10000));
    }
};

TEST(LanListener, RepeatsAddNothingAPlayerChangeChangesAndANewAddressIsIgnored)
{
    LanRig rig;
    ServerRecord record = PartyRecord(1);
    rig.Announce(record);
    rig.Announce(record);
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].event, kServerAdded);
    EXPECT_TRUE(rig.events[0].last);
    EXPECT_EQ(rig.events[0].record.address, "127.0.0.1");
    EXPECT_EQ(rig.events[0].record.server_name, "LAN party");

    record.players = 2;
    rig.Announce(record);
    ASSERT_EQ(rig.events.size(), 2u);
    EXPECT_EQ(rig.events[1].event, kServerChanged);
    EXPECT_EQ(rig.events[1].record.players, 2);

    rig.Announce(record, 2);
    EXPECT_EQ(rig.events.size(), 2u) << "only the sender's address differs";
    EXPECT_EQ(rig.listener.Servers()[0]->address, "127.0.0.1");

    rig.Announce(PartyRecord(99));
    ASSERT_EQ(rig.events.size(), 3u);
    EXPECT_EQ(rig.events[2].event, kServerAdded);
    ASSERT_EQ(rig.listener.Servers().size(), 2u);
    EXPECT_EQ(rig.listener.Servers()[1]->serverID[0], 99) << "kept in the order first heard";
}

// A server goes when its age at a pass exceeds 4500. Heard at 1500 it is exactly 4500 old at 6000
// and stays until 11000; heard at 1499 it is 4501 old at 6000 and goes; heard at 5999 it is 1 old
// at 6000 and 5001 at 11000.
TEST(LanListener, ASilentServerGoesAtTheFirstAgeingPassPast4500Ms)
{
    // A listener made at 1000 ages its list at 6000, 11000, ...
    const struct {
        uint32_t heardAt;
        uint32_t removedAt;
    } cases[] = {{1500, 11000}, {1499, 6000}, {5999, 11000}};
    for (const auto& c : cases) {
        LanRig rig;
        // One less than wanted, because Announce advances the clock before it sends.
        rig.now = c.heardAt - 1;
        rig.Announce(PartyRecord(7));
        // From 1500 the steps land on 6000 itself, so surviving that pass is tested. From 5999
        // they skip to 6249, and removal is still due at 11000: a late pass must not shift the
        // schedule.
        for (rig.now = c.heardAt; rig.now < c.removedAt; rig.now += 250)
            rig.listener.Update();
        EXPECT_EQ(rig.listener.Servers().size(), 1u) << "heard at " << c.heardAt;
        rig.now = c.removedAt;
        rig.listener.Update();
        EXPECT_TRUE(rig.listener.Servers().empty()) << "heard at " << c.heardAt;
        ASSERT_EQ(rig.events.size(), 2u) << "heard at " << c.heardAt;
        EXPECT_EQ(rig.events[1].event, kServerRemoved);
        EXPECT_EQ(rig.events[1].record.server_name, "LAN party");
    }
}

TEST(LanListener, DropsBadDatagramsAndKeepsListening)
{
    LanRig rig;
    std::string forged = writeServerBroadcast(PartyRecord(1));
    // The replacement has the same length, so the text stays well-formed and only the hash no
    // longer fits.
    forged.replace(forged.find("LAN party"), 9, "LAN PARTY");
    rig.SendRaw(forged + std::string(1, '\0'));
    rig.SendRaw("no xml here");
    rig.SendRaw(std::string(2048, '<'));
    rig.SendRaw(std::string(1, '\0'));
    // Datagrams arrive in order: once this one is listed, the others were read and dropped.
    rig.Announce(PartyRecord(2));
    ASSERT_EQ(rig.listener.Servers().size(), 1u);
    EXPECT_EQ(rig.listener.Servers()[0]->serverID[0], 2);
    // A single event shows that the dropped datagrams reported nothing either, besides leaving the
    // list alone.
    EXPECT_EQ(rig.events.size(), 1u);
}

} // namespace
