// The pre-game lobby, its admin tabs and the end of a match: the requests they send through
// a real game client on an in-memory stream, the start checks, the player admin panel, the
// expression table, the quit prompt and the group statistics boxes.
#include "../support/LogCapture.h"
#include "../support/ScopedConsoleInt.h"
#include "../support/SessionPeers.h"
#include "../support/SessionRecorder.h"
#include "../support/TestWorld.h"

#include "app/Random.h"
#include "editor/FlimbGroupPicker.h"
#include "editor/MorphLimits.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelConfig.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/ListBox.h"
#include "gui/ScreenImage.h"
#include "gui/SimpleWindow.h"
#include "gui/WindowList.h"
#include "hud/EOMGroupStat.h"
#include "hud/EndOfMatchExpressions.h"
#include "media/SoundManager.h"
#include "modes/GameStat.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/LobbyAdminTabs.h"
#include "multiplayer/PreGameLobby.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/NetCommand.h"
#include "session/SessionConsole.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// A team column of the set-up: it reports how many groups the team holds.
class TeamColumn : public Primitive {
public:
    explicit TeamColumn(int groups) : groups_(groups) {}
    // The tests add these columns to the lobby as team0, team1 and so on; the answer is fixed,
    // whatever the groups themselves hold.
    int GetIntValue() override { return groups_; }

private:
    int groups_;
};

// A real GameClient writes into a MemoryStream, so a test calls the lobby's functions and reads
// the exact bytes they sent through Sent. The other direction is stream.Queue followed by
// RunClientCommands. Sounds are collected in effects, and messages through FrontBox or the
// controller's message list.
class LobbyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCommandState();
        client.AttachStream(&stream);
        SetCurrentClient(&client);
        Controller().levelFile = "m_dm_lobby_test.flevel";
        // Only groups 0 to 3 are opened. The tests that look for an open group, or that send to
        // all eight, rely on this.
        for (int g = 0; g < 4; ++g) {
            Controller().groups[size_t(g)].inUse = 1;
            Controller().groups[size_t(g)].listed = 1;
        }
        soundManager.SetEffectObserver([this](int id, float, bool, float, float) { effects.push_back(id); });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        soundManager.SetEffectObserver(nullptr);
        CloseAllWindows();
        SetCurrentClient(nullptr);
        // The current server is cleared before the object goes, so that the global pointer never
        // outlives it.
        SetCurrentServer(nullptr);
        server.reset();
        ResetCommandState();
    }
    // The player starts loaded and reported, which lets the start checks pass; a test clears just
    // the flag it is about. The returned reference stays valid when more players are added,
    // because each record has its own heap allocation.
    PlayerRecord& AddPlayer(uint8_t id, const std::string& name, uint8_t group, bool local = false)
    {
        auto player = std::make_unique<PlayerRecord>();
        player->id = id;
        player->name = name;
        player->group = player->team = group;
        player->loaded = 1;
        player->reported = 1;
        PlayerRecord& stored = *player;
        Controller().players.push_back(std::move(player));
        if (local)
            Controller().localPlayer = &stored;
        return stored;
    }
    PlayerRecord& LocalAdmin()
    {
        PlayerRecord& local = AddPlayer(0, "host", 0, true);
        local.admin = 1;
        return local;
    }
    // Makes this process the host. A test can end that with SetCurrentServer(nullptr) while the
    // fixture still owns the server object.
    void Host() 
    {
        server = std::make_unique<GameServer>(false, 0, [] { return 1000u; });
        SetCurrentServer(server.get());
    }
    // Byte 0 of a record is its command. The search covers everything sent since the stream was
    // last cleared, in sending order. The result is a copy, so a pointer such as Sent(x)[0].data()
    // is good only until the end of the full expression it stands in.
    std::vector<RecordBytes> Sent(uint8_t command) const
    {
        std::vector<RecordBytes> found;
        for (const RecordBytes& r : stream.sent)
            if (r[0] == command)
                found.push_back(r);
        return found;
    }
    // A lobby opened as a window of its own (no HUD in these tests).
    MultiPreGameMenu* OpenLobby()
    {
        auto* menu = new MultiPreGameMenu;
        OpenWindow(menu, true);
        return menu;
    }
    // Returns the first active message box in the order of the open windows, or null if there is
    // none; inactive boxes are skipped.
    static FlimbsMessageBox* FrontBox()
    {
        for (Primitive* window : OpenWindows())
            if (auto* box = dynamic_cast<FlimbsMessageBox*>(window); box && box->active)
                return box;
        return nullptr;
    }
    // The names come back in the order of this list and not in that of the window, so one list
    // serves both the lobby and the end-of-match screen, and layout does not affect the
    // comparisons.
    static std::vector<std::string> ButtonNames(PrimContainer* window)
    {
        std::vector<std::string> names;
        for (const char* name : {"start_match", "new_level", "players", "options", "exit", "play_again",
                                 "change_level", "quit", "eom_players"})
            if (window->FindChild(name))
                names.push_back(name);
        return names;
    }

    TestWorld world;
    LogCapture log;
    // Declared before the client, so it is destroyed after it and the attached stream outlives its
    // user.
    MemoryStream stream;
    GameClient client;
    std::unique_ptr<GameServer> server;
    std::vector<int> effects;
};

