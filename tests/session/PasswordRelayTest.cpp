// A player's statistics account password stays with the server: the UPDATE_USERNAME copies
// that the other players, the server's recording and late joiners get carry none, and the
// sender field names the real sender.
#include "SessionFixture.h"

#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "game/GameController.h"

#include <algorithm>

namespace {

using namespace netfield;

constexpr const char* kDigest = "5f4dcc3b5aa765d61d8327deb882cf99";

class PasswordRelay : public SessionFixture {
protected:
    void SetUp() override
    {
        files.AddMember(std::make_unique<MemoryFileManager>());
        const std::string level = "<flimbs-level><globals><singleplayer>1</singleplayer></globals></flimbs-level>";
        static_cast<MemoryFileManager*>(files.Member(0))
            ->AddFile("Level\\s_dm_accounts.flevel", level.data(), level.size());
        fileManager = &files;
        SessionFixture::SetUp();
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        fileManager = nullptr;
    }
    static bool PasswordBlank(const RecordBytes& r)
    {
        return std::all_of(r.begin() + kPassword, r.begin() + kPassword + kPasswordBytes, [](uint8_t b) { return b == 0; });
    }
    FileManager files;
};

TEST_F(PasswordRelay, RelayedRecordedAndCaughtUpCopiesHoldNoPassword)
{
    ASSERT_TRUE(server->LoadLevel("s_dm_accounts.flevel"));
    BareSessionClient& first = Join();
    first.Send(MakeLevelQuery("s_dm_accounts.flevel", GetU32(first.Of(kCmdLevelQuery)[0].data(), 136), 1, 0));
    BareSessionClient& second = Join();
    second.Send(MakeLevelQuery("s_dm_accounts.flevel", GetU32(second.Of(kCmdLevelQuery)[0].data(), 136), 1, 0));
    ASSERT_TRUE(Until([&] { return server->ClientInGame(0) && server->ClientInGame(1); }));

    // The second player names the first as the sender: the name stays its own.
    second.Send(MakeUpdateUsername("Pilot", kDigest, 0));
    ASSERT_TRUE(Until([&] { return first.Count(kCmdUpdateUsername) == 1 && second.Count(kCmdUpdateUsername) == 1; }));
    for (BareSessionClient* client : {&first, &second}) {
        const RecordBytes relayed = client->Of(kCmdUpdateUsername)[0];
        EXPECT_EQ(GetText(relayed.data(), kUserName, kUserNameBytes), "Pilot");
        EXPECT_TRUE(PasswordBlank(relayed));
        EXPECT_EQ(relayed[kUserPlayer], 1);
    }
    EXPECT_EQ(server->AccountPassword(1), kDigest);
    EXPECT_EQ(server->AccountPassword(0), "");

    // A late joiner catches up from the recording: its copy holds no password either.
    server->StartMatch();
    Controller().runState = kRunRunning;
    while (server->UpdateCounter() < 80) {
        now += 76;
        server->Update(false);
    }
    BareSessionClient& late = Join();
    late.Send(MakeLevelQuery("s_dm_accounts.flevel", GetU32(late.Of(kCmdLevelQuery)[0].data(), 136), 1, 0));
    ASSERT_TRUE(Until([&] { return late.Count(kCmdNetLoad) >= 2; }));
    const auto copies = late.Of(kCmdUpdateUsername);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(PasswordBlank(copies[0]));
    EXPECT_EQ(copies[0][kUserPlayer], 1);
}

} // namespace
