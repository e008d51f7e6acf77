// The controller's player list, group operations, time texts and level names.
#include "app/PlayerProfile.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "world/GameTimeFormat.h"
#include "game/LevelManager.h"
#include "media/DXManager.h"
#include "media/ImageCache.h"
#include "platform/window/MainWindow.h"
#include "tests/support/GameFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SessionRecorder.h"
#include "tests/support/TestWorld.h"
#include "traps/Trap.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The name follows from the id, so Player(4, 1) is "p4" on team 1. Fields not set here keep the
// defaults of PlayerRecord, which is why ready, loaded and admin are set by the tests that need
// them.
PlayerRecord Player(uint8_t id, uint8_t team, bool spectator = false)
{
    PlayerRecord record;
    record.id = id;
    record.name = "p" + std::to_string(id);
    record.team = team;
    record.spectator = spectator ? 1 : 0;
    return record;
}

// Turns groups on and leaves the others as they were, so a test that wants an unused group simply
// does not list it. The numbers index the group table directly and must lie inside it.
void UseGroups(std::initializer_list<int> groups)
{
    for (int g : groups)
        Controller().groups[static_cast<size_t>(g)].inUse = 1;
}

// One character per entry of the control table, group 0 leftmost: "01000000" is control of group 1
// alone. The player must be in the list, because FindPlayer gives null for an unknown id and the
// result is dereferenced here.
std::string ControlOf(uint8_t id)
{
    std::string text;
    for (uint8_t c : Controller().FindPlayer(id)->control)
        text += c ? '1' : '0';
    return text;
}

// The raw pointer is taken before ownership moves to the registry, so it is good for as long as
// the registry keeps the trap. Traps start out activated here; a test that needs an idle one
// clears the flag afterwards.
Trap* AddTrap(int32_t kind, uint8_t group)
{
    std::unique_ptr<Trap> made = Trap::Create(kind);
    Trap* trap = made.get();
    trap->SetGroup(group);
    trap->activated = 1;
    RegisterTrap(std::move(made));
    return trap;
}