using LobbyRequests = LobbyFixture;
using Lobby = LobbyFixture;
using EndOfMatch = LobbyFixture;

TEST_F(LobbyRequests, StartTeamChangesAndPlayerAdminRequestsHaveTheirBytes)
{
    LocalAdmin();
    PlayerRecord& other = AddPlayer(3, "bob", 1);
    MultiPreGameMenu* lobby = OpenLobby();
    // The check does more than answer: when everything passes it also sends the start request,
    // which the next lines read.
    ASSERT_TRUE(CheckMatchCanStart(lobby));
    ASSERT_EQ(Sent(kCmdSetHostVariable).size(), 1u);
    EXPECT_EQ(Sent(kCmdSetHostVariable)[0].size(), 16u);
    EXPECT_EQ(GetU32(Sent(kCmdSetHostVariable)[0].data(), 8), 17u);
    EXPECT_EQ(GetU32(Sent(kCmdSetHostVariable)[0].data(), 12), 1u);

    lobby = OpenLobby();
    auto* spectator = dynamic_cast<CheckBox*>(lobby->FindChild("spectator"));
    ASSERT_NE(spectator, nullptr);
    // Ticking the box this way sends nothing; the three team records counted below leave no room
    // for one from here.
    spectator->SetChecked(true, false, false);
    JoinGroup(lobby->FindChild("JOIN_GROUP"), 2);
    EXPECT_FALSE(spectator->IsChecked()) << "joining a group unticks Spectator";
    AdminPlayersPanel panel;
    ASSERT_TRUE(panel.SelectPlayer(3));
    // This only sends a request and leaves bob's own record in group 1, which is why picking group
    // 1 next still counts as no change.
    panel.OnGroupPicked(3);
    panel.OnGroupPicked(1); // bob is in group 1 already: nothing
    panel.OnGroupPicked(FlimbGroupPicker::kAnyGroup);
    const std::vector<RecordBytes> teams = Sent(kCmdTeamChange);
    // Four calls give three records. Offset 8 holds the player id, 0 for the local player and 3
    // for bob, and byte 12 the group. The picker's "any group" travels as 254, the same value that
    // ToggleSpectator sends for a spectator.
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_EQ(GetU32(teams[0].data(), 8), 0u);
    EXPECT_EQ(teams[0][12], 2);
    EXPECT_EQ(teams[0][13], 255);
    EXPECT_EQ(GetU32(teams[1].data(), 8), 3u);
    EXPECT_EQ(teams[1][12], 3);
    EXPECT_EQ(teams[2][12], 254);

    panel.AllowAdmin()->SetChecked(true, false, false);
    panel.OnAllowAdmin();
    // Unlike the group, this flag changes locally at once, and the Make Admin request that follows
    // depends on it.
    EXPECT_EQ(other.allowAdmin, 1);
    panel.OnMakeAdmin();
    panel.OnKick();
    const std::vector<RecordBytes> news = Sent(kCmdNewPlayer);
    ASSERT_EQ(news.size(), 3u);
    // The sub-codes follow the order of the calls: 5 for Allow Admin, 4 for Make Admin and 0 for
    // Kick. Byte 6 names the player, and byte 59 of the first record carries the new state of the
    // tick.
    const int subCodes[] = {5, 4, 0};
    for (size_t i = 0; i < news.size(); ++i) {
        EXPECT_EQ(news[i].size(), 64u);
        EXPECT_EQ(news[i][6], 3) << i;
        EXPECT_EQ(news[i][7], subCodes[i]) << i;
    }
    EXPECT_EQ(news[0][59], 1);
    EXPECT_EQ(panel.Players()->FindText(0, "bob"), -1) << "the kicked row goes";
}

