// The instant-match window against a local listing server and the LAN on loopback, with
// sessions the test makes.
#include "gui/FlimbsMessageBox.h"
#include "gui/MessageBox.h"
#include "gui/Throbber.h"
#include "gui/WindowList.h"
#include "multiplayer/InstantMatch.h"
#include "multiplayer/MultiplayerSessions.h"
#include "net/BackgroundWorkers.h"
#include "net/LanServerListener.h"
#include "net/flimbsworld.pb.h"
#include "platform/net/Socket.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "../support/LanTestGroup.h"
#include "../support/LocalHttpServer.h"
#include "../support/NetWait.h"
#include "../support/StatsBaseScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path on which the local server answers the window's listing request.
constexpr const char* kInstantPath = "/server.py/get_listing";

// Builds the reply body as a serialised listing. Host client id and server id are the same number,
// so a join recorded as "listed 7" can be traced to its entry whichever of the two was used.
std::string ListingOf(const std::vector<uint32_t>& hostIds)
{
    flimbsworld::ServerListing listing;
    for (uint32_t id : hostIds) {
        flimbsworld::ServerInfo* info = listing.add_server();
        info->set_server_name("listed " + std::to_string(id));
        info->set_host_client_id(id);
        info->set_server_id(id);
    }
    return listing.SerializeAsString();
}

// A session without behaviour of its own; the test decides when it fails, through FailJoin.
class FakeInstantJoin : public FlimbsGameClientBase {};

// The window runs on a clock the test moves by hand, while the listing request and the LAN use
// real sockets on this machine. Joins go through the session factory, whose two hooks are
// replaced: they write the attempt to `joins` and hand out a fake session, kept in `last`.
class InstantMatch : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the server already has its address when
    // `stats` points the requests at it. The factory is copied before the body replaces its hooks.
    InstantMatch() : stats(http.Url("/")), savedFactory(SessionFactory())
    {
        SessionFactory().joinDirect = [this](const std::string& address, int port) {
            joins.push_back("direct " + address + ":" + std::to_string(port));
            return last = new FakeInstantJoin;
        };
        SessionFactory().joinListed = [this](int id) {
            joins.push_back("listed " + std::to_string(id));
            return last = new FakeInstantJoin;
        };
    }
    // The order matters: the window goes first because its clock reads `now` from this object,
    // then the server stops, and the workers are joined before the members go. The hooks also hold
    // `this`, so the old factory has to be back before the fixture is gone.
    ~InstantMatch() override
    {
        CloseAllWindows(); // deletes the window
        http.Stop();
        JoinBackgroundWorkers();
        SessionFactory() = savedFactory;
    }

    InstantMatchWindow& Open(int32_t ssClientId)
    {
        window = new InstantMatchWindow(ssClientId, [this] { return now; });
        OpenWindow(window, true);
        return *window;
    }
    // Frames until the listing's answer has been taken.
    bool AwaitAnswer()
    {
        // Updates the window without moving `now`, so waiting for the real network does not use up
        // any of the time that the window measures.
        return PumpUntil([this] { return window->State() != InstantMatchWindow::kFetching; },
                         [this] { window->Update(); });
    }
    void Frame(uint32_t ms)
    {
        // Time moves before the update, so the window sees the new time in this very frame.
        now += ms;
        window->Update();
    }
    // The session under way fails with the text.
    void FailJoin(const std::string& text)
    {
        // A failed ASSERT leaves this helper alone, not the calling test, but it keeps the null
        // pointer from being used.
        ASSERT_NE(last, nullptr);
        // The text is only signalled here; the session acts on it in its next Update. The pointer
        // is dropped afterwards because the session may be gone by then.
        last->Client()->SignalStatusText(text);
        last->Update();
        last = nullptr;
    }

    LanTestGroup lan;
    LocalHttpServer http;
    StatsBaseScope stats;
    MultiplayerSessionFactory savedFactory;
    InstantMatchWindow* window = nullptr; // owned by the window list
    std::vector<std::string> joins;
    FakeInstantJoin* last = nullptr;
    uint32_t now = 1000;
};

TEST_F(InstantMatch, AListingIdAsksForThatServerAndTriesEachEntryThenGivesUp)
{
    http.SetReply(kInstantPath, HttpAnswer(200, ListingOf({7, 8})));
    // A listing id restricts the search to that server: the request carries the id and no LAN
    // listener is started.
    InstantMatchWindow& match = Open(5);
    EXPECT_EQ(match.LanListener(), nullptr) << "no LAN for one server";
    EXPECT_EQ(match.StatusText(), "Finding Servers");
    ASSERT_TRUE(AwaitAnswer());
    const auto requests = http.RequestsTo(kInstantPath);
    ASSERT_EQ(requests.size(), 1u);
    const std::map<std::string, std::string> expected{{"instant", "1"}, {"ss_client_id", "5"}};
    EXPECT_EQ(requests[0].formFields, expected);

    // The answer only fills the list. The first join is made in the following frame, and after a
    // failure the next entry also waits for a frame.
    Frame(16);
    ASSERT_EQ(joins, std::vector<std::string>{"listed 7"});
    EXPECT_EQ(match.State(), InstantMatchWindow::kConnecting);
    FailJoin("Server is full");
    EXPECT_EQ(match.State(), InstantMatchWindow::kChooseNext);
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
    Frame(16);
    EXPECT_EQ(joins.back(), "listed 8");
    FailJoin("Connection lost");
    // Both entries have failed, so this frame finds nothing left to try: no third join, the text
    // appears and the spinner stops.
    Frame(16);
    EXPECT_EQ(joins.size(), 2u);
    EXPECT_TRUE(match.ShowsNoServers());
    EXPECT_EQ(match.StatusText(), "No servers are available.  Try hosting your own server");
    EXPECT_FALSE(match.Spinner()->Running());
}