TEST(GameTimeText, Table)
{
    const struct {
        // The rows fit 71 ms per update: 14 updates are 994 ms and 15 are 1065 ms. The minute
        // turns between 845 (59,995 ms) and 846 (60,066 ms), and 84508 gives 6,000,068 ms, of
        // which 68 ms remain after the wrap.
        uint32_t updates;
        bool fraction;
        const char* text;
    } cases[] = {
        {0, false, "00:00"},      {0, true, "00:00.000"},  {14, true, "00:00.994"}, {1, true, "00:00.071"},
        {15, true, "00:01.065"},  {845, false, "00:59"},   {846, false, "01:00"},
        {84507, false, "99:59"},  {84508, true, "00:00.068"}, // 100 minutes wrap to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGameTime(c.updates, c.fraction), c.text) << c.updates << " " << c.fraction;
}

TEST(ControllerPlayers, AddUpdateFindCountAndRemove)
{
    TestWorld test;
    UseGroups({0, 1});
    AddOrUpdatePlayer(Player(4, 1), true);
    AddOrUpdatePlayer(Player(7, 0), false);
    AddOrUpdatePlayer(Player(9, 0, true), false);
    ASSERT_EQ(Controller().players.size(), 3u);
    EXPECT_EQ(Controller().localPlayer, Controller().FindPlayer(4));
    EXPECT_EQ(Controller().FindPlayer(5), nullptr);
    // Team 0 holds player 7 and the spectator 9, so the second argument decides between 1 and 2.
    // Team -1 takes in all teams.
    EXPECT_EQ(Controller().CountPlayers(0, false), 1);
    EXPECT_EQ(Controller().CountPlayers(0, true), 2);
    EXPECT_EQ(Controller().CountPlayers(-1, true), 3);

    // An update keeps the record and its place.
    PlayerRecord renamed = Player(7, 1);
    renamed.name = "seven";
    AddOrUpdatePlayer(renamed, false);
    EXPECT_EQ(Controller().players.size(), 3u);
    // Player 7 was added second, after 4, so an update in place leaves it at index 1.
    EXPECT_EQ(Controller().players[1]->name, "seven");
    // The update also moved player 7 from team 0 to team 1, and its control followed without a
    // separate call to AssignControl.
    EXPECT_EQ(ControlOf(7), "01000000");
    EXPECT_EQ(ControlOf(9), "00000000") << "spectators control nothing";

    EXPECT_FALSE(Controller().AreAllPlayersReady());
    for (auto& player : Controller().players)
        player->ready = 1;
    EXPECT_FALSE(Controller().AreAllPlayersReady()) << "allowing admin is not having loaded";
    for (auto& player : Controller().players)
        player->loaded = 1;
    EXPECT_TRUE(Controller().AreAllPlayersReady());
    ClearReadyFlags();
    EXPECT_FALSE(Controller().AreAllPlayersReady());

    // Player 4 was added as the local one, so removing it must also clear localPlayer, which would
    // otherwise point to a record no longer in the list.
    RemovePlayer(4);
    EXPECT_EQ(Controller().localPlayer, nullptr);
    EXPECT_EQ(Controller().players.size(), 2u);
    Controller().ClearPlayers();
    EXPECT_TRUE(Controller().AreAllPlayersReady()) << "no players: all ready";
    // The second call finds a player in the list and adds nothing, so the size stays 1.
    AddLocalPlayerIfNone();
    AddLocalPlayerIfNone();
    ASSERT_EQ(Controller().players.size(), 1u);
    EXPECT_EQ(Controller().localPlayer->name, "local");
}

// Without team control a player's team number is itself the group controlled. With it, the number
// is compared with the team field of the groups, so player 1 on team 1 loses group 1 and gains
// groups 2 and 3.
TEST(ControllerPlayers, TeamControlGivesEveryGroupOfTheTeam)
{
    TestWorld test;
    UseGroups({0, 1, 2, 3});
    Controller().groups[2].team = 1;
    Controller().groups[3].team = 1;
    AddOrUpdatePlayer(Player(1, 1), false);
    EXPECT_EQ(ControlOf(1), "01000000");
    Controller().teamControl = 1;
    AssignControl();
    EXPECT_EQ(ControlOf(1), "00110000") << "groups 2 and 3 have team 1; group 1's own team is 0";
}

// The control table has eight entries, so team 9 would index past its end. The record is still
// added, as ControlOf finds it, but it controls nothing and the log names the player and the team.
TEST(ControllerPlayers, TeamOutsideTheTableIsRefused)
{
    TestWorld test;
    LogCapture log;
    AddOrUpdatePlayer(Player(1, 9), false);
    EXPECT_EQ(ControlOf(1), "00000000");
    EXPECT_TRUE(log.Contains("player 1 has team 9"));
}

TEST(ControllerPlayers, NewPlayersGoToTheLeastFilledGroupLowestFirst)
{
    TestWorld test;
    EXPECT_EQ(PickGroupForNewPlayer(), -1) << "no group in use";
    UseGroups({2, 5, 6});
    EXPECT_EQ(PickGroupForNewPlayer(), 2) << "tie: lowest";
    // These records go straight into the list, past AddOrUpdatePlayer, so that nothing assigns
    // control or moves teams before the count. Groups 2 and 5 then hold one player each, and group
    // 6 holds just a spectator and counts as empty.
    Controller().players.push_back(std::make_unique<PlayerRecord>(Player(1, 2)));
    Controller().players.push_back(std::make_unique<PlayerRecord>(Player(2, 5)));
    Controller().players.push_back(std::make_unique<PlayerRecord>(Player(3, 6, true)));
    EXPECT_EQ(PickGroupForNewPlayer(), 6) << "spectators do not count";
}

TEST(ControllerPlayers, RebalancingMovesPlayersOffUnusedGroupsInNetworkedMatches)
{
    TestWorld test;
    SessionRecorder session;
    UseGroups({1, 3});
    AddOrUpdatePlayer(Player(1, 7), false);
    EXPECT_EQ(Controller().FindPlayer(1)->team, 7) << "a local match keeps the teams";

    Controller().sessionKind = kSessionNetworked;
    // Adding player 2 also rebalances those already present: player 1 sits on unused group 7 and
    // goes to group 1, which is empty while group 3 has player 2.
    AddOrUpdatePlayer(Player(2, 3), false);
    EXPECT_EQ(Controller().FindPlayer(1)->team, 1);
    EXPECT_EQ(Controller().FindPlayer(2)->team, 3);
    AddOrUpdatePlayer(Player(3, 0), false);
    AddOrUpdatePlayer(Player(4, 0, true), false);
    EXPECT_EQ(Controller().FindPlayer(3)->team, 1) << "tie between 1 and 3: the lowest";
    EXPECT_EQ(Controller().FindPlayer(4)->team, 0) << "spectators stay";
    // A move changes the record and also sends a "teamof" request with the player id and the new
    // group. Player 2 was already on a group in use and the spectator was not moved, so neither
    // appears.
    EXPECT_EQ(session.requests, (std::vector<std::string>{"teamof 1 1", "teamof 3 1"}));
    EXPECT_EQ(ControlOf(3), "01000000");
}

TEST(ControllerPlayers, TeamsWithPlayersAndTheNthOfThem)
{
    TestWorld test;
    EXPECT_EQ(GetNthTeamWithPlayers(0), -1);
    UseGroups({4, 6});
    EXPECT_EQ(GetNthTeamWithPlayers(0), 4) << "no players: the first group in use";
    // The first entry fixes the tuple type for the braced ones after it. Teams 5, 2 and 5 have
    // playing members; the spectator on team 0 must not make that team count.
    for (auto [id, team, spectator] : {std::tuple{1, 5, false}, {2, 2, false}, {3, 5, false}, {4, 0, true}})
        Controller().players.push_back(std::make_unique<PlayerRecord>(Player(uint8_t(id), uint8_t(team), spectator)));
    EXPECT_EQ(CountTeamsWithPlayers(), 2);
    EXPECT_EQ(GetNthTeamWithPlayers(0), 2);
    EXPECT_EQ(GetNthTeamWithPlayers(1), 5);
    // Teams with players come in ascending order, 2 then 5. Index 2 is past the last of them and
    // falls back to the first group in use, as with an empty list.
    EXPECT_EQ(GetNthTeamWithPlayers(2), 4);
}

TEST(ControllerPlayers, DumpWritesOneLinePerPlayer)
{
    TestWorld test;
    // Capture starts before the player is added, so the exact comparison below also requires that
    // adding a player logs nothing.
    LogCapture log;
    PlayerRecord record = Player(3, 2);
    record.accountName = "acc";
    record.ready = 1;
    AddOrUpdatePlayer(record, false);
    DumpPlayers();
    EXPECT_EQ(log.Copy(), "  [id=03] [p3 - acc] team=02 group=02 control=00100000 ready=1 spectator=0\n");
}

TEST(ControllerPlayers, AdminIsAnnouncedAndUnique)
{
    TestWorld test;
    AddOrUpdatePlayer(Player(1, 0), false);
    AddOrUpdatePlayer(Player(2, 0), false);
    Controller().SetAdmin(*Controller().FindPlayer(1));
    Controller().SetAdmin(*Controller().FindPlayer(2));
    // Naming a second admin takes the flag from the first. Each SetAdmin call adds one message,
    // hence two entries, the newest at the back.
    EXPECT_EQ(Controller().FindPlayer(1)->admin, 0);
    EXPECT_EQ(Controller().FindPlayer(2)->admin, 1);
    ASSERT_EQ(Controller().messages.Entries().size(), 2u);
    EXPECT_EQ(Controller().messages.Entries().back().text, "p2 is now the admin.");
}

TEST(ControllerPlayers, AvatarNamesNeverLeaveTheAvatarFolder)
{
    TestWorld test;
    // The image cache needs a device and the device needs a window, so they are set up in this
    // order before the first image is loaded. The end of the test releases the image, empties the
    // cache and then shuts the device down.
    platform::MainWindow window;
    ASSERT_TRUE(window.Create("Flimbs", {0, 0, 64, 48}));
    DXManager::Init(&window, 64, 48);
    ScopedGameFiles files(false);
    files.AddPng("User\\Avatars\\loading.png", 4, 2, std::vector<uint32_t>(8, 0xFF00FF00));
    AnimSurface* loading = ImageCache::GetImage("User\\Avatars\\loading.png");
    ASSERT_NE(loading, nullptr);
    LogCapture log;
    // The first name is well formed but has no file, so it falls back to the loading picture
    // without a log line. The others hold a separator, a parent folder or a drive colon and must
    // be refused before they become part of a path.
    for (const char* name : {"nobody", "..\\..\\Profiles\\x", "../up", "a\\b", "a/b", "..", "c:x"}) {
        PlayerRecord record = Player(1, 0);
        record.name = name;
        PlayerRecord& player = AddOrUpdatePlayer(record, false);
        // The passes reuse id 1 and so the same record. Dropping its avatar makes the next call
        // look the new name up instead of returning the picture kept from the previous pass.
        ReleasePlayerAvatars();
        EXPECT_EQ(Controller().GetPlayerAvatar(player), loading) << name;
        EXPECT_EQ(Controller().GetPlayerAvatar(player), loading) << "cached";
        // The hot spot is the middle of the 4 by 2 picture: 2 across and 1 down.
        EXPECT_EQ(loading->hotspotX, 2);
        EXPECT_EQ(loading->hotspotY, 1);
    }
    EXPECT_TRUE(log.Contains("player name [../up] names no avatar file"));
    EXPECT_FALSE(log.Contains("[nobody]"));
    // The test and the player both hold a reference to the loading picture here. Clearing the
    // players must give back exactly the player's one; the test returns its own with ReleaseImage
    // below.
    const int held = ImageCache::ReferenceCount(loading);
    Controller().ClearPlayers();
    EXPECT_EQ(ImageCache::ReferenceCount(loading), held - 1) << "the player's reference is released";
    ImageCache::ReleaseImage(loading);
    ImageCache::Clear();
    DXManager::Shutdown();
}

TEST(ControllerGroups, OutOfTableActionsAndSamplesAreRefused)
{
    TestWorld test;
    LogCapture log;
    Flimb flimb{};
    flimb.Init();
    flimb.group = 1;
    // Both limits are tried one past the end: actions run from 0 to 10 and groups from 0 to 7.
    // Each call has one bad index and the other valid, so the two checks are tested apart.
    UseGroupAction(11, flimb);
    flimb.group = 8;
    UseGroupAction(0, flimb);
    RecordGroupSample(8, 1);
    EXPECT_TRUE(log.Contains("action 11 of group 1 is outside the budget table"));
    EXPECT_TRUE(log.Contains("action 0 of group 8"));
    EXPECT_TRUE(log.Contains("sample of group 8"));
    EXPECT_EQ(SumGroupStat(1), 0);
}

TEST(ControllerGroups, ScoresSumsAndFlimbCounts)
{
    TestWorld test;
    UseGroups({0, 2});
    Controller().stats[0].score = 5;
    Controller().stats[1].score = 100; // not in use
    Controller().stats[2].score = -2;
    // 255 asks for all groups: 5 for group 0 and -2 for group 2 give 3, and the 100 of unused
    // group 1 is left out. Asked for by number, an unused group still gives its score.
    EXPECT_EQ(GetGroupScore(255), 3);
    EXPECT_EQ(GetGroupScore(1), 100);
    Controller().stats[2].actionCounts = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 4};
    EXPECT_EQ(SumGroupStat(2), 10);
    World().tallies[1][kTallyAlive] = 4;
    World().tallies[6][kTallyAlive] = 3;
    EXPECT_EQ(CountGroupFlimbs(6), 3);
    // Unlike the score, this total takes groups that are not in use: 4 from group 1 and 3 from
    // group 6.
    EXPECT_EQ(CountGroupFlimbs(255), 7);
}