TEST_F(LobbyRequests, MorphCountsGoToEveryGroupWithSyncAndToTheSelectedOneWithout)
{
    LocalAdmin();
    std::unique_ptr<PrimContainer> tab(BuildMorphsTab());
    auto* rows = dynamic_cast<FlimbsMorphsConfig*>(tab->FindChild("morph_rows"));
    ASSERT_NE(rows, nullptr);
    FlimbMorphConfig* clob = rows->Row(kClob);
    {
        ScopedConsoleInt sync("groupsync", 1);
        clob->SetValue(5);
        SendMorphCount(clob);
        const std::vector<RecordBytes> sent = Sent(kCmdActionSelect);
        ASSERT_EQ(sent.size(), 8u);
        for (size_t g = 0; g < 8; ++g) {
            EXPECT_EQ(sent[g][6], kClob);
            EXPECT_EQ(sent[g][7], 5);
            EXPECT_EQ(sent[g][8], g) << "all eight groups, available or not";
        }
    }
    // Sent searches the whole stream, so the eight records of the first half have to go before the
    // next count.
    stream.sent.clear();
    ScopedConsoleInt sync("groupsync", 0);
    tab->FindChild("morph_group")->SetIntValue(2);
    for (int count : {7, kUnlimitedMorphUses, kMorphSwitchedOff}) {
        clob->SetValue(count);
        SendMorphCount(clob);
    }
    const std::vector<RecordBytes> sent = Sent(kCmdActionSelect);
    // One byte carries both plain counts and the two special settings: 7 goes as it is, unlimited
    // as 199 and switched off as 200. Byte 8 is 2 in all three, the group chosen in the picker.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][7], 7);
    EXPECT_EQ(sent[1][7], 199);
    EXPECT_EQ(sent[2][7], 200);
    for (const RecordBytes& r : sent)
        EXPECT_EQ(r[8], 2);

    // The executor makes the count the group's budget; the rows show it back.
    stream.Queue(MakeActionSelect(kClob, 5, 0));
    // The queued record names group 0 although the picker still stands on 2, so the group in the
    // record decides. The row last held the switched-off value, so reading 5 after the refresh
    // shows that it came from the group's budget.
    RunClientCommands();
    EXPECT_EQ(Controller().groups[0].uses[kClob], 5);
    RefreshMorphRows(tab.get(), 0);
    EXPECT_EQ(clob->Value(), 5);
}

