// The avatar upload against a local web site: only a validated account sends anything; the
// form's four parts in order; the answer's status decides the message; a silent site fails
// once the transfer's limit passes.
#include "FrontEndFixture.h"

#include "../support/LocalHttpServer.h"
#include "../support/LogCapture.h"

#include "frontend/avatar/AvatarSave.h"
#include "frontend/avatar/AvatarUpload.h"
#include "net/WebStats.h"
#include "net/flimbs.pb.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The request carries this path as it stands, while the fixture turns it into a host path with
// GetUserPath to write and remove the file.
constexpr const char* kSnapshot = "User\\Avatars\\avatar-02.jpg";
constexpr const char* kDigest = "5f933566e6a228758725650790720349"; // the stored password digest

// Every test gets its own server, picture and save counter, because GoogleTest builds a new
// fixture object for each one. A test usually calls Validate first, then changes one field of what
// Request returns and reads the server's record of what arrived.
class AvatarUpload : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        // The explicit lengths keep each literal at its exact byte count, and the picture comes to
        // 4 + 5000 + 6 + 2 = 5012 bytes. The zero bytes in the middle matter: a sender that
        // treated the file as a C string would stop after byte 4 and fail the comparison of the
        // upload part.
        jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5000, '\0') + "avatar" + std::string("\xFF\xD9", 2);
        const fs::path host = GetUserPath(kSnapshot);
        fs::create_directories(host.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can read the file. Binary mode keeps the bytes on disk equal to jpeg.
        std::ofstream(host, std::ios::binary) << jpeg;
    }
    void TearDown() override
    {
        // With an error code, remove does not throw when the file cannot be deleted, so the base
        // TearDown below still runs.
        std::error_code ignored;
        fs::remove(GetUserPath(kSnapshot), ignored);
        FrontEndFixture::TearDown();
    }
    // Feeds the answer straight into the web statistics, without a request to the server. The
    // account key is the name and the digest joined by a newline, so both must match later.
    static void Validate(const std::string& user, const std::string& digest)
    {
        pb::Player valid;
        valid.set_won(1);
        GlobalWebStats().HandleValidateAnswer(user + "\n" + digest, valid.SerializeAsString());
    }
    // Builds a request that would succeed once "pilot" is validated. It is returned by value, so a
    // test can spoil one field without touching the next request.
    AvatarUploadRequest Request(const std::string& user) const
    {
        AvatarUploadRequest request;
        request.siteUrl = server.Url("");
        request.userName = user;
        request.passwordDigest = kDigest;
        request.snapshotPath = kSnapshot;
        // The callback captures the fixture and counts its calls, which lets a test tell whether
        // the save step was reached.
        request.saveAvatar = [this](std::string&) {
            ++saves;
            return true;
        };
        return request;
    }

    LocalHttpServer server;
    std::string jpeg;
    // Mutable because the callback made in the const Request increments it through a pointer to a
    // const fixture.
    mutable int saves = 0;
};

TEST(AvatarUploadPaths, SnapshotAndDigest)
{
    EXPECT_EQ(AvatarSnapshotPath("User\\AvatarsData\\avatar-02.flevel"), "User\\Avatars\\avatar-02.jpg");
    // Just the last extension is replaced: "my.flevel.flevel" keeps its first ".flevel" as part of
    // the name.
    EXPECT_EQ(AvatarSnapshotPath("User\\AvatarsData\\my.flevel.flevel"), "User\\Avatars\\my.flevel.jpg");
    // The salted digest depends on the user name only.
    EXPECT_EQ(AvatarUploadDigest("pilot"), "45970587d44dca73e9c73b02a34eda85");
}

