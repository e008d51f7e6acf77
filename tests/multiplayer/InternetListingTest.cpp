// The internet server listing process against a local HTTP server.
#include "multiplayer/ServerListenerProcesses.h"
#include "net/BackgroundWorkers.h"
#include "net/flimbsworld.pb.h"
#include "../support/LocalHttpServer.h"
#include "../support/LogCapture.h"
#include "../support/NetWait.h"
#include "../support/StatsBaseScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Drives InternetServerListenerProcess through a settable clock and a scripted HTTP reply, then
// checks both ends: the form data the server received and the records the callback got. A request
// starts when the process is constructed, so a test sets its reply first. Its answer reaches the
// callback only through a later Update, and the fixture collects the calls in one vector. Later
// requests depend on the clock and on the stamp of the previous answer.
constexpr const char* kListingPath = "/server.py/get_listing";

// One callback call, with the record held by value so it can be checked after the call has
// returned.
struct Reported {
    ServerRecord record;
    int event;
    bool last;
};

void CollectListed(const ServerRecord& record, int event, void* context, bool last)
{
    static_cast<std::vector<Reported>*>(context)->push_back({record, event, last});
}

// Builds a serialized listing. A stamp of 0 leaves the field unset rather than sending zero, and
// the default destroyedIndex of -1 matches no server.
std::string ListingAnswer(uint32_t stamp, int servers, int destroyedIndex = -1)
{
    flimbsworld::ServerListing listing;
    if (stamp)
        listing.set_stamp(stamp);
    for (int i = 0; i < servers; ++i) {
        flimbsworld::ServerInfo* info = listing.add_server();
        info->set_server_name("Server " + std::to_string(i));
        info->set_game_mode(2);
        info->set_level_title("Title");
        info->set_level_guid("m_level.flevel");
        info->set_players(3);
        info->set_max_players(8);
        // State 5 is what the first test expects to come back as kServerRemoved; state 1 comes
        // back as kServerChanged.
        info->set_server_state(i == destroyedIndex ? 5 : 1);
        info->set_host_client_id(40 + i);
        info->set_host_text("10.1.2." + std::to_string(i));
        info->set_server_port(9877);
        info->set_server_id(0x04030201u + uint32_t(i));
        info->set_position_x(51.5);
        info->set_position_y(-0.1);
        info->set_game_version(124);
    }
    return listing.SerializeAsString();
}

// Failed expectations do not stop the test here: without a readable "data" field the caller gets a
// query with its fields unset.
flimbsworld::ServerInfo QueryOf(const HttpRequestRecord& request)
{
    flimbsworld::ServerInfo query;
    EXPECT_EQ(request.formFields.size(), 1u);
    const auto data = request.formFields.find("data");
    EXPECT_NE(data, request.formFields.end());
    if (data != request.formFields.end()) {
        EXPECT_TRUE(query.ParseFromString(data->second));
    }
    return query;
}

class InternetListing : public ::testing::Test {
protected:
    InternetListing() : stats(http.Url("/")) {}
    // Abandoned requests run on; none may outlive the test's web server.
    ~InternetListing() override { JoinBackgroundWorkers(); }

    // The clock lambda reads the fixture's now on each call, so a test moves time by changing the
    // member. The process also points into reported, so it must not outlive the fixture.
    std::unique_ptr<InternetServerListenerProcess> MakeProcess()
    {
        auto process = std::make_unique<InternetServerListenerProcess>([this] { return now; });
        process->callback = &CollectListed;
        process->callbackContext = &reported;
        return process;
    }
    // Updates until the running request's answer was taken in.
    void PumpAnswer(InternetServerListenerProcess& process)
    {
        // The wait itself pumps nothing: the request finishes on its own, and the single Update
        // below delivers the answer.
        ASSERT_TRUE(PumpUntil([&] { return !process.RequestRunning(); }, [] {}));
        process.Update();
    }

    // Declared before stats, whose initializer needs this server's URL.
    LocalHttpServer http;
    StatsBaseScope stats;
    uint32_t now = 1000;
    std::vector<Reported> reported;
};