TEST_F(LobbyRequests, PlayAgainAndALoadedConfigAndNothingWithoutAConnection)
{
    LocalAdmin();
    // The menu is built but never opened as a window; its buttons exist after construction, so the
    // click handler can be called directly.
    MultiplayerEndOfMatchMenu menu({});
    auto* again = dynamic_cast<Button*>(menu.FindChild("play_again"));
    ASSERT_NE(again, nullptr);
    again->onClick(again->parent, again);
    ASSERT_EQ(Sent(kCmdGameData).size(), 1u);
    EXPECT_EQ(GetText(Sent(kCmdGameData)[0].data(), 6, 99), "m_dm_lobby_test.flevel");

    LoadSavedConfig("t");
    ASSERT_EQ(Sent(kCmdChat).size(), 1u);
    EXPECT_EQ(GetText(Sent(kCmdChat)[0].data(), 6, 130), "Level config `t` has been loaded.");
    EXPECT_EQ(Sent(kCmdChat)[0][136], 254);

    const size_t before = stream.sent.size();
    // No stream is attached to this client. The calls below must neither crash nor fall back on
    // the fixture's stream, whose record count is compared afterwards.
    GameClient unconnected;
    SetCurrentClient(&unconnected);
    CheckMatchCanStart(OpenLobby());
    AdminPlayersPanel panel;
    panel.SelectPlayer(0);
    panel.OnGroupPicked(2);
    LoadSavedConfig("t");
    EXPECT_EQ(stream.sent.size(), before);
    // The unconnected client is a local and dies before TearDown runs, so the global pointer must
    // leave it first.
    SetCurrentClient(&client);
}

TEST_F(Lobby, StartChecksRunInOrder)
{
    LocalAdmin();
    PlayerRecord& bob = AddPlayer(1, "bob", 1);
    PlayerRecord& eve = AddPlayer(2, "eve", 2);
    MultiPreGameMenu* lobby = OpenLobby();

    // Each stage breaks one more condition and expects the message of the earliest check that
    // fails. Here the loading check refuses with a message line and a single sound, without a box.
    bob.loaded = 0;
    EXPECT_FALSE(CheckMatchCanStart(lobby));
    EXPECT_EQ(Controller().messages.Entries().back().text,
              "Some players are still loading the level, please try again in a few seconds.");
    EXPECT_EQ(effects, std::vector<int>{12});
    bob.loaded = 1;

    ScopedConsoleInt stats("statsmatch", 1);
    // Two things are wrong at once, the number of players and eve's account; the message shows
    // which is tested first.
    eve.reported = 0;
    EXPECT_FALSE(CheckMatchCanStart(lobby));
    ASSERT_NE(FrontBox(), nullptr);
    EXPECT_NE(FrontBox()->Text().find("A FlimbStats match is between 2 players"), std::string::npos)
        << "three players fail the count before any account is looked at";
    FrontBox()->Press(1);

    // With eve out of the count, host and bob make the two players required. Her account is still
    // not reported, yet the refusal names bob.
    eve.spectator = 1; // spectators never count and are never examined
    bob.reported = 0;
    EXPECT_FALSE(CheckMatchCanStart(lobby));
    ASSERT_NE(FrontBox(), nullptr);
    EXPECT_NE(FrontBox()->Text().find("User [bob] has an invalid username/password"), std::string::npos);
    EXPECT_TRUE(Sent(kCmdSetHostVariable).empty());
    FrontBox()->Press(0); // a regular match instead
    // Button 0 switches the statistics match off and runs the checks again. Bob's missing account
    // no longer matters then, so the one start request goes out.
    EXPECT_EQ(ConsoleParam::Find("statsmatch")->GetInt(), 0);
    EXPECT_EQ(Sent(kCmdSetHostVariable).size(), 1u) << "accepting runs the checks again";
}