TEST_F(InstantMatch, ALanServerHeardBeforeTheAnswerIsTriedFirstAndOnce)
{
    // The server holds its answer back, which leaves time for the LAN server to be heard first.
    http.SetReply(kInstantPath, HttpAnswer(200, ListingOf({11})).Held());
    InstantMatchWindow& match = Open(-1);
    ASSERT_NE(match.LanListener(), nullptr);
    ASSERT_TRUE(http.WaitForRequests(kInstantPath, 1));

    ServerRecord lanHost;
    lanHost.serverID[0] = 3;
    lanHost.server_name = "lan";
    lanHost.server_port = 4567;
    // The broadcast is sent with a closing zero byte, so the size passed to SendTo counts it.
    const std::string text = writeServerBroadcast(lanHost) + std::string(1, '\0');
    platform::net::UdpSocket sender;
    ASSERT_TRUE(sender.Open());
    ASSERT_EQ(sender.SendTo(text.data(), int(text.size()), lan.Destination()), int(text.size()));
    ASSERT_TRUE(PumpUntil([&] { return !match.LanListener()->Servers().empty(); }, [&] { Frame(1); }));
    EXPECT_TRUE(joins.empty()) << "nothing is tried before the listing's answer";

    http.ReleaseHeld();
    ASSERT_TRUE(AwaitAnswer());
    const auto requests = http.RequestsTo(kInstantPath);
    ASSERT_EQ(requests.size(), 1u);
    // With -1 there is no particular server to ask for, so the game version is sent in place of
    // the id.
    const std::map<std::string, std::string> expected{{"instant", "1"}, {"game_version", "124"}};
    EXPECT_EQ(requests[0].formFields, expected);
    Frame(16);
    // The LAN server comes before the listed one. The test sets the port in the record but no
    // address.
    ASSERT_EQ(joins, std::vector<std::string>{"direct 127.0.0.1:4567"});
    FailJoin("Connection refused");
    Frame(16);
    EXPECT_EQ(joins.back(), "listed 11") << "the LAN is tried once";
    EXPECT_EQ(joins.size(), 2u);
}

TEST_F(InstantMatch, NoServersShowsItsTextOneAndAHalfSecondsAfterAnEmptyAnswer)
{
    // An error page counts as an empty listing.
    http.SetReply(kInstantPath, HttpAnswer(500, "<html>down</html>"));
    InstantMatchWindow& match = Open(-1);
    ASSERT_TRUE(AwaitAnswer());
    // A frame without elapsed time lets the window see the empty answer and start its wait. From
    // there 1499 ms is still too early; one more millisecond makes 1500, and the text is checked
    // after the next frame.
    Frame(0);
    Frame(1499);
    EXPECT_FALSE(match.ShowsNoServers()) << "the LAN still has its chance";
    Frame(1);
    Frame(16);
    EXPECT_TRUE(match.ShowsNoServers());
    EXPECT_TRUE(joins.empty());
}

TEST_F(InstantMatch, DestroyingTheWindowDuringAStalledRequestReturnsAtOnce)
{
    http.SetReply(kInstantPath, HttpHang());
    Open(-1);
    // The request must have arrived, otherwise the window would be closed before there is a
    // transfer to abandon.
    ASSERT_TRUE(http.WaitForRequests(kInstantPath, 1));
    const auto start = std::chrono::steady_clock::now();
    CloseAllWindows();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    JoinBackgroundWorkers(); // the abandoned transfer ends by itself
    // Measured from the same start as the check above, so closing the window and the end of the
    // abandoned transfer share the five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(InstantMatch, AFailureAfterTheWindowWentOpensTheMultiplayerMenuWithTheMessage)
{
    // No window is opened in this test, which is the state after the player has left it. The menu
    // and the message must then come from this call alone.
    OnInstantMatchConnectError("Server is full");
    EXPECT_NE(FindOpenWindow("multiplayer_menu"), nullptr);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(OpenWindows().empty());
    auto* box = dynamic_cast<FlimbsMessageBox*>(OpenWindows().front());
    ASSERT_NE(box, nullptr) << "the box in front";
    EXPECT_EQ(box->Text(), "Server is full");
}

} // namespace