TEST(ControllerGroups, SamplesRunsAndTheCountBeyondTheLimit)
{
    TestWorld test;
    // Runs: 2 2 | 5 | 2 | 7 7 7 -> samples not of group 2: 1 + 3.
    for (uint8_t value : {2, 2, 5, 2, 7, 7, 7})
        RecordGroupSample(2, value);
    EXPECT_EQ(CountSamplesNotOwn(2), 4u);
    const GroupSamples& samples = Controller().counters.samples[2];
    // A run is stored as the index of its first sample, so a run's length is the distance to the
    // next start: 2, 1, 1 and, up to the end of the samples, 3.
    EXPECT_EQ(samples.runStarts, (std::vector<uint32_t>{0, 2, 3, 4}));

    // Sample values stop being stored at the limit while the count goes on. The last stored sample
    // is the first 4, and the 10 beyond the limit are taken to continue its run, giving 11 not of
    // group 3.
    for (uint32_t i = 0; i < kGroupSampleLimit + 10; ++i)
        RecordGroupSample(3, i < kGroupSampleLimit - 1 ? 3 : 4);
    const GroupSamples& many = Controller().counters.samples[3];
    EXPECT_EQ(many.values.size(), kGroupSampleLimit);
    EXPECT_EQ(many.count, kGroupSampleLimit + 10);
    EXPECT_EQ(CountSamplesNotOwn(3), 11u) << "the last stored run goes on through the counted ones";
}