TEST_F(Lobby, TeamColumnsMustNotLeaveGapsAndLastPlayedIsSavedFirst)
{
    LocalAdmin();
    const struct {
        std::vector<int> teams; // groups per team column, from team 0
        const char* refusal;    // null: the start goes on
    } cases[] = {
        {{}, nullptr},
        {{2, 1, 0}, nullptr},
        {{1, 0, 1}, "you cannot have empty teams between full teams"},
        {{0, 1}, "team 0 has no groups"},
    };
    for (const auto& c : cases) {
        // Removing the file first means that a "Last Played" title found below was saved in this
        // round. A file that does not exist is no error for remove.
        std::filesystem::remove(LevelConfigPath());
        stream.sent.clear();
        MultiPreGameMenu* lobby = OpenLobby();
        for (size_t t = 0; t < c.teams.size(); ++t) {
            auto* column = new TeamColumn(c.teams[t]);
            column->SetName(("team" + std::to_string(t)).c_str());
            lobby->AddChild(column);
        }
        const bool started = CheckMatchCanStart(lobby);
        EXPECT_EQ(started, c.refusal == nullptr) << c.teams.size();
        const std::vector<std::string> titles = ListLevelConfigTitles();
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Last Played"), titles.end()) << "saved even when refused";
        if (c.refusal) {
            ASSERT_NE(FrontBox(), nullptr);
            EXPECT_NE(FrontBox()->Text().find(c.refusal), std::string::npos) << FrontBox()->Text();
            FrontBox()->Press(0);
            EXPECT_TRUE(Sent(kCmdSetHostVariable).empty());
        }
        // Clears this round's lobby and any box, so that FrontBox cannot find an old one in the
        // next round.
        CloseAllWindows();
    }
}

TEST_F(Lobby, LeavingSpectatorModeFindsTheRightGroup)
{
    PlayerRecord& local = AddPlayer(0, "host", 1, true);
    AddPlayer(1, "bob", 0);
    // The local player belongs to group 1 and bob holds group 0. With 1 closed, group 0 is open
    // but taken, so 2 is the answer; with 1, 2 and 3 closed only bob's group is left. With all
    // four closed the request falls back to the own group 1.
    const struct {
        std::vector<int> closed;
        int expected;
    } cases[] = {
        {{}, 1},        // the own group again
        {{1}, 2},       // closed: the first open group without players, not simply the first
        {{1, 2, 3}, 0}, // no empty one: the first open group
        {{0, 1, 2, 3}, 1},
    };
    for (const auto& c : cases) {
        for (int g = 0; g < 4; ++g)
            Controller().groups[size_t(g)].listed = 1;
        for (int g : c.closed)
            Controller().groups[size_t(g)].listed = 0;
        local.spectator = 1;
        stream.sent.clear();
        ToggleSpectator(false);
        ASSERT_EQ(Sent(kCmdTeamChange).size(), 1u);
        EXPECT_EQ(Sent(kCmdTeamChange)[0][12], c.expected) << c.closed.size();
    }
    stream.sent.clear();
    ToggleSpectator(true);
    EXPECT_EQ(Sent(kCmdTeamChange).at(0)[12], 254);
}

