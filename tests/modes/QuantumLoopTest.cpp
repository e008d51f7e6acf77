// The turn mode on the fake world and the real profile: the active group, the turn
// recordings and the "qloop" record, the ids of the flimbs that traps release, the orders
// a turn records, and the group picker.
#include "../support/FakeMatch.h"
#include "../support/DynamicType.h"
#include "../support/LogCapture.h"

#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "gui/GraphicButtons.h"
#include "gui/PrimContainer.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/HorzGroupSelect.h"
#include "modes/QuantumLoopMode.h"
#include "modes/ScorePanels.h"

#include <filesystem>
#include <fstream>
#include <typeinfo>

namespace {

// Tests run the mode on the fake world but keep the "qloop" record and the recordings in a real
// profile on disk. A new QuantumLoopMode therefore stands for the next run of the level: it knows
// about earlier turns just what the profile tells it.
class QuantumLoopTest : public MatchFixture {
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        SetProgramFolder(FLIMBS_GAME_DIR);
        // A profile per test keeps the finished turns of one test out of the next.
        CurrentProfile().Load(std::string("Loop") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        world.levelPath = "Level\\s_tl_loop.flevel";
        world.EnableGroups({0, 1, 2});
    }
    // Puts a placeholder where a turn recording would be. StartMatch and the Clear button are
    // tested on whether the file is there, so its content does not matter.
    static void Touch(const std::string& gamePath)
    {
        const std::filesystem::path path = GetUserPath(gamePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    static bool Exists(const std::string& gamePath) { return std::filesystem::exists(GetUserPath(gamePath)); }
};

// Turns are recorded separately and replayed together, so a released flimb needs the same id each
// time for recorded orders to reach it.
TEST_F(QuantumLoopTest, TrapFlimbsGetTheSameIdsInEveryTurn)
{
    world.startTraps = {{11, 0, 0.0f, 0.0f}, {12, 1, 0.0f, 0.0f}};
    world.copierIds = {30};
    auto run = [&] {
        // The counter is set back before each run, so a difference between the runs can come only
        // from the mode itself.
        world.nextFlimbId = 7;
        QuantumLoopMode mode;
        return std::vector<uint32_t>{mode.NextFlimbId(1, 0, 11, 0), mode.NextFlimbId(1, 1, 12, 3),
                                     mode.NextFlimbId(1, 0, 30, 2), mode.NextFlimbId(1, 0, 99, 0),
                                     mode.NextFlimbId(1, 0, 11, 1)};
    };
    const std::vector<uint32_t> first = run();
    // The expected ids fit 1000 * place + 100 + number, with the places running through the start
    // traps and then the copier. Trap 12 at place 1 with number 3 gives 1103, and copier 30 at
    // place 2 with number 2 gives 2102. Trap 99 is unknown and takes 7 from the counter.
    EXPECT_EQ(first, (std::vector<uint32_t>{100, 1103, 2102, 7, 101}));
    EXPECT_EQ(run(), first);
    world.multiplayer = true;
    QuantumLoopMode shared;
    // The last run started the counter at 7 and used one id, so the next one is 8.
    EXPECT_EQ(shared.NextFlimbId(1, 0, 11, 0), 8u) << "between players the counter hands out ids";

    world.multiplayer = false;
    // Occupies the id that trap 12 is about to give out. The id is still returned, because
    // changing it would break the match with the other turns; the clash is just logged.
    world.AddFlimb(1103, 1);
    LogCapture log;
    QuantumLoopMode again;
    EXPECT_EQ(again.NextFlimbId(1, 1, 12, 3), 1103u);
    EXPECT_TRUE(log.Contains("flimb id 1103 of trap 12 is already in use"));
}

TEST_F(QuantumLoopTest, OrdersTheTurnRecords)
{
    world.AddFlimb(40, 0);
    world.AddFlimb(41, 1);
    QuantumLoopMode mode;
    mode.activeGroup = 0;
    // Builds a record with the kind in byte 0, the flimb id in bytes 6 and 7, low byte first, and
    // the sub-kind in byte 9. Each write is guarded by the length, so a record of 8 bytes has an
    // id but no sub-kind, and one of 6 has neither.
    auto order = [](uint8_t kind, int32_t flimb, uint8_t subKind, size_t length) {
        std::vector<uint8_t> record(length, 0);
        record[0] = kind;
        if (length > 7) {
            record[6] = uint8_t(flimb);
            record[7] = uint8_t(flimb >> 8);
        }
        if (length > 9)
            record[9] = subKind;
        return record;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        bool accepted;
    };
    // Flimb 40 belongs to the active group 0 and flimb 41 to group 1. A highlight is refused only
    // when the flimb exists and is in another group. The record of 8 bytes also names flimb 41 but
    // is let through, so the length is judged before the owner.
    const Case cases[] = {
        {"highlight of an active flimb", order(5, 40, 0, 12), true},
        {"highlight of another group's flimb", order(5, 41, 0, 12), false},
        {"highlight of a vanished flimb", order(5, 99, 0, 12), true},
        {"a whole group going SuperNova", order(2, 40, 'B', 16), false},
        {"a type change", order(2, 41, 'x', 16), true},
        {"a short highlight", order(5, 41, 0, 8), true},
        {"an update", order(4, 0, 0, 6), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mode.AcceptCommand(c.record.data(), c.record.size()), c.accepted) << c.what;
    // An empty record is accepted without being read.
    EXPECT_TRUE(mode.AcceptCommand(nullptr, 0));

    EXPECT_TRUE(mode.MayIssueMorph(40, 1));
    // The second argument decides whether the player is told: the order for flimb 41 is refused
    // both times, but the notice comes with 1 and not with 0.
    EXPECT_FALSE(mode.MayIssueMorph(41, 0));
    EXPECT_TRUE(effects.notices.empty());
    EXPECT_FALSE(mode.MayIssueMorph(41, 1));
    EXPECT_EQ(effects.notices, std::vector<std::string>{"You can only issue morphs to the active group."});
    EXPECT_TRUE(mode.AcceptsFlimb(0));
    EXPECT_FALSE(mode.AcceptsFlimb(40));
}

TEST_F(QuantumLoopTest, TheActiveGroupIsTheFirstWhoseTurnIsNotDone)
{
    struct Case {
        std::vector<int> done;
        int active;
    };
    // Done {0, 2} leaves group 1 as the first open turn. When all three enabled groups are done,
    // the choice starts over at group 0.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{0, 2}, 1}, {{0, 1, 2}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done.size());
        // The cases share one profile, so the record of the previous case has to go first.
        CurrentProfile().RemoveQloopRecord("s_tl_loop");
        for (int g : c.done)
            CurrentProfile().SaveQloopGroup("s_tl_loop", g);
        effects.teamChanges.clear();
        // The mode is new for each case because it picks the active group from the record in
        // CreateStatsWidget.
        QuantumLoopMode mode;
        mode.CreateStatsWidget(nullptr);
        EXPECT_EQ(mode.activeGroup, c.active);
        EXPECT_EQ(mode.GetActiveGroup(), c.active);
        EXPECT_EQ(effects.teamChanges, std::vector<int>{c.active});
        EXPECT_EQ(mode.levelName, "s_tl_loop");
    }
    // A level without groups has no active group; a recorded match sends no change.
    world.stats[0].enabled = world.stats[1].enabled = world.stats[2].enabled = false;
    // During playback the recorded orders already hold the team changes, so sending another would
    // interfere with them.
    world.recordedPlayback = true;
    effects.teamChanges.clear();
    QuantumLoopMode none;
    none.CreateStatsWidget(nullptr);
    EXPECT_EQ(none.activeGroup, kNoGroup);
    EXPECT_TRUE(effects.teamChanges.empty());
    world.localGroup = 2;
    none.StartMatch();
    EXPECT_EQ(none.activeGroup, 2) << "a recorded match plays the local group";
}

TEST_F(QuantumLoopTest, ATurnWithoutOrdersLeavesNoRecording)
{
    QuantumLoopMode mode;
    mode.CreateStatsWidget(nullptr);
    ASSERT_EQ(mode.activeGroup, 0);
    // Group 0 has given no order, so there is nothing to replay later: no recording is requested
    // and the group stays open in the profile.
    mode.SaveProgress();
    EXPECT_TRUE(effects.playbackRequests.empty());
    EXPECT_FALSE(CurrentProfile().LoadQloopGroup("s_tl_loop")[0]);

    world.stats[0].actions[3] = 2; // two Drill orders
    // A second mode is used because progress is saved once per match and the first has already
    // been through SaveProgress.
    QuantumLoopMode played;
    played.CreateStatsWidget(nullptr);
    played.StartMatch();
    played.GameOver();
    EXPECT_EQ(effects.playbackRequests.front(), played.TurnRecordingPath(0));
    EXPECT_EQ(played.TurnRecordingPath(0),
              CurrentProfile().GetPath() + "\\Playbacks\\Abnormal\\s_tl_loop0.flimbs");
    EXPECT_TRUE(CurrentProfile().LoadQloopGroup("s_tl_loop")[0]);
    EXPECT_TRUE(played.turnDone[0]);
    EXPECT_EQ(world.matchResult, kResultSingleWon) << "no exits: nothing is missing";
}

// The recording could not be written (a player folder that takes no files): the turn is not
// done, the next run offers the same group again, and the player is told.
TEST_F(QuantumLoopTest, ATurnThatCannotBeSavedIsNotDone)
{
    world.stats[1].actions[3] = 1;
    // Group 0 is marked done so that the lost turn belongs to group 1, and a turn counted by
    // mistake would show up next to a real one.
    CurrentProfile().SaveQloopGroup("s_tl_loop", 0);
    effects.savedPlaybackPath.clear();
    QuantumLoopMode mode;
    mode.CreateStatsWidget(nullptr);
    ASSERT_EQ(mode.activeGroup, 1);
    mode.StartMatch();
    mode.GameOver();
    // GameOver has already tried to save. The failed attempt counts as this match's one attempt,
    // so the list below still holds a single request.
    mode.SaveProgress(); // once per match
    EXPECT_EQ(effects.playbackRequests, std::vector<std::string>{mode.TurnRecordingPath(1)});
    EXPECT_FALSE(mode.turnDone[1]);
    // The initialiser sets element 0 and leaves the other seven false, so this says group 0 is
    // done and group 1 is not.
    EXPECT_EQ(CurrentProfile().LoadQloopGroup("s_tl_loop"), (std::array<bool, 8>{true}));
    EXPECT_EQ(effects.notices, std::vector<std::string>{"This group's turn could not be saved."});

    QuantumLoopMode next;
    next.CreateStatsWidget(nullptr);
    EXPECT_EQ(next.activeGroup, 1) << "the lost turn is played again";
}

TEST_F(QuantumLoopTest, StartReplaysTheOtherTurnsAndClearRemovesThem)
{
    QuantumLoopMode mode;
    mode.CreateStatsWidget(nullptr);
    // Group 5 is not enabled in this world, yet its recording is loaded and cleared like the
    // others: the file decides, not the group's state.
    for (int g : {0, 1, 2, 5})
        Touch(mode.TurnRecordingPath(g));
    CurrentProfile().SaveQloopGroup("s_tl_loop", 2);
    // Group 1 is the one about to play, so its own old recording is left out of the load requests
    // below.
    mode.activeGroup = 1;
    mode.StartMatch();
    EXPECT_EQ(effects.slotClears, 1);
    EXPECT_EQ(effects.loadRequests, (std::vector<std::string>{mode.TurnRecordingPath(0), mode.TurnRecordingPath(2),
                                                              mode.TurnRecordingPath(5)}));

    // The group picker: one button per enabled group; the Clear button.
    PrimContainer panel;
    // Set before the panel is built, since the picker takes its done marks from the mode.
    mode.turnDone[2] = true;
    mode.BuildPreGamePanel(&panel);
    HorzGroupSelect* picker = mode.Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Selected(), 1);
    EXPECT_TRUE(picker->ShowsDone(2));
    ASSERT_NE(picker->ButtonOf(2), nullptr);
    EXPECT_EQ(picker->ButtonOf(3), nullptr);
    effects.teamChanges.clear();
    // A click on the picker changes three things together: the mode's active group, the picker's
    // selection and the team sent to the match.
    picker->ButtonOf(2)->Click();
    EXPECT_EQ(mode.activeGroup, 2);
    EXPECT_EQ(picker->Selected(), 2);
    EXPECT_EQ(effects.teamChanges, std::vector<int>{2});

    auto* clear = dynamic_cast<Button*>(panel.FindChild("Clear"));
    ASSERT_NE(clear, nullptr);
    clear->Click();
    // Runs over all eight groups because recordings of groups without a button have to go as well.
    for (int g = 0; g < 8; ++g)
        EXPECT_FALSE(Exists(mode.TurnRecordingPath(g))) << g;
    EXPECT_EQ(CurrentProfile().LoadQloopGroup("s_tl_loop"), (std::array<bool, 8>{}));
    EXPECT_FALSE(picker->ShowsDone(2));
    // Clearing sends the team once more and stays on group 2, the group picked last, instead of
    // going back to group 0.
    EXPECT_EQ(effects.teamChanges, (std::vector<int>{2, 2}));

    // The saved match holds every turn recording there is.
    Touch(mode.TurnRecordingPath(1));
    effects.loadRequests.clear();
    EXPECT_EQ(mode.SaveMatchRecording("Profiles\\x\\Playbacks\\all.flimbs"), "Profiles\\x\\Playbacks\\all.flimbs");
    // After Clear, group 1 has the one recording left on disk, so it is the only one put into the
    // saved match.
    EXPECT_EQ(effects.loadRequests, std::vector<std::string>{mode.TurnRecordingPath(1)});
}

TEST_F(QuantumLoopTest, ExitsThatCountDecideAndTheActiveGroupShows)
{
    world.AddExit(0, 1, 3).enabled = false;
    world.AddExit(1, 0, 2).countsTowardGoal = false;
    // The last two numbers are the saved and the needed flimbs. The first two exits fall short
    // with 1 of 3 and 0 of 2, but one is disabled and the other does not count, so the 4 of 4 here
    // decide a win.
    world.AddExit(2, 4, 4);
    QuantumLoopMode mode;
    mode.CreateStatsWidget(nullptr);
    mode.GameOver();
    EXPECT_EQ(world.matchResult, kResultSingleWon);
    // Now 3 of 4 are saved at the one exit that counts, which turns the result into a loss.
    world.exits[2].saved = 3;
    QuantumLoopMode shortOfOne;
    shortOfOne.GameOver();
    EXPECT_EQ(world.matchResult, kResultSingleLost);

    mode.qdotCounts = {1, 2, 0, 0, 0, 0, 0, 4};
    // The local count is the sum over the kinds: 1 + 2 + 4 = 7.
    EXPECT_EQ(mode.GetLocalQdotCount(), 7);
    std::vector<GameModeStatsWidget*> widgets;
    mode.AddHudStatIcons(widgets);
    GameModeStatsWidget* icon = mode.ActiveIcon();
    ASSERT_EQ(widgets.back(), icon);
    EXPECT_EQ(icon->GetText(), "ACTIVE");
    EXPECT_EQ(icon->IconName(), "Graphics\\HUD\\InGame\\stat_flimb_blue.png");
    mode.activeGroup = 2;
    widgets.clear();
    mode.AddHudStatIcons(widgets);
    // The icon pointer from the first call is still the one in use; adding the icons again gives
    // it the look of the new active group.
    EXPECT_EQ(icon->IconName(), "Graphics\\HUD\\InGame\\stat_flimb_red.png");
    EXPECT_EQ(icon->Colour(), 0xFFFF4444u);
    EXPECT_EQ(DynamicType(mode.CreateScorePanel()), typeid(QuantumLoopScore));

    // With no active flimbs left the player is asked to go SuperNova, once.
    effects.notices.clear();
    mode.StartMatch();
    mode.UpdateMessages();
    mode.UpdateMessages();
    ASSERT_EQ(effects.notices.size(), 1u);
    // Compares the start of the text alone, because what follows "Press" depends on the key.
    EXPECT_EQ(effects.notices[0].find("There are no more active flimbs remaining.  Press "), 0u);
}

} // namespace
