// A LAN match set up from the menus by two game processes on 127.0.0.1, each with a drawing
// device. This process makes an avatar in the options (New, Save and Apply) and hosts a
// multiplayer sample level from Host Tournament; the second (this program's peer test,
// skipped when run alone) finds it in the LAN browser, where forged announcements sent to its
// port change nothing, and plays. In the lobby the joiner picks group 1 and the host gives
// group 0 five Clobs and starts the match; both order their flimbs for 1,000 updates; the
// end-of-match screens show the same boxes, the server's checksum compares agree, the state
// hashes logged every 100 updates are equal in both, and the host's avatar reaches the
// joiner. Announcements go unicast to 127.0.0.1; controls are found by name; the peer
// reports through a file and waits for the host through another.
#include "../support/ChildProcess.h"
#include "../support/LanTestGroup.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/MenuWalk.h"
#include "../support/NetSettingsScope.h"
#include "../support/ScopedConsoleInt.h"

#include "app/ConsoleParam.h"
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "editor/MorphLimits.h"
#include "frontend/avatar/AvatarEditor.h"
#include "frontend/options/OptionsMenu.h"
#include "game/GameController.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/PngFile.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/PreGameLobby.h"
#include "net/NetSettings.h"
#include "net/ServerRecord.h"
#include "net/WorldServerHostAgent.h"
#include "platform/gfx/Device.h"
#include "platform/net/Socket.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kLevel = "m_dm_twin_valleys";
constexpr const char* kDone = "lan-journey-done";
constexpr uint32_t kMatchUpdates = 1000;
constexpr int kClobBudget = 5;
// A short network pulse, so that the thousand updates take seconds, not minutes.
constexpr int kPulseMs = 20;

// The user folders the game reads (avatars made, avatars received, the part pictures).
MenuProcessOptions LanProcess()
{
    MenuProcessOptions options;
    options.drawing = true;
    options.userFolders = {"User\\Avatars", "User\\AvatarsData", "Cache\\Avatars", "Cache\\Thumbnails"};
    return options;
}

// A digest of a file's bytes for the report ("none" when it cannot be read).
std::string FileDigest(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return "none";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return std::to_string(bytes.size()) + ":" + std::to_string(hash);
}

// The open windows drawn as a frame of the game, written as a PNG under the build folder.
bool WriteScreenPicture(const std::string& file)
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return false;
    device->BeginScene();
    device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);
    device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(gfx::D3DRS_ALPHAREF, 15);
    device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
    device->SetRenderState(gfx::D3DRS_ALPHAFUNC, gfx::D3DCMP_GREATER);
    device->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    DrawOpenWindows();
    device->EndScene();
    std::vector<uint32_t> pixels(size_t(1280) * 720);
    for (uint32_t y = 0; y < 720; ++y)
        for (uint32_t x = 0; x < 1280; ++x)
            pixels[size_t(y) * 1280 + x] = 0xFF000000u | DXManager::GetBackBuffer()->ReadPixel(x, y);
    return WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), 1280, 720);
}

// Announcements that no listener may take: the hosted match's own record with its name
// changed after hashing, and a record of another server with its hash broken.
std::vector<std::string> ForgedAnnouncements(const GameServer& server)
{
    ServerRecord record;
    record.serverID = server.SessionId();
    record.server_name = WorldServerHostAgent::ServerNameSetting();
    record.level_guid = kLevel;
    record.players = 7;
    record.max_players = 8;
    record.server_port = 9;
    record.game_version = kServerGameVersion;
    std::string renamed = writeServerBroadcast(record);
    const size_t name = renamed.find("<server_name>");
    if (name != std::string::npos)
        renamed.insert(name + 13, "Forged ");
    record.serverID[0] ^= 0x5A;
    std::string other = writeServerBroadcast(record);
    const size_t hash = other.find("hash=\"");
    if (hash != std::string::npos)
        other[hash + 6] = other[hash + 6] == '1' ? '2' : '1';
    return {renamed + std::string(1, '\0'), other + std::string(1, '\0')};
}

