// The LAN announcement sockets on the loopback interface: the test settings' group joined
// and sent to on 127.0.0.1 only, ephemeral ports, never the game's own group.
#include "../support/NetSettingsScope.h"
#include "../support/NetWait.h"

#include "app/GameException.h"
#include "net/LanMulticast.h"
#include "net/NetSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Opens the announcement sender and receiver on loopback and checks the default destination,
// delivery to two receivers sharing a port, and the size limit. The tests that receive make a
// NetSettingsScope first, open a receiver on port 0 so the system chooses the port, and then aim
// the sender at that port. TestReceiver returns null where the machine refuses the group, and
// those tests then skip.
constexpr const char* kTestGroup = NetSettingsScope::kTestLanGroup;

// A receiver on the test group, or none when the machine refuses to join it.
std::unique_ptr<LanMulticastReceiver> TestReceiver(int port)
{
    try {
        return std::make_unique<LanMulticastReceiver>(kTestGroup, port);
    } catch (const GameException& error) {
        // Only a refused join counts as a reason to skip; any other GameException is rethrown and
        // fails the test.
        if (error.Message() == "Failed to join multicast group")
            return nullptr;
        throw;
    }
}

TEST(LanMulticastTest, DefaultsAreTheGamesGroupAndPort)
{
    // No settings scope here: the defaults themselves are under test. The sender is only built,
    // and nothing is sent to that group.
    const LanMulticastSender sender;
    EXPECT_EQ(platform::net::Ipv4Text(sender.Destination().address), "225.243.152.198");
    EXPECT_EQ(sender.Destination().port, 53997);
    EXPECT_TRUE(sender.enabled);
    EXPECT_EQ(sender.intervalMs, 1000u);
    EXPECT_EQ(sender.elapsedMs, 0u);
}

TEST(LanMulticastTest, TwoReceiversShareThePortAndDatagramsCarryTheirSender)
{
    NetSettingsScope settings;
    auto first = TestReceiver(0);
    if (!first)
        GTEST_SKIP() << "joining a multicast group is refused here";
    auto second = TestReceiver(first->Port());
    // The first join succeeded, so null here is a failure to share the port and not a reason to
    // skip.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Port(), first->Port());

    // Sent to the group on the loopback interface: both members hear it.
    LanMulticastSender sender(kTestGroup, first->Port());
    const std::string record = "<flimbs-lan-broadcast hash=\"1\"/>";
    // The extra byte is the string's terminating zero, which lets the receiving side read its
    // buffer as a C string.
    ASSERT_EQ(sender.Send(record.c_str(), int(record.size()) + 1), int(record.size()) + 1);
    for (LanMulticastReceiver* receiver : {first.get(), second.get()}) {
        char buffer[LanMulticastReceiver::kMaxDatagram];
        std::string address;
        int port = 0;
        int got = -1;
        ASSERT_TRUE(PumpUntil([&] { return got >= 0; }, [&] { got = receiver->Receive(buffer, &address, &port); }));
        EXPECT_EQ(got, int(record.size()) + 1);
        EXPECT_EQ(std::string(buffer), record);
        EXPECT_EQ(address, "127.0.0.1");
        EXPECT_GT(port, 0);
        EXPECT_EQ(receiver->Receive(buffer), -1); // nothing else waits
    }
}

TEST(LanMulticastTest, ADatagramOverTheLimitIsAnError)
{
    NetSettingsScope settings;
    auto receiver = TestReceiver(0);
    if (!receiver)
        GTEST_SKIP() << "joining a multicast group is refused here";
    LanMulticastSender sender("127.0.0.1", receiver->Port());
    const std::string big(LanMulticastReceiver::kMaxDatagram + 1, 'x');
    const std::string exact(LanMulticastReceiver::kMaxDatagram, 'y');
    // The oversized datagram goes first, so the good result after it also shows that the error
    // leaves the receiver working.
    ASSERT_GT(sender.Send(big.data(), int(big.size())), 0);
    ASSERT_GT(sender.Send(exact.data(), int(exact.size())), 0);
    char buffer[LanMulticastReceiver::kMaxDatagram];
    std::vector<int> results;
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 2; }, [&] {
        const int got = receiver->Receive(buffer);
        // An empty poll is negative too; recording it would let it pass for the expected error.
        if (got != platform::net::kWouldBlock)
            results.push_back(got);
    }));
    EXPECT_LT(results[0], 0);
    EXPECT_EQ(results[1], LanMulticastReceiver::kMaxDatagram);
}

} // namespace