TEST_F(Lobby, TabsButtonsAndAdminPanelFollowAdminAndHost)
{
    PlayerRecord& local = AddPlayer(0, "host", 0, true);
    PlayerRecord& bob = AddPlayer(1, "bob", 1);
    const auto tabCount = [](MultiPreGameMenu* lobby) {
        return dynamic_cast<FlimbsTabControl*>(lobby->FindChild(MultiPreGameMenu::kTabsName))->PageCount();
    };
    // The same player opens a lobby in three states: neither host nor admin, then host, then host
    // and admin. A new lobby is opened after each change. Hosting adds only the players button;
    // being admin brings the other three tabs, the start button and the level button.
    MultiPreGameMenu* plain = OpenLobby();
    EXPECT_EQ(tabCount(plain), 1);
    EXPECT_EQ(ButtonNames(plain), (std::vector<std::string>{"options", "exit"}));
    EXPECT_NE(plain->FindChild("flimbstats_status"), nullptr);
    Host();
    EXPECT_EQ(ButtonNames(OpenLobby()), (std::vector<std::string>{"players", "options", "exit"}));
    local.admin = 1;
    MultiPreGameMenu* admin = OpenLobby();
    EXPECT_EQ(tabCount(admin), 4);
    EXPECT_EQ(ButtonNames(admin), (std::vector<std::string>{"start_match", "new_level", "players", "options", "exit"}));
    EXPECT_NE(admin->FindChild("statsmatch"), nullptr);

    AdminPlayersPanel panel;
    EXPECT_EQ(panel.Players()->GetItemText(0), "host [admin] [host]");
    EXPECT_EQ(panel.Players()->GetItemText(1), "bob");
    ASSERT_TRUE(panel.SelectPlayer(0));
    EXPECT_FALSE(panel.Kick()->visible) << "no Kick for the host";
    ASSERT_TRUE(panel.SelectPlayer(1));
    EXPECT_TRUE(panel.Kick()->visible);
    EXPECT_FALSE(panel.MakeAdmin()->visible) << "bob has not allowed it";
    // Called directly although its button is hidden: the handler checks the permission itself and
    // does not rely on the button being out of reach.
    panel.OnMakeAdmin();
    EXPECT_TRUE(Sent(kCmdNewPlayer).empty());
    bob.allowAdmin = 1;
    bob.spectator = 1;
    // Bob now allows it but is a spectator, so the request stops at the next condition, this time
    // with a message and a sound.
    panel.OnMakeAdmin();
    EXPECT_EQ(Controller().messages.Entries().back().text, "You cannot make a spectator the admin.");
    EXPECT_EQ(effects, std::vector<int>{12});
    EXPECT_TRUE(Sent(kCmdNewPlayer).empty());

    // Unticking Allow Admin leaves the start possible.
    panel.AllowAdmin()->SetChecked(false, false, false);
    panel.OnAllowAdmin();
    local.loaded = bob.loaded = 1; // the new server waits for every player's load
    const bool started = CheckMatchCanStart(admin);
    EXPECT_TRUE(started) << (FrontBox() ? FrontBox()->Text() : Controller().messages.Entries().back().text);
}

