// The play keys, reached through the player's key bindings, and the landscape's keys.
#include "app/KeyBindings.h"
#include "media/AnimSurface.h"
#include "platform/input/ScanCodes.h"
#include "media/KBManager.h"
#include "tests/support/ScopedConsoleInt.h"
#include "tests/support/SessionRecorder.h"
#include "tests/support/TestWorld.h"
#include "world/BindableAction.h"
#include "world/PlayKeyHooks.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "view/LandscapeKeys.h"
#include "view/PlayKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// Each test starts with a local player, a running game and one selected flimb, with id 1 at x 100,
// walking at speed 3. Play keys are then called directly or through a binding. Orders are read
// back as text from the session recorder, while switches and selection are read from World().
class PlayKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One frame serves every flimb that Add makes, and its hot spot is at the middle of the
        // bottom edge: x 10 of 20, y 20.
        frame_.frameWidth = 20;
        frame_.frameHeight = 20;
        frame_.hotspotX = 10;
        frame_.hotspotY = 20;
        test.AddLocalPlayer();
        Controller().runState = kRunRunning;
        // A budget of 5 for every action keeps orders from being refused for lack of uses, so a
        // test that wants a refusal sets its own entry to 0.
        for (auto& group : Controller().groups)
            group.uses.fill(5);
        selected = Add(100, 1);
        // The selection is held twice, as a flag on the flimb and as the world's pointer, and both
        // are set by hand here because no selection key has run yet.
        selected->flags |= kFlimbSelected;
        World().selected = selected;
    }
    // The binding store is reached through a global function and outlives the fixture, so a
    // binding left in it would still be there for the next test.
    void TearDown() override { GetBindingStore().Clear(); }

    // Every flimb is placed at y 100, so tests vary only the horizontal distance. The sign of
    // walkSpeed gives the direction: a negative speed walks towards negative x.
    Flimb* Add(int16_t x, int16_t id, int8_t walkSpeed = 3)
    {
        Flimb* flimb = AddFlimb(x, 100, id, 0, kWalk, 0, kFlimbStartEnergy, 0, 1);
        flimb->animation = &frame_;
        flimb->walkSpeed = walkSpeed;
        return flimb;
    }

    static void Bind(const std::string& action, const std::string& key)
    {
        // The action must be built into the store before it is looked up, because the result of
        // FindByName is used without a null check.
        BindingStore& store = GetBindingStore();
        store.Build({{action}});
        store.FindByName(action)->keyNames[0] = key;
    }

    TestWorld test;
    SessionRecorder session;
    AnimSurface frame_;
    Flimb* selected = nullptr;
};

TEST_F(PlayKeysTest, ABoundActionKeyOrdersTheSelectedFlimb)
{
    // The key's action is found in the binding store and run through the action table.
    const auto runBoundKey = [](const std::string& key, bool down) {
        return RunBindableAction(KeyBindings::CommandForKey(key), down ? 1 : 0);
    };
    Bind("Clob", "C");
    EXPECT_TRUE(runBoundKey("C", true));
    // The first number is the id SetUp gave the selected flimb, so the order is known to have gone
    // to that one.
    EXPECT_EQ(session.requests, std::vector<std::string>{"type 1 0 255 0"});
    EXPECT_NE(World().actionKeyStamp, 0u);
    EXPECT_TRUE(runBoundKey("C", false));
    EXPECT_EQ(World().actionKeyStamp, 0u) << "a release clears the stamp";
    EXPECT_FALSE(runBoundKey("X", true)) << "an unbound key";

    // The earlier order is dropped so that the emptiness check below speaks only for the press
    // made while paused.
    session.requests.clear();
    Controller().runState = kRunPaused;
    runBoundKey("C", true);
    EXPECT_TRUE(session.requests.empty()) << "no orders while paused";
}