TEST(ControllerGroups, StartExitAndCameraTrapsOfAGroup)
{
    TestWorld test;
    // The idle trap is registered before the activated one, so the search has to skip it rather
    // than take the first start of the group.
    Trap* idle = AddTrap(kTrapStart, 1);
    idle->activated = 0;
    Trap* start = AddTrap(kTrapStart, 1);
    start->SetFlimbsLeft(6);
    AddTrap(kTrapStart, 2)->SetFlimbsLeft(3);
    Trap* disabled = AddTrap(kTrapStart, 2);
    disabled->SetFlimbsLeft(20);
    disabled->SetEnabled(false);
    Trap* exit = AddTrap(kTrapExit, 1);
    exit->SetFlimbsWanted(4);
    Trap* camera = AddTrap(kTrapCamera, 2);

    EXPECT_EQ(FindStartTrapOfGroup(1), start);
    EXPECT_EQ(FindStartTrapOfGroup(3), nullptr);
    EXPECT_EQ(FindCameraTrapOfGroup(2), camera);
    // This counts start traps whatever their state, so the idle and the disabled one are included.
    // The supply below leaves the disabled trap's 20 flimbs out: 6 and 3 make 9.
    EXPECT_EQ(CountStartTraps(1), 2);
    EXPECT_EQ(CountStartTraps(-1), 4);
    EXPECT_EQ(CountFlimbsToCome(1, false), 6);
    EXPECT_EQ(CountFlimbsToCome(-1, true), 9);
    // Starting at -1 shows that both counters are written, even where the sum is 0.
    int32_t takenIn = -1, wanted = -1;
    SumExitCounters(1, takenIn, wanted);
    EXPECT_EQ(takenIn, 0);
    EXPECT_EQ(wanted, 4);

    StopGroupSupply(1);
    EXPECT_EQ(CountFlimbsToCome(1, false), 0);
    EXPECT_EQ(CountFlimbsToCome(2, false), 3);

    UseGroups({1});
    DisableUnusedGroupTraps();
    EXPECT_TRUE(start->enabled);
    EXPECT_TRUE(exit->enabled);
    // Index 2 is the third start trap registered, group 2's enabled one. Index 3 would prove
    // nothing, since it was disabled from the start.
    EXPECT_FALSE(GetTrapsOfKind(kTrapStart)[2]->enabled) << "group 2 is not in use";
    EXPECT_EQ(GetTrapsOfKind(kTrapStart)[2]->visible, 0);
}

