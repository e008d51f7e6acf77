// The package upload against a local web site: the four form parts, the progress up to the
// file's size, the confirmation address opened on success, and the failures (an error
// status, a silent site, an answer that is not a token, a stop while the site is silent).
#include "net/PackageUpload.h"

#include "platform/desktop/OpenUrl.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Drives UploadPackage against a local server whose reply each test chooses, then checks the
// returned result, the shared status counter, the form the server recorded and the addresses
// passed to the opener. The fixture writes a 300,000-byte package and replaces the opener with a
// recorder, so no browser starts unless a test removes it. In these tests status begins at 0, can
// climb to the file's size during the transfer and reads -1 once the call has returned, on success
// and failure alike. Tests that must act during the call run it on a second thread.
constexpr const char* kDigest = "0123456789abcdef0123456789abcdef"; // the stored password digest

class PackageUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetOpenUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The process id in the name keeps test processes running side by side from sharing a
        // file.
        file = (fs::temp_directory_path() / ("upload-" + std::to_string(::getpid()) + ".fpak")).string();
        // The temporary stream closes at the end of this statement, so all 300,000 bytes are
        // written before a test uploads them.
        std::ofstream(file, std::ios::binary) << std::string(300000, 'p');
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it must be gone before the fixture is destroyed.
        platform::SetOpenUrlHandler({});
        fs::remove(file);
    }
    PackageUploadRequest Request() const
    {
        PackageUploadRequest request;
        request.siteUrl = server.Url("");
        request.userName = "Bob";
        request.passwordDigest = kDigest;
        request.packageHostPath = file;
        return request;
    }

    LocalHttpServer server;
    std::string file;
    std::vector<std::string> opened;
};

TEST_F(PackageUpload, SendsTheFormAndOpensTheConfirmationAddress)
{
    // The newline after the token must not reach the confirmation address, which is compared in
    // full below.
    server.SetReply("/package/upload2", HttpAnswer(200, "tok-EN_42\n"));
    std::atomic<int> status{0};
    LogCapture log;
    const PackageUploadResult result = UploadPackage(Request(), status, nullptr);
    ASSERT_TRUE(result.uploaded);
    EXPECT_EQ(status.load(), -1);
    const std::vector<HttpRequestRecord> posts = server.RequestsTo("/package/upload2");
    ASSERT_EQ(posts.size(), 1u);
    // The request says "Bob"; the form carries the name in lower case.
    EXPECT_EQ(posts[0].formFields.at("username"), "bob");
    EXPECT_EQ(posts[0].formFields.at("password"), kDigest);
    EXPECT_EQ(posts[0].formFields.at("extra"), "c7df68db792821b3b719edf73e3e758c");
    EXPECT_EQ(posts[0].formFields.at("upload").size(), 300000u);
    // The path is built from the token, a digest that is not among the checked form fields, the
    // password digest and the same value as the "extra" field, in that order.
    const std::string expected = server.Url("") + "/package/confirm/tok-EN_42/9f18544e0a9b0863ff3aca0eacd8786e/" +
                                 kDigest + "/c7df68db792821b3b719edf73e3e758c";
    EXPECT_EQ(opened, std::vector<std::string>{expected});
    EXPECT_EQ(log.Text().find(kDigest), std::string::npos) << "the digest stays out of the log";
    EXPECT_EQ(log.Text().find("confirm"), std::string::npos) << "the address stays out of the log";
}