TEST_F(PlayKeysTest, OrdersCarryTheSelectionRequestAndThePreviewDelay)
{
    const auto forceLeft = ForceLeftKey;
    const auto forceRight = ForceRightKey;
    // A request holds 2 while its key is down, 1 after the release until one order has used it,
    // and 0 when off. The two sides exclude each other, so pressing right sets the left entry back
    // to 0.
    forceLeft(true);
    EXPECT_EQ(World().selectRequests[0], 2);
    forceRight(true);
    EXPECT_EQ(World().selectRequests[0], 0);
    EXPECT_EQ(World().selectRequests[1], 2);
    forceRight(false);
    EXPECT_EQ(World().selectRequests[1], 1) << "on for one more order";

    World().preview.soundPlayed = true;
    // The step count travels with the order: these 40 steps are the last number of the request
    // below. Sending the order also resets the preview, to state 0 and 1 step.
    World().preview.steps = 40;
    World().preview.state = 1;
    SelectAction(kDrill, 0, false);
    EXPECT_EQ(session.requests, std::vector<std::string>{"type 1 3 99 40"});
    EXPECT_EQ(World().selectRequests[1], 0) << "used up";
    EXPECT_EQ(World().preview.state, 0);
    EXPECT_EQ(World().preview.steps, 1);

    // With no release in between, the first press takes the entry from 0 to 2 and the second takes
    // it back to 0.
    forceLeft(true);
    forceLeft(true);
    EXPECT_EQ(World().selectRequests[0], 0) << "a second press switches it off";
}

TEST_F(PlayKeysTest, OrdersOutOfBudgetOrForSpectatorsAreNotSent)
{
    Controller().groups[0].uses[kMold] = 0;
    SelectAction(kMold, 0, false);
    // Clob still has its 5 uses, so only the spectator flag can hold this second order back.
    Controller().localPlayer->spectator = 1;
    SelectAction(kClob, 0, false);
    EXPECT_TRUE(session.requests.empty());
}

TEST_F(PlayKeysTest, GulpOrdersAskForTheWantedVariant)
{
    selected->flags |= kFlimbGulpVariant;
    SelectAction(kGulp, 1, false);
    EXPECT_EQ(session.requests, (std::vector<std::string>{"type 1 4 255 0", "gulp 1 0"}));
    session.requests.clear();
    Add(140, 2);
    // The link goes by id, and it brings flimb 2 into the expected requests although only flimb 1
    // is selected.
    selected->linkedId = 2;
    GulpKey(true);
    GulpUpKey(true);
    EXPECT_EQ(session.requests, (std::vector<std::string>{"gulp 1 0", "gulp 2 0", "gulp 1 1"}));
}

TEST_F(PlayKeysTest, TurnAndJumpKeysSteerQualifiedFlimbs)
{
    const auto right = WalkRightKey;
    const auto left = WalkLeftKey;
    const auto jump = JumpKey;
    right(true);
    left(true);
    jump(true);
    EXPECT_TRUE(session.requests.empty()) << "a plain walker is not steered";
    // With this attribute, press and release each send their own order: right gives 3 then 1, left
    // gives 2 then 0, and jump gives 4.
    selected->attributes = kAttrSteered;
    right(true);
    right(false);
    left(true);
    left(false);
    jump(true);
    // The second jump adds no request, since the flimb is already jumping: six key calls from here
    // on the attribute yield five orders.
    selected->flags2 |= kFlimbJumping;
    jump(true);
    EXPECT_EQ(session.requests, (std::vector<std::string>{"type 1 3 77 0", "type 1 1 77 0", "type 1 2 77 0",
                                                          "type 1 0 77 0", "type 1 4 77 0"}));
    session.requests.clear();
    // Without the attribute, only the console switch can let the next press through. The jumping
    // flag is still set and does not stop a turn.
    selected->attributes = 0;
    ScopedConsoleInt demigod("demigod", 1);
    right(true);
    EXPECT_EQ(session.requests, std::vector<std::string>{"type 1 3 77 0"}) << "god modes steer any flimb";
}