TEST(ControllerGroups, ExitsFilledFiresOnceAndOnlyInALocalCorralMatch)
{
    const struct {
        int32_t session;
        int32_t mode;
        int32_t wanted;
        bool fires;
    } cases[] = {
        {kSessionLocal, 0, 0, true},
        {kSessionLocal, 0, 2, false},
        {kSessionNetworked, 0, 0, false},
        {kSessionLocal, 1, 0, false},
    };
    for (const auto& c : cases) {
        TestWorld test;
        // The local player's team picks the exits that matter. An exit that wants 0 is already
        // filled, and the other group's exit, still wanting 9, must not hold the result back.
        test.AddLocalPlayer().team = 1;
        Controller().sessionKind = c.session;
        Controller().modeIndex = c.mode;
        AddTrap(kTrapExit, 1)->SetFlimbsWanted(c.wanted);
        AddTrap(kTrapExit, 2)->SetFlimbsWanted(9); // another group's exit
        CheckExitsFilled();
        EXPECT_EQ(Controller().counters.exitsFilled, c.fires ? 1 : 0) << c.session << c.mode << c.wanted;
    }
}

TEST(ControllerGroups, PrefixesCheatWordAndAnnouncements)
{
    TestWorld test;
    // An unknown or empty prefix falls back to index 0, the same as "s" and "c".
    for (auto [prefix, index] : {std::pair{"s", 0}, {"m", 1}, {"f", 2}, {"c", 0}, {"", 0}, {"x", 0}})
        EXPECT_EQ(LevelPrefixIndex(prefix), index) << prefix;
    LogCapture log;
    CheckCheatWord("");
    // The start of the word must not be enough, and neither must an empty text.
    CheckCheatWord("quel");
    EXPECT_EQ(log.Copy(), "");
    CheckCheatWord("quelp");
    EXPECT_EQ(log.Copy(), "CHEAT MODE ACTIVATED!\n");
    Controller().messages.Add("chat", 3);
    AnnounceMessage("hello", false);
    ASSERT_EQ(Controller().messages.Entries().size(), 2u);
    // An announcement has sender -1, the chat line has sender 3. The reset below removes the
    // announcement and keeps the chat, which leaves one entry.
    EXPECT_EQ(Controller().messages.Entries().back().sender, -1);
    ResetGameController();
    ASSERT_EQ(Controller().messages.Entries().size(), 1u) << "the chat stays";
}