TEST_F(Lobby, ATrapThatIsGoneIsIgnoredAndTheConfigListAsksBeforeOverwriting)
{
    LocalAdmin();
    TrapIconButton button;
    // No trap has this id. The click has to drop the button's glow and leave the earlier selection
    // of 5 alone.
    button.tag = 99;
    button.glow = 1;
    selectedTrapId = 5;
    SelectTrapToModify(&button);
    EXPECT_EQ(selectedTrapId, 5);
    EXPECT_EQ(button.glow, 0);
    EXPECT_TRUE(log.Contains("trap 99 is gone"));

    std::unique_ptr<PrimContainer> tab(BuildLevelModificationTab());
    EXPECT_EQ(tab->FindChild("select_trap_label"), nullptr) << "no modifiable traps, no label";
    // The trap buttons' box: a small frame in the plain window's two colours.
    auto* box = dynamic_cast<SimpleWindow*>(tab->FindChild("trap_buttons"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->backgroundColour, 0x88334433u);
    EXPECT_EQ(box->outlineColour, 0x88778877u);
    EXPECT_TRUE(box->Title().empty());
    EXPECT_TRUE(box->containerFlags & kContainerWindow);

    MultiPreGameMenu* lobby = OpenLobby();
    auto* list = dynamic_cast<ListBox*>(lobby->FindChild("config"));
    ASSERT_NE(list, nullptr);
    // The count is compared with this value and not with a fixed number, so entries already in the
    // list do not matter.
    const int before = list->GetCount();
    // A new title is saved without a question, added to the list and selected.
    ConfirmSaveConfig("mine");
    EXPECT_EQ(list->GetCount(), before + 1);
    EXPECT_EQ(list->GetItemText(list->GetIntValue()), "mine");
    ConfirmSaveConfig("mine");
    ASSERT_NE(FrontBox(), nullptr) << "an existing title asks first";
    // Accepting overwrites the existing entry, so the list does not grow a second time.
    FrontBox()->Press(0);
    EXPECT_EQ(list->GetCount(), before + 1);
}

TEST_F(EndOfMatch, PickExpressionRowsAndTheLocalGeneratorOnly)
{
    const struct {
        int kind;
        int row;
    } fixed[] = {{1, 2}, {2, 1}, {3, 3}, {4, 0}, {9, 0}};
    for (const auto& c : fixed)
        EXPECT_EQ(PickExpressionIndex(c.kind, 0), c.row) << c.kind;
    // Takes the first number that seed 7 yields and seeds again. If any of the 8000 picks below
    // drew from the simulation generator, the next SimRand would no longer return this number.
    SimSrand(7);
    const int firstSim = SimRand();
    SimSrand(7);
    std::set<int> graded, good;
    // So many rounds make it practically certain that each of the four rows of a category turns
    // up, so the sets can be compared exactly.
    for (int i = 0; i < 4000; ++i) {
        graded.insert(PickExpressionIndex(5, 129));
        good.insert(PickExpressionIndex(6, 1));
    }
    EXPECT_EQ(graded, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(good, (std::set<int>{8, 9, 10, 11}));
    EXPECT_EQ(SimRand(), firstSim) << "the simulation generator is untouched";
    EXPECT_EQ(PickExpressionIndex(5, 42), 0) << "a category without rows";
    EXPECT_EQ(PickExpressionIndex(5, -1), 0) << "fixed rows are never picked at random";

    // The index of blue is looked up by name, which keeps the picture path below right if the
    // colours change places. The assertion after the loop stops the test when none of the eight
    // groups is blue.
    int blue = 0;
    while (blue < 8 && GroupColourName(blue) != "blue")
        ++blue;
    ASSERT_LT(blue, 8);
    PlayerRecord& local = AddPlayer(0, "host", uint8_t(blue), true);
    local.admin = 0;
    // The result and the local player's group have to be set before the menu is built, because the
    // test reads the picture and caption straight after construction.
    Controller().matchResult = 2;
    MultiplayerEndOfMatchMenu menu({});
    auto* picture = dynamic_cast<ScreenImage*>(menu.FindChild("EXPRESSION"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ImagePath(), "Graphics\\Menu\\Eom\\Expressions\\lose_blue.png");
    EXPECT_EQ(menu.FindChild("EXPRESSION_CAPTION")->GetText(), "You lost :(");
    EXPECT_EQ(ButtonNames(&menu), std::vector<std::string>{"quit"}) << "a non-admin sees only Quit";
}

TEST_F(EndOfMatch, TheQuitPromptAsksOnlyWhenSomeoneIsLeftBehind)
{
    SessionRecorder recorder;
    // The recorder takes the place of the real request handler, so leaving is only noted as
    // "leave". It is a local object, hence the reset at the end.
    SetGameClientRequests(&recorder);
    AddPlayer(0, "host", 0, true);
    Host();
    EXPECT_EQ(QuitPromptKind(), 0);
    ShowQuitPrompt(nullptr);
    EXPECT_EQ(recorder.requests, std::vector<std::string>{"leave"}) << "a host alone leaves at once";

    AddPlayer(1, "bob", 1);
    // The host is not an admin here and still gets the players button, but neither Play Again nor
    // the level change.
    MultiplayerEndOfMatchMenu hostView({});
    EXPECT_EQ(ButtonNames(&hostView), (std::vector<std::string>{"quit", "eom_players"}));
    ShowQuitPrompt(nullptr);
    ASSERT_NE(FrontBox(), nullptr);
    EXPECT_EQ(FrontBox()->Text(), "Are you sure you want to drop all clients and exit multiplayer?");
    FrontBox()->Press(1);
    EXPECT_EQ(recorder.requests.size(), 1u) << "No stays";

    // The server object lives on, but the process no longer counts as host, so the same call now
    // asks the client's question.
    SetCurrentServer(nullptr);
    ShowQuitPrompt(nullptr);
    ASSERT_NE(FrontBox(), nullptr);
    EXPECT_EQ(FrontBox()->Text(), "Are you sure you want to disconnect from the server?");
    FrontBox()->Press(0);
    EXPECT_EQ(recorder.requests.size(), 2u);
    GameClient unconnected;
    SetCurrentClient(&unconnected);
    EXPECT_EQ(QuitPromptKind(), 0) << "a client without a connection leaves at once";
    SetCurrentClient(&client);
    SetGameClientRequests(nullptr);
}

TEST(EOMGroupStat, RecordComparisonDecidesOnTheFirstStatThatDiffers)
{
    // The list order is the order of comparison: saved first, then time. The two best values stay
    // at 10 and 500 while the loop changes the other pair.
    GameStat saved(kStatSaved, 10), time(kStatTime, 500), savedBest(kStatSaved, 10), timeBest(kStatTime, 500);
    const struct {
        int saved;
        int time;
        const char* message;
        int ribbons;
        bool pulse;
    } cases[] = {
        {10, 500, "You have equaled your personal best!", 2, false},
        {11, 900, "Congratulations! You have set a new personal record!", 2, true},
        {9, 100, "Not bad, but you have done better..", 0, false},
    };
    for (const auto& c : cases) {
        saved.value = c.saved;
        time.value = c.time;
        const RecordComparison result = CompareWithRecord({&saved, &time}, {&savedBest, &timeBest});
        EXPECT_EQ(RecordMessage(result, true), c.message);
        EXPECT_EQ(result.compared, c.ribbons) << c.message;
        EXPECT_EQ(result.beatenAt >= 0, c.pulse) << c.message;
    }
    EXPECT_EQ(RecordMessage(RecordComparison{}, false), "");
}

TEST(EOMGroupStat, TheHistoryBarScalesRevealsAndStaysInsideItsSamples)
{
    std::array<GroupSamples, 8> samples{};
    std::array<uint8_t, 8> inUse{1, 1, 0, 0, 0, 0, 0, 0};
    // Five samples in two runs: colour 0 at 0 and 1, then colour 1 from 2 to 4.
    samples[0] = GroupSamples{{0, 0, 1, 1, 1}, 5, {0, 2}};
    samples[1] = GroupSamples{{1, 1, 1}, 3, {0}};
    // The longest history is 5 but the scale is 10, while 250 samples further down give 250. A
    // short match therefore does not fill the whole bar.
    EXPECT_EQ(HistoryScale(samples, inUse), 10u);
    uint32_t drawn = 0;
    for (const HistorySegment& s : HistorySegments(samples[0], 10 * HistoryRevealUnit(10)))
        drawn += s.length;
    EXPECT_EQ(drawn, 5u) << "5 of a scale of 10: half the box";
    EXPECT_EQ(HistorySegments(samples[0], 10)[1].colourGroup, 1);

    GroupSamples longRun{std::vector<uint8_t>(250, 3), 250, {0}};
    samples[0] = longRun;
    EXPECT_EQ(HistoryScale(samples, inUse), 250u);
    const uint32_t unit = HistoryRevealUnit(250);
    EXPECT_EQ(unit, 3u);
    // After 83 steps of 3 the bar shows 249 samples; the 84th would reach 252 and is cut to the
    // 250 that exist.
    EXPECT_EQ(HistorySegments(longRun, 83 * unit).at(0).length, 249u);
    EXPECT_EQ(HistorySegments(longRun, 84 * unit).at(0).length, 250u) << "complete after 84 steps";

    // A broken history: more ticks claimed than stored, starts past the end and backwards.
    GroupSamples broken{{2, 2, 5}, 4000, {0, 1, 9, 2}};
    uint32_t total = 0;
    // Three values are stored, 4000 are claimed, and the run start 9 lies past the end with 2
    // after it. Each segment has to end at or before index 3, and together they cover exactly
    // three samples.
    for (const HistorySegment& s : HistorySegments(broken, 100000)) {
        EXPECT_LT(s.start + s.length, 4u);
        total += s.length;
    }
    EXPECT_EQ(total, 3u);
}

} // namespace