TEST_F(PlayKeysTest, SwitchKeys)
{
    // This key works while held: its switch is 0 from press to release, then 1 again.
    HideOwnTeamKey(true);
    EXPECT_EQ(World().overlaySwitches[0], 0);
    HideOwnTeamKey(false);
    EXPECT_EQ(World().overlaySwitches[0], 1);
    OverlaysOffKey(true);
    EXPECT_EQ(World().hideOverlays, 1);
    EXPECT_EQ(World().overlaySwitches, (std::array<uint8_t, 2>{0, 0}));
    OverlaysOffKey(false);
    EXPECT_EQ(World().overlaySwitches, (std::array<uint8_t, 2>{1, 1}));

    const auto quick = QuickKey;
    // The counters start at non-zero values so that their reset can be seen after the presses.
    World().quickCounters = {1, 2, 3};
    for (uint8_t expected : {1, 2, 0}) {
        // Only the press advances the state, which wraps after 2. The check comes after the
        // release, so a release that also advanced it would fail.
        quick(true);
        quick(false);
        EXPECT_EQ(World().quickState, expected);
    }
    EXPECT_TRUE(World().quickRedraw);
    EXPECT_EQ(World().quickCounters, (std::array<int32_t, 3>{}));

    ScopedConsoleInt follow("follow_selected", 1);
    FollowFlimbKey(true);
    EXPECT_EQ(ConsoleParam::Find("follow_selected")->GetInt(), 0);
    FollowFlimbKey(true);
    EXPECT_EQ(ConsoleParam::Find("follow_selected")->GetInt(), 1);

    // The first press replaces 75 and the second brings it back, so the key has to remember the
    // value it found.
    ScopedConsoleInt lag("lag", 75);
    ShowScoresKey(true);
    // The key asks for 4; "lag" itself keeps every pulse at 10 ms or more.
    EXPECT_EQ(ConsoleParam::Find("lag")->GetInt(), 10);
    ShowScoresKey(true);
    EXPECT_EQ(ConsoleParam::Find("lag")->GetInt(), 75);
}

TEST_F(PlayKeysTest, SelectionMovesToTheNearestFlimbOnThatSide)
{
    Add(40, 2);        // 60 to the left
    Add(70, 3);        // 30 to the left
    Add(60, 4, -3);    // 40 to the left, walking the other way
    Add(70, 7);        // as near as 3, found later
    Add(130, 5);       // 30 to the right
    Add(400, 6);       // too far
    SelectFlimbLeft(true);
    EXPECT_EQ(World().selected->id, 3) << "the first found wins a tie";
    EXPECT_EQ(session.requests, (std::vector<std::string>{"highlight 1 off", "highlight 3 on"}));

    session.requests.clear();
    World().selectRequests[0] = 2; // only flimbs walking towards negative x
    // From id 3 at x 70, the flimbs further right all walk at speed 3, so the selection stays. To
    // the left, id 4 at x 60 has speed -3 and qualifies.
    SelectFlimbRight(true);
    EXPECT_EQ(World().selected->id, 3) << "nothing to the right walks left";
    SelectFlimbLeft(true);
    EXPECT_EQ(World().selected->id, 4);
    // The filter has to go off again, or the last step could not return to id 3, which walks
    // right.
    World().selectRequests[0] = 0;

    SelectFlimbRight(false);
    EXPECT_EQ(World().selected->id, 4) << "a release does nothing";
    Controller().runState = kRunPaused;
    SelectFlimbRight(true);
    EXPECT_EQ(World().selected->id, 4);
    Controller().runState = kRunRunning;
    // From x 60, ids 3 and 7 are both 10 away, and the first found wins again.
    SelectFlimbRight(true);
    EXPECT_EQ(World().selected->id, 3) << "the nearest right of 60";
}