// A player with a saved profile of that name for the test's time, as the main menu expects.
class ProfileScope {
public:
    explicit ProfileScope(const std::string& name) : saved_(ConsoleParam::Find("profile")->GetString())
    {
        CurrentProfile().Save(name);
        ConsoleParam::Find("profile")->SetString(name);
    }
    ~ProfileScope() { ConsoleParam::Find("profile")->SetString(saved_); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    std::string saved_;
};

std::string Section(const std::string& report, const std::string& key)
{
    const size_t at = report.find("\n" + key + " ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 2;
    return report.substr(from, report.find('\n', from) - from);
}

} // namespace

TEST(Journey, LanMatchFromTheMenus)
{
    NetSettingsScope settings;
    LanTestGroup lan;
    LogCapture log;
    ScopedConsoleInt port("serverPORT", 0);
    ScopedConsoleInt notPublic("publicServer", 0);
    ScopedConsoleInt noStats("statsmatch", 0);
    ScopedConsoleInt pulse("lag", kPulseMs);
    MenuProcessScope scope(kLevel, LanProcess());
    ScopedConsoleInt hashes("statehash", 100);
    ProfileScope profile("Host");
    ASSERT_TRUE(scope.HasDevice());
    const auto logTail = [&log] {
        const std::string text = log.Copy();
        return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    };

    // Options, New, Save and Apply: the new avatar is the player's picture.
    ASSERT_TRUE(OpenMainMenuOnBackdrop());
    ASSERT_TRUE(PressControl("Options"));
    ASSERT_TRUE(IsOpen(OptionsMenu::kName));
    ASSERT_TRUE(PressControl("New"));
    ASSERT_TRUE(IsOpen(AvatarEditor::kName));
    ASSERT_TRUE(PressControl("Save and Apply"));
    EXPECT_FALSE(IsOpen(AvatarEditor::kName)) << logTail();
    const std::string avatar = ConsoleParam::Find("avatar")->GetString();
    const std::string avatarFile = GetUserPath("User\\Avatars\\" + avatar);
    ASSERT_NE(FileDigest(avatarFile), "none") << avatar;
    ASSERT_TRUE(PressControl("Okay"));
    ASSERT_TRUE(LoopUntil([] { return IsOpen("Tournaments"); }, MenuFrame, 5000)) << logTail();

    // Tournaments, Host Tournament, the sample level, Start level: the lobby over the HUD.
    ASSERT_TRUE(StartHostingFromTheMenus(kLevel));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1) && IsOpen(MultiPreGameMenu::kName); }, MenuFrame, 60000))
        << logTail();
    GameServer* server = CurrentServer();
    ASSERT_NE(server, nullptr);
    // The level brought its own pulse; the host's console sets the short one for all.
    ASSERT_TRUE(ExecuteConsoleLine("lag " + std::to_string(kPulseMs)));

    const std::string out = GetUserRoot() + "/lan-journey-peer.txt";
    const std::string go = GetUserRoot() + "/lan-journey-go";
    ChildProcess peer("JourneyPeer.JoinTheLanMatchFromTheBrowser",
                      {{"FLIMBS_LAN_JOURNEY_PORT", std::to_string(lan.Port())},
                       {"FLIMBS_LAN_JOURNEY_OUT", out},
                       {"FLIMBS_LAN_JOURNEY_GO", go}});
    ASSERT_TRUE(peer.Started());
    const auto report = [&out] { return "\n" + ReadTextFile(out); };
    const auto reportTail = [&report] {
        const std::string text = report();
        return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    };

    // Forged announcements at the joiner's browser: its list stays as it was.
    ASSERT_TRUE(LoopUntil([&] { return !Section(report(), "ROWS").empty(); }, MenuFrame, 30000)) << reportTail();
    platform::net::UdpSocket forger;
    ASSERT_TRUE(forger.Open());
    for (const std::string& datagram : ForgedAnnouncements(*server))
        EXPECT_EQ(forger.SendTo(datagram.data(), int(datagram.size()), lan.Destination()), int(datagram.size()));
    std::ofstream(go) << "sent\n";
    ASSERT_TRUE(LoopUntil([&] { return !Section(report(), "ROWS-AFTER").empty(); }, MenuFrame, 30000))
        << reportTail();
    EXPECT_EQ(Section(report(), "ROWS-AFTER"), Section(report(), "ROWS"));
    EXPECT_EQ(Section(report(), "ROWS-CHANGED"), "never") << "a forged datagram changed the list for a moment";
    EXPECT_EQ(Section(report(), "ROWS").rfind("1 ", 0), 0u) << "one row: " << Section(report(), "ROWS");

    // The joiner comes in and takes group 1.
    const auto joinerInGroup1 = [] {
        const auto& players = Controller().players;
        if (players.size() != 2)
            return false;
        for (const auto& player : players)
            if (!player || !player->loaded || (player.get() != Controller().localPlayer && player->group != 1))
                return false;
        return true;
    };
    ASSERT_TRUE(LoopUntil([&] { return Section(report(), "GROUP") == "1" && joinerInGroup1(); }, MenuFrame, 90000))
        << reportTail();
    for (int frame = 0; frame < 30; ++frame)
        MenuFrame();
    EXPECT_TRUE(WriteScreenPicture("journey-lobby.png"));

    // The admin gives group 0 five Clobs and starts the match.
    ASSERT_TRUE(PressButton(GroupSelectorFlimb("morph_group", 0)));
    auto* clob = dynamic_cast<FlimbMorphConfig*>(FindOpenWindow(MorphRowName(kClob)));
    ASSERT_NE(clob, nullptr);
    clob->SetValue(kClobBudget);
    clob->Notify();
    ASSERT_TRUE(LoopUntil([] { return Controller().groups[0].uses[kClob] == kClobBudget; }, MenuFrame, 10000));
    ASSERT_TRUE(PressControl("start_match"));

    FlimbOrders orders(40, 50);
    const auto ranOrEnded = [] {
        return ClientUpdateCounter() >= kMatchUpdates || IsOpen(MultiplayerEndOfMatchMenu::kName);
    };
    const bool ran = LoopUntil(ranOrEnded,
                               [&] {
                                   MenuFrame();
                                   orders.Give(CurrentClient());
                               },
                               120000);
    ASSERT_TRUE(ran) << logTail();
    EXPECT_GE(ClientUpdateCounter(), kMatchUpdates) << "the match ran its thousand updates";
    EXPECT_GE(orders.Given(), 10);

    // The host ends the match: the end check, then the end-of-match screen on both.
    if (!IsOpen(MultiplayerEndOfMatchMenu::kName)) {
        ASSERT_TRUE(ExecuteConsoleLine("endmatch"));
    }
    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame, 30000)) << logTail();
    const std::string rows = EndOfMatchRows();
    EXPECT_NE(rows, "");
    ASSERT_TRUE(LoopUntil([&] { return !Section(report(), "AVATAR").empty(); }, MenuFrame, 60000)) << reportTail();
    EXPECT_EQ(Section(report(), "EOM"), rows);
    EXPECT_EQ(Section(report(), "AVATAR"), FileDigest(avatarFile)) << "the host's avatar reached the joiner";
    EXPECT_EQ(Section(report(), "AVATAR-SHOWN"), "1") << "the joiner's lists take it from there";
    EXPECT_NE(Section(report(), "ORDERS"), "0");
    EXPECT_EQ(Section(report(), "CLOBS0"), std::to_string(kClobBudget)) << "the host's morph count reached the joiner";

    const std::string hostLog = log.Copy();
    EXPECT_NE(hostLog.find("Requesting Checksum"), std::string::npos);
    EXPECT_EQ(hostLog.find("has a bad level checksum"), std::string::npos);
    EXPECT_EQ(hostLog.find("checksum does not match"), std::string::npos);
    const StateHashes mine = ParseStateHashes(hostLog);
    const StateHashes theirs = ParseStateHashes(report());
    const HashComparison compared = CompareStateHashes(mine, theirs);
    EXPECT_GE(compared.common, kMatchUpdates / 100) << "hashes at 100, 200 ... 1000";
    EXPECT_EQ(compared.firstDifference, 0u);
    EXPECT_TRUE(mine.count(kMatchUpdates));

    if (GameClient* client = CurrentClient())
        client->SendChatLine(kDone);
    EXPECT_TRUE(LoopUntil([&] { return peer.Poll(); }, MenuFrame, 30000));
    EXPECT_EQ(peer.ExitCode(), 0) << reportTail();
}