// No browser can be started: the failure is logged with the site only, never with the
// confirmation address, whose path carries the account's digests.
TEST_F(PackageUpload, AConfirmationThatCannotBeOpenedKeepsTheDigestOutOfTheLog)
{
    // Without the recorder the real opener runs, and a PATH holding just an empty directory keeps
    // it from finding xdg-open.
    platform::SetOpenUrlHandler({});
    const fs::path empty = fs::temp_directory_path() / ("no-browser-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", empty.c_str(), 1);
    server.SetReply("/package/upload2", HttpAnswer(200, "tok-EN_42\n"));
    PackageUploadRequest request = Request();
    request.siteUrl = "http://bob:" + std::string(kDigest) + "@" + server.Url("").substr(7);
    std::atomic<int> status{0};
    LogCapture log;
    const PackageUploadResult result = UploadPackage(request, status, nullptr);
    // PATH is restored before the first ASSERT, which would leave the test at once on failure.
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(empty);

    ASSERT_TRUE(result.uploaded);
    const std::string text = log.Copy();
    EXPECT_NE(text.find("Couldn't start xdg-open for " + server.Url("") + "/...\n"), std::string::npos) << text;
    EXPECT_NE(text.find("the confirmation page could not be opened"), std::string::npos) << text;
    for (const char* secret : {kDigest, "9f18544e0a9b0863ff3aca0eacd8786e", "c7df68db792821b3b719edf73e3e758c",
                               "tok-EN_42", "bob:"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

// The site holds its answer until the bar has been seen full: the progress is read while the
// upload runs, however the threads are scheduled.
TEST_F(PackageUpload, ProgressReachesTheFileSize)
{
    server.SetReply("/package/upload2", HttpAnswer(200, "token").Held());
    std::atomic<int> status{0};
    PackageUploadResult result;
    std::thread upload([&] { result = UploadPackage(Request(), status, nullptr); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a stalled upload into a failed check instead of an endless loop.
    while (status.load() < 300000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read before the answer is released, since the end of the upload overwrites the count with
    // -1.
    const int highest = status.load();
    server.ReleaseHeld();
    // The result is a plain object written by the other thread, so it is read only after the join.
    upload.join();
    ASSERT_TRUE(result.uploaded);
    EXPECT_GE(highest, 300000) << "the bar fills up to the package's size";
    EXPECT_EQ(status.load(), -1) << "and is put away once the upload has ended";
}

TEST_F(PackageUpload, ErrorsSilenceAndBadTokensFailWithoutOpeningAnything)
{
    struct Case {
        const char* name;
        HttpReplyPlan plan;
    };
    // The oversized answer is padded to 1,048,586 bytes, ten more than 1 MiB.
    for (const Case& c : {Case{"500", HttpAnswer(500, "oops")}, Case{"silent", HttpHang()},
                          Case{"not a token", HttpAnswer(200, "<html>x</html>")},
                          Case{"too long", HttpAnswer(200, "a").PaddedTo((size_t(1) << 20) + 10)}}) {
        server.SetReply("/package/upload2", c.plan);
        PackageUploadRequest request = Request();
        // The silent site never answers and no stop flag is passed, so this limit is what ends
        // that case.
        request.timeoutSeconds = 2;
        std::atomic<int> status{0};
        LogCapture log;
        const PackageUploadResult result = UploadPackage(request, status, nullptr);
        EXPECT_FALSE(result.uploaded) << c.name;
        EXPECT_EQ(status.load(), -1) << c.name;
        if (std::string(c.name) == "silent") {
            EXPECT_NE(log.Text().find("Curl Error: "), std::string::npos) << log.Text();
        }
    }
    // The list gathers addresses across all four cases, so one check at the end covers them.
    EXPECT_TRUE(opened.empty());
}

TEST_F(PackageUpload, AStopEndsAnUploadToASilentSiteWithinASecond)
{
    server.SetReply("/package/upload2", HttpHang());
    std::atomic<int> status{0};
    std::atomic<bool> stop{false};
    PackageUploadResult result;
    std::thread worker([&] { result = UploadPackage(Request(), status, &stop); });
    // Waiting for the request to arrive makes the stop hit an upload that is already under way.
    ASSERT_TRUE(server.WaitForRequests("/package/upload2", 1));
    const auto asked = std::chrono::steady_clock::now();
    stop.store(true);
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_FALSE(result.uploaded);
    EXPECT_EQ(status.load(), -1);
}

TEST(PackageUploadToken, OnlyLettersDigitsDashAndUnderscoreMakeAToken)
{
    EXPECT_EQ(PackageUploadToken(" ab-C_9\r\n"), "ab-C_9");
    // A bad character rejects the whole text instead of cutting it: "a/b" does not become "a".
    // Blanks are trimmed at the ends but not accepted inside.
    for (const char* bad : {"", "a/b", "a b", "a?x=1", "../x", "a%20"})
        EXPECT_EQ(PackageUploadToken(bad), "") << bad;
}

TEST(PackageUploadToken, WithoutASiteNothingIsSent)
{
    PackageUploadRequest request;
    request.userName = "Bob";
    std::atomic<int> status{0};
    EXPECT_FALSE(UploadPackage(request, status, nullptr).uploaded);
    // Even a call refused for want of a site moves status from 0 to -1, so a caller watching it
    // sees the end.
    EXPECT_EQ(status.load(), -1);
}

} // namespace