TEST_F(AvatarUpload, AnUnvalidatedAccountSavesAndSendsNothing)
{
    // The server is ready to answer 200, so an upload sent by mistake would succeed and show up
    // both in the title and in the request list.
    server.SetReply("/package/upload3", HttpAnswer(200));
    Validate("pilot", kDigest);
    for (const char* user : {"", "stranger"}) {
        LogCapture log;
        const AvatarUploadStatus status = UploadAvatar(Request(user));
        EXPECT_EQ(status.title, "Error") << user;
        EXPECT_EQ(status.text, "You must first enter a valid username and password in the options menu.");
        EXPECT_TRUE(log.Contains("Error: You must first enter a valid username")) << log.Copy();
    }
    // The right user with another password is not the validated account either.
    AvatarUploadRequest request = Request("pilot");
    request.passwordDigest = "00000000000000000000000000000000";
    EXPECT_EQ(UploadAvatar(request).title, "Error");
    // The account check comes before the save: after three refused uploads the callback has not
    // run once.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AvatarUpload, AValidatedAccountPostsTheFourPartsInOrder)
{
    Validate("pilot", kDigest);
    server.SetReply("/package/upload3", HttpAnswer(200, "<html>thanks</html>"));
    const AvatarUploadStatus status = UploadAvatar(Request("pilot"));
    EXPECT_EQ(status.title, "Success");
    EXPECT_EQ(status.text, "Avatar uploaded!");
    EXPECT_EQ(saves, 1) << "the avatar is saved before it is sent";

    // The records are held in a local vector because parts below refers into it.
    const std::vector<HttpRequestRecord> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/package/upload3");
    const std::vector<HttpFormPart>& parts = requests[0].formParts;
    ASSERT_EQ(parts.size(), 4u);
    // Compared by index, so a swapped pair of parts fails as well as a wrong value. The "extra"
    // value is the digest that the paths test expects for "pilot", and jpeg is compared over its
    // full length, zero bytes included.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"username", "pilot"}, {"password", kDigest}, {"extra", "45970587d44dca73e9c73b02a34eda85"}, {"upload", jpeg}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].first) << i;
        EXPECT_EQ(parts[i].contents, expected[i].second) << parts[i].name;
    }
    EXPECT_TRUE(parts[0].fileName.empty());
    EXPECT_EQ(parts[3].fileName, "avatar-02.jpg") << "the snapshot goes as a file part";
}

TEST_F(AvatarUpload, FailuresAreReportedAsFailed)
{
    Validate("pilot", kDigest);
    struct Case {
        const char* name;
        HttpReplyPlan plan;
        const char* logged;
    };
    // The second case shows that the status at the end of the redirect counts, not the 302. The
    // last one answers 200 with 1,048,576 + 10 bytes, so a good status is not enough when the body
    // passes the limit.
    for (const Case& c : {Case{"500", HttpAnswer(500, "oops"), "Avatar upload refused: HTTP status 500"},
                          Case{"redirect to 500", HttpAnswer(302).RedirectedTo("/broken"), "HTTP status 500"},
                          Case{"silent", HttpHang(), "Curl Error: "},
                          Case{"over 1 MiB", HttpAnswer(200, "a").PaddedTo((size_t(1) << 20) + 10), "Curl Error: "}}) {
        server.SetReply("/package/upload3", c.plan);
        server.SetReply("/broken", HttpAnswer(500));
        AvatarUploadRequest request = Request("pilot");
        // Keeps the silent case down to about a second.
        request.timeoutSeconds = 1;
        // Made anew in each round: the first two cases both look for "HTTP status 500", so a
        // shared capture could let the second pass on the first one's line.
        LogCapture log;
        const AvatarUploadStatus status = UploadAvatar(request);
        EXPECT_EQ(status.title, "Failed") << c.name;
        EXPECT_EQ(status.text, "Error uploading avatar.") << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << log.Copy();
    }
    // A redirect is followed to a good answer.
    server.SetReply("/package/upload3", HttpAnswer(302).RedirectedTo("/done"));
    server.SetReply("/done", HttpAnswer(200));
    EXPECT_EQ(UploadAvatar(Request("pilot")).title, "Success");
    // Proves that the success came from the redirect's target.
    EXPECT_EQ(server.CountTo("/done"), 1);
}

TEST_F(AvatarUpload, NothingIsSentWithoutASnapshotASiteOrASave)
{
    Validate("pilot", kDigest);
    server.SetReply("/package/upload3", HttpAnswer(200));

    AvatarUploadRequest request = Request("pilot");
    // An empty title means there is no message to show, unlike the "Error" and "Failed" answers
    // below.
    request.saveAvatar = [](std::string&) { return false; };
    EXPECT_TRUE(UploadAvatar(request).title.empty()) << "a failed save stops the upload quietly";

    // Starting again from Request drops the failing callback, so the missing snapshot is the one
    // thing wrong here.
    request = Request("pilot");
    request.snapshotPath = "User\\Avatars\\avatar-09.jpg";
    AvatarUploadStatus status = UploadAvatar(request);
    EXPECT_EQ(status.title, "Error");
    EXPECT_EQ(status.text, "You must first create the avatar.");

    request = Request("pilot");
    request.siteUrl.clear();
    LogCapture log;
    EXPECT_EQ(UploadAvatar(request).title, "Failed");
    EXPECT_TRUE(log.Contains("Avatar upload: no site address")) << log.Copy();
    // Checked once at the end, this covers all three attempts.
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