// ---- The second process -------------------------------------------------------------------

TEST(JourneyPeer, JoinTheLanMatchFromTheBrowser)
{
    const char* lanPort = std::getenv("FLIMBS_LAN_JOURNEY_PORT");
    const char* out = std::getenv("FLIMBS_LAN_JOURNEY_OUT");
    const char* go = std::getenv("FLIMBS_LAN_JOURNEY_GO");
    if (!lanPort || !out || !go)
        GTEST_SKIP() << "run by Journey.LanMatchFromTheMenus";
    std::ofstream report(out);
    LogCapture log;
    log.OnLine([&report](const std::string& line) { report << "log: " << line << std::flush; });
    NetSettingsScope settings;
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = std::atoi(lanPort);
    ScopedConsoleInt noStats("statsmatch", 0);
    ScopedConsoleInt pulse("lag", kPulseMs);
    MenuProcessScope scope(kLevel, LanProcess());
    ScopedConsoleInt hashes("statehash", 100);
    ASSERT_TRUE(scope.HasDevice());
    const auto rows = [] {
        const std::vector<std::string> listed = ServerBrowserRows();
        std::string text = std::to_string(listed.size());
        for (const std::string& row : listed)
            text += " [" + row + "]";
        return text;
    };

    ASSERT_TRUE(OpenMainMenuOnBackdrop());
    ASSERT_TRUE(PressControl("Tournaments"));
    ASSERT_TRUE(PressControl("Find Tournament"));
    ASSERT_TRUE(ChooseBrowserSource("LAN"));
    // The host announces once a second; a crowded machine can hold either process back.
    ASSERT_TRUE(LoopUntil([] { return !ServerBrowserRows().empty(); }, MenuFrame, 30000));
    report << "ROWS " << rows() << "\n" << std::flush;
    // The host's forged datagrams, then three announcements' time to read them all; the list
    // is watched every frame, since the next true announcement would undo a change.
    const std::string before = rows();
    std::string changed = "never";
    const auto watch = [&] {
        MenuFrame();
        if (changed == "never" && rows() != before)
            changed = rows();
    };
    ASSERT_TRUE(LoopUntil([go] { return !ReadTextFile(go).empty(); }, watch, 30000));
    LoopUntil([] { return false; }, watch, 3000);
    report << "ROWS-AFTER " << rows() << "\n" << "ROWS-CHANGED " << changed << "\n" << std::flush;

    ASSERT_TRUE(SelectServerRow(0));
    ASSERT_TRUE(PressControl("PLAY"));
    const bool inLobby = LoopUntil(
        [] { return Controller().localPlayer && Controller().localPlayer->loaded && IsOpen(MultiPreGameMenu::kName); },
        MenuFrame, 60000);
    report << "LOBBY " << (inLobby ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inLobby);
    ASSERT_TRUE(PressButton(GroupSelectorFlimb("JOIN_GROUP", 1)));
    const bool inGroup = LoopUntil(
        [] { return Controller().localPlayer->group == 1 && !Controller().localPlayer->spectator; }, MenuFrame, 30000);
    report << "GROUP " << (inGroup ? 1 : 0) << "\n" << std::flush;
    ASSERT_TRUE(inGroup);

    FlimbOrders orders(40, 50);
    int clobsAtStart = -1;
    const bool ended = LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); },
                                 [&] {
                                     MenuFrame();
                                     if (clobsAtStart < 0 && Controller().runState == kRunRunning)
                                         clobsAtStart = Controller().groups[0].uses[kClob];
                                     orders.Give(CurrentClient());
                                 },
                                 180000);
    report << "ORDERS " << orders.Given() << "\nCLOBS0 " << clobsAtStart << "\n" << std::flush;
    ASSERT_TRUE(ended);
    report << "EOM " << EndOfMatchRows() << "\n" << std::flush;

    // The host's avatar, received from it.
    std::string received;
    bool shown = false;
    LoopUntil(
        [&] {
            for (const auto& player : Controller().players)
                if (player && player.get() != Controller().localPlayer) {
                    const std::string path = ReceivedAvatarPath(player->profileId);
                    received = FileDigest(GetUserPath(path));
                    shown = Controller().PlayerAvatarPath(*player) == path;
                }
            return received != "none" && !received.empty();
        },
        MenuFrame, 10000);
    report << "AVATAR-SHOWN " << (shown ? 1 : 0) << "\n" << "AVATAR " << received << "\n" << std::flush;
    EXPECT_TRUE(LoopUntil([] { return MessageLogHas(kDone); }, MenuFrame, 60000));
}