TEST(ControllerGroups, SpawnedFlimbsTakeSizeAttributeAndAnId)
{
    TestWorld test;
    FlimbSpawnArgs args;
    args.x = 100;
    args.y = 50;
    args.group = 2;
    args.type = 10;
    args.attributes = kAttrMarked;
    const struct {
        int8_t size;
        // The scale is the magnitude of the size, so -3 gives 3.0, except that 0 gives one half
        // rather than a flimb of no size.
        float scale;
    } cases[] = {{0, 0.5f}, {2, 2.0f}, {-3, 3.0f}};
    std::vector<int16_t> ids;
    for (const auto& c : cases) {
        args.size = c.size;
        Flimb* flimb = SpawnFlimb(args);
        ASSERT_NE(flimb, nullptr);
        EXPECT_EQ(flimb->scale, c.scale) << int(c.size);
        EXPECT_EQ(flimb->group, 2);
        EXPECT_NE(flimb->attributes & kAttrMarked, 0);
        ids.push_back(flimb->id);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST(Checkpoints, ByNumberAutomaticAndMissing)
{
    TestWorld test;
    CurrentProfile().Load("Checker");
    const std::filesystem::path folder = GetUserPath(CurrentProfile().GetPath() + "\\Checkpoints");
    // Files left by an earlier run would break the case with no checkpoints, so the folder is
    // emptied first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FileManager manager;
    auto user = std::make_unique<StandardFileManager>();
    user->AddRootFolder("Profiles");
    manager.AddMember(std::move(user));
    FileManager* previous = fileManager;
    // The global pointer now refers to a local object. It must be set back before the test ends,
    // or later tests would use a destroyed manager.
    fileManager = &manager;
    Controller().levelFile = "s_dm_x.flevel";
    SessionRecorder session;

    Controller().LoadCheckpoint(true, 2);
    Controller().LoadCheckpoint(false, 0);
    EXPECT_TRUE(session.requests.empty()) << "no checkpoints: nothing happens";

    // The last name is a decoy: it has the same start and number as checkpoint 2 but belongs to
    // level s_dm_xy, so a loose match on the level name would find it.
    for (const char* leaf : {"auto-s_dm_x0.flimbs", "s_dm_x-1.flimbs", "s_dm_x-2.flimbs", "s_dm_xy-2.flimbs"})
        std::ofstream(folder / leaf) << "rec";
    // The files were written straight to disk, so their names are indexed before the manager is
    // asked for them.
    manager.IndexNames(nullptr, 0, nullptr);
    const std::string path = CurrentProfile().GetPath() + "\\Checkpoints\\";
    Controller().LoadCheckpoint(true, 2);
    Controller().LoadCheckpoint(false, 0);
    // There is no checkpoint 7, so this call adds no request and the list below has two entries
    // for three calls.
    Controller().LoadCheckpoint(true, 7);
    // Each is played as a checkpoint of the running level.
    const std::string of = " of s_dm_x.flevel";
    EXPECT_EQ(session.requests, (std::vector<std::string>{"play " + path + "s_dm_x-2.flimbs" + of,
                                                          "play " + path + "auto-s_dm_x0.flimbs" + of}));
    session.requests.clear();
    EXPECT_TRUE(Controller().PlayCheckpointFile("s_dm_x-1.flimbs")) << "a bare name lies in the folder";
    EXPECT_FALSE(Controller().PlayCheckpointFile("s_dm_x-9.flimbs"));
    EXPECT_EQ(session.requests, std::vector<std::string>{"play " + path + "s_dm_x-1.flimbs" + of});
    fileManager = previous;
    std::filesystem::remove_all(folder);
}

TEST(LevelNames, NameSolutionAndPreviewPaths)
{
    TestWorld test;
    ScopedGameFiles files(false);
    Controller().levelFile = "s_dm_x.flevel";
    EXPECT_EQ(Controller().GetLevelName(true), "s_dm_x.flevel");
    EXPECT_EQ(Controller().GetLevelName(false), "s_dm_x");
    // The path is returned only if the recording exists; an empty string means there is none.
    EXPECT_EQ(GetSolutionPath(), "") << "no solution recording";
    files.AddFile("Level\\Solutions\\s_dm_x.flimbs", "rec");
    EXPECT_EQ(GetSolutionPath(), "Level\\Solutions\\s_dm_x.flimbs");

    const struct {
        const char* name;
        // The folder and extension are dropped. A recording also loses the last four characters of
        // its name if it has more than four: s_dm_x0001 becomes s_dm_x and abcde becomes a, while
        // abcd stays whole. A level's name is not cut.
        const char* preview;
    } cases[] = {
        {"Level\\s_dm_x.flevel", "Cache\\Previews\\s_dm_x.jpg"},
        {"Playbacks\\s_dm_x0001.flimbs", "Cache\\Previews\\s_dm_x.jpg"},
        {"abc.flimbs", "Cache\\Previews\\abc.jpg"}, // too short to cut
        {"abcd.flimbs", "Cache\\Previews\\abcd.jpg"},
        {"abcde.flimbs", "Cache\\Previews\\a.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelManager::GetPreviewPath(c.name), c.preview) << c.name;
}

} // namespace