TEST_F(PlayKeysTest, LandscapeKeysNeedARunningGameAndTheirSwitches)
{
    GameViewHooks hooks;
    hooks.makeGameViewCurrent = [](void*&) { return true; };
    // A fixed mouse point gives the create request known numbers, 12 and 34.
    hooks.mouseWorldPoint = [](int32_t& x, int32_t& y) { x = 12, y = 34; };
    SetGameViewHooks(hooks);
    EXPECT_FALSE(LandscapeOnKey(kKeyInsert, 1)) << "god mode is off";
    ScopedConsoleInt god("god", 1);
    ScopedConsoleInt debug("debug_mode", 1);
    EXPECT_FALSE(LandscapeOnKey(kKeyInsert, 0)) << "a release";
    EXPECT_TRUE(LandscapeOnKey(kKeyInsert, 1));
    EXPECT_EQ(session.requests, std::vector<std::string>{"create 12 34 0 0"});
    EXPECT_TRUE(LandscapeOnKey(kKeyF11, 1));
    EXPECT_FALSE(LandscapeOnKey(0x10, 1));
    // Both console switches stay on, so only the run state can refuse the next two presses. The
    // final count of 1 also shows that F11 sent no request.
    Controller().runState = kRunPaused;
    EXPECT_FALSE(LandscapeOnKey(kKeyInsert, 1));
    Controller().runState = kRunNone;
    EXPECT_FALSE(LandscapeOnKey(kKeyInsert, 1));
    EXPECT_EQ(session.requests.size(), 1u);
}

TEST_F(PlayKeysTest, TheLandscapesChildrenTakeAKeyBeforeItsOwnKeys)
{
    // A manned device's panel is a child of the landscape: its keys must not reach the mode's
    // bindings (which scroll the camera with the arrows) or the debugging keys first.
    class KeyTaker final : public Primitive {
    public:
        int OnKey(int value, int code, bool, IInputDevice&) override
        {
            // Returning 0 leaves the key to the landscape, which the F11 press below depends on.
            if (code != kKeyInsert)
                return 0;
            taken.push_back(value);
            return 1;
        }
        std::vector<int> taken;
    };
    // The hooks and switches are set so that Insert would create a flimb if it got past the child.
    // Without them, the empty request list would prove nothing.
    GameViewHooks hooks;
    hooks.makeGameViewCurrent = [](void*&) { return true; };
    hooks.mouseWorldPoint = [](int32_t& x, int32_t& y) { x = 12, y = 34; };
    SetGameViewHooks(hooks);
    ScopedConsoleInt god("god", 1);
    ScopedConsoleInt debug("debug_mode", 1);
    Landscape land;
    KeyTaker taker;
    // The child lives on the stack, so it must not be deleted on closing.
    taker.deleteWhenClosed = 0;
    land.AddChild(&taker);
    EXPECT_EQ(land.OnKey(1, kKeyInsert, false, kbManager), 1);
    EXPECT_EQ(taker.taken, std::vector<int>{1});
    EXPECT_TRUE(session.requests.empty()) << "the debugging key did not act";
    EXPECT_EQ(land.OnKey(1, kKeyF11, false, kbManager), 1) << "a key no child takes still reaches the landscape";
    // Locals are destroyed in reverse order, the child before the landscape, so it is detached
    // first to leave no pointer to a dead object.
    land.RemoveChild(&taker, false);
}

TEST(PlayKeyTable, TheBindingTableRunsThePlayKeys)
{
    // Each play key is reached through its row of the key binding table.
    for (const char* name : {"Clob", "Gulp", "GulpUp", "WalkLeft", "Jump", "LeftFlimb", "RightFlimb", "HideOwnTeam",
                             "Quick", "FollowFlimb", "HoldBelt", "ForceLeft", "ForceRight", "ShowScores"}) {
        const BindableAction* action = FindBindableAction(name);
        // A missing row ends the test here, before the null pointer is used on the next line.
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->handler) << name;
    }
    const PlayKeyHooks& installed = InstalledPlayKeyHooks();
    for (int key = 0; key < static_cast<int>(PlayKey::kCount); ++key)
        EXPECT_NE(installed.keys[key], nullptr) << "play key " << key << " has its handler";
    EXPECT_NE(installed.landscapeKey, nullptr);
    const BindableAction* left = FindBindableAction("LeftFlimb");
    EXPECT_EQ(left->category, "Advanced");
    EXPECT_EQ(left->description, "Select the nearest flimb to the left of the currently selected flimb.");
}