TEST_F(InternetListing, AFullRequestAtCreationThenOneEveryPeriodCarryingTheStamp)
{
    http.SetReply(kListingPath, HttpAnswer(200, ListingAnswer(7, 3, 1)).Held());
    auto process = MakeProcess();
    ASSERT_TRUE(http.WaitForRequests(kListingPath, 1));
    const flimbsworld::ServerInfo first = QueryOf(http.RequestsTo(kListingPath)[0]);
    EXPECT_EQ(first.game_version(), 124u);
    EXPECT_EQ(first.game_variant(), 2u);
    EXPECT_FALSE(first.has_listing_stamp());

    // While the answer is held, periods start nothing new.
    for (int i = 0; i < 3; ++i) {
        // Three full periods pass, taking the clock from 1000 to 16000.
        now += 5000;
        process->Update();
    }
    EXPECT_TRUE(process->RequestRunning());
    EXPECT_EQ(http.CountTo(kListingPath), 1);
    EXPECT_TRUE(reported.empty());

    http.ReleaseHeld();
    PumpAnswer(*process);
    ASSERT_EQ(reported.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reported[i].last, i == 2) << i;
    EXPECT_EQ(reported[0].event, kServerChanged);
    EXPECT_EQ(reported[1].event, kServerRemoved);
    const ServerRecord& record = reported[2].record;
    EXPECT_EQ(record.server_name, "Server 2");
    EXPECT_EQ(record.ss_client_id, 42);
    EXPECT_EQ(record.address, "10.1.2.2");
    // Server 2 has the id 0x04030201 + 2 = 0x04030203, stored lowest byte first as 3, 2, 3, 4.
    EXPECT_EQ(record.serverID, (UuidBytes{3, 2, 3, 4}));
    EXPECT_EQ(record.latitude, 51.5);
    EXPECT_EQ(record.longitude, -0.1);
    EXPECT_EQ(record.gameMode, 2);
    EXPECT_EQ(record.players, 3);
    EXPECT_EQ(record.max_players, 8);
    process->Update();
    EXPECT_EQ(reported.size(), 3u) << "an answer is reported once";

    // The next period asks for the changes since stamp 7; an answer without a stamp makes
    // the one after that ask without one.
    http.SetReply(kListingPath, HttpAnswer(200, ListingAnswer(0, 0)));
    // The clock stands at 16000, so 20999 is one short of the period and 21000 completes it.
    // Periods that passed during the held request are not made up for.
    now += 4999;
    process->Update();
    EXPECT_EQ(http.CountTo(kListingPath), 1);
    now += 1;
    process->Update();
    ASSERT_TRUE(http.WaitForRequests(kListingPath, 2));
    EXPECT_EQ(QueryOf(http.RequestsTo(kListingPath)[1]).listing_stamp(), 7u);
    PumpAnswer(*process);
    now += 5000;
    process->Update();
    ASSERT_TRUE(http.WaitForRequests(kListingPath, 3));
    EXPECT_FALSE(QueryOf(http.RequestsTo(kListingPath)[2]).has_listing_stamp());
    PumpAnswer(*process);
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(InternetListing, ErrorPagesAndForeignAnswersListNothing)
{
    // The first and third bodies start from valid listings, so only the status 500 or the size,
    // 1,048,577 bytes, can be why nothing is listed.
    const HttpReplyPlan answers[] = {HttpAnswer(500, ListingAnswer(3, 2)), HttpAnswer(200, "<html>oops</html>"),
                                     HttpAnswer(200, ListingAnswer(3, 1)).PaddedTo((size_t(1) << 20) + 1)};
    for (const HttpReplyPlan& answer : answers) {
        http.SetReply(kListingPath, answer);
        // A new process for each answer sends its request at once, without moving the clock.
        auto process = MakeProcess();
        PumpAnswer(*process);
        EXPECT_TRUE(reported.empty()) << answer.body;
    }
}

TEST_F(InternetListing, DestructionDuringAStallReturnsAtOnceAndDeliversNothing)
{
    http.SetReply(kListingPath, HttpHang());
    auto process = MakeProcess();
    ASSERT_TRUE(http.WaitForRequests(kListingPath, 1));
    const auto start = std::chrono::steady_clock::now();
    // The reply never comes, so a destructor that waited for the request would overrun the
    // one-second limit.
    process.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    http.Stop();
    EXPECT_TRUE(reported.empty());
}

TEST(InternetListingUnset, AnEmptyServiceAddressLogsOnceAndAsksNothing)
{
    StatsBaseScope unset("");
    LogCapture log;
    uint32_t now = 0;
    InternetServerListenerProcess process([&] { return now; });
    // Creation and a full period each give the process an occasion to log, yet one line is
    // expected.
    now += 5000;
    process.Update();
    EXPECT_FALSE(process.RequestRunning());
    const std::string text = log.Text();
    const std::string line = "No statistics service set";
    // Must stop the test on failure: npos + 1 wraps to 0, and the search below would then start
    // from the beginning.
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
}

} // namespace