// Each play row of the binding table runs its own play key, press and release alike.
TEST(PlayKeyTable, EachPlayRowRunsItsOwnKey)
{
    // Static because the recording lambdas capture nothing and so can reach only static storage.
    static std::vector<std::pair<int, bool>> ran;
    // Kept by value, so the real handlers survive the two replacements below and can be put back
    // at the end.
    const PlayKeyHooks installed = InstalledPlayKeyHooks();
    PlayKeyHooks recorder;
    // The fold makes one lambda per index, with the index fixed at compile time: the handler in
    // slot 4 records 4 together with the press state.
    [&recorder]<size_t... I>(std::index_sequence<I...>) {
        ((recorder.keys[I] = [](bool down) { ran.emplace_back(static_cast<int>(I), down); }), ...);
    }(std::make_index_sequence<static_cast<size_t>(PlayKey::kCount)>());
    SetPlayKeyHooks(recorder);
    const std::pair<const char*, PlayKey> rows[] = {
        {"Clob", PlayKey::kClob}, {"Mold", PlayKey::kMold}, {"Nova", PlayKey::kNova},
        {"Drill", PlayKey::kDrill}, {"Gulp", PlayKey::kGulp}, {"Doppel", PlayKey::kDoppel},
        {"Atomize", PlayKey::kAtomize}, {"Lop", PlayKey::kLop}, {"Puff", PlayKey::kPuff},
        {"Spin", PlayKey::kSpin}, {"GulpUp", PlayKey::kGulpUp}, {"Walk", PlayKey::kWalk},
        {"ShowScores", PlayKey::kShowScores}, {"WalkLeft", PlayKey::kWalkLeft}, {"WalkRight", PlayKey::kWalkRight},
        {"Jump", PlayKey::kJump}, {"LeftFlimb", PlayKey::kLeftFlimb}, {"RightFlimb", PlayKey::kRightFlimb},
        {"HideOwnTeam", PlayKey::kHideOwnTeam}, {"HideOtherTeams", PlayKey::kHideOtherTeams}, {"Quick", PlayKey::kQuick},
        {"FollowFlimb", PlayKey::kFollowFlimb}, {"HoldBelt", PlayKey::kHoldBelt}, {"ForceLeft", PlayKey::kForceLeft},
        {"ForceRight", PlayKey::kForceRight},
    };
    // A play key added to the enum without a row here stops the build.
    static_assert(std::size(rows) == static_cast<size_t>(PlayKey::kCount));
    for (const auto& [name, key] : rows) {
        ran.clear();
        EXPECT_TRUE(RunBindableAction(name, 1)) << name;
        EXPECT_TRUE(RunBindableAction(name, 0)) << name;
        const int index = static_cast<int>(key);
        // The whole list is compared, so a row that ran another key, ran twice or dropped the
        // release would fail.
        EXPECT_EQ(ran, (std::vector<std::pair<int, bool>>{{index, true}, {index, false}})) << name;
    }
    // With empty hooks the row is still found, so the run reports true although no handler is
    // called. The landscape key reports false.
    SetPlayKeyHooks(PlayKeyHooks{});
    ran.clear();
    EXPECT_TRUE(RunBindableAction("Clob", 1)) << "without the views a play key does nothing";
    EXPECT_FALSE(RunLandscapeKey(0x10, 1, nullptr));
    EXPECT_TRUE(ran.empty());
    // The hooks are shared by the whole program, and the table test above expects every handler to
    // be installed, whatever order the tests run in.
    SetPlayKeyHooks(installed);
}

} // namespace
