// The freezer turret: boarding and re-boarding, the barrel's limits, the cool-down after a
// shot, the shot itself per direction, following a flimb, a full particle pool, losing the
// ground, odd gun types, the mouse strip and the trap-state requests of its controls.
#include "tests/support/MannedDeviceHarness.h"

#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/LayoutPanel.h"
#include "gui/SliderBar.h"
#include "platform/input/DeviceEvent.h"
#include "traps/FreezerTrap.h"
#include "world/FlimbTable.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a manned turret through the test harness: a trap is built from XML text, a flimb is put
// on its spot, and Step runs the updates in which boarding, shots and leaving happen. Keys and
// clicks leave a request in the fake session, and the trap changes at the following Step, so tests
// check the request first, then step, then check the trap. Requests, sounds and events pile up in
// recorder lists that are compared whole, which is why they are cleared before the action under
// test. Some tests call Activate or Update directly to look at one moment without the rest of the
// world moving.
constexpr int kGround = 150;

class FreezerTrapTest : public MannedDeviceHarness {
protected:
    void SetUp() override
    {
        MannedDeviceHarness::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so this check is needed
        // to keep the ground from being loaded into a half-built world.
        if (HasFatalFailure())
            return;
        LoadGround(400, 200, kGround);
    }
    FreezerTrap* AddFreezer(const std::string& children = "", int x = 200, int y = kGround - 1)
    {
        // The cast gives null if the text makes no trap or one of another class. Callers use the
        // pointer unchecked, so a wrong type name shows up as a crash in the test.
        return dynamic_cast<FreezerTrap*>(AddTrapXml("<trap><type>Blaster</type><x>" + std::to_string(x) +
                                                     "</x><y>" + std::to_string(y) + "</y>" + children + "</trap>"));
    }
    // A turret manned by a flimb of the local player, past the first cool-down.
    FreezerTrap* Manned(Flimb*& rider, const std::string& children = "")
    {
        FreezerTrap* trap = AddFreezer(children);
        rider = LocalFlimb(200, kGround - 1);
        // Boarding happens in the first of these updates. The rest wait out the cool-down, during
        // which controls are swallowed without a request.
        Step(FreezerTrap::kCooldownUpdates);
        EXPECT_EQ(trap->rider, rider);
        // Boarding leaves a sound behind, and the tests compare whole lists, so both recorders
        // start empty from here.
        session->requests.clear();
        sounds.clear();
        return trap;
    }
    // Builds the line the fake session records for a trap request. The defaults stand for a
    // request that only carries new trap state, such as a turn or a leave: "trap 7 0 -1" for id 7.
    // A shot has 1 and the id of the rider instead.
    std::string Request(const Trap& trap, int activate = 0, int flimbId = -1) const
    {
        return "trap " + std::to_string(trap.id) + " " + std::to_string(activate) + " " + std::to_string(flimbId);
    }
};

TEST_F(FreezerTrapTest, AFlimbBoardsWithSoundAndEventAndOnlyOfItsGroup)
{
    FreezerTrap* open = AddFreezer();
    // The number picks the event to record: in these tests 0 is boarding, 1 a shot and 2 the end
    // of a ride. The recorded text is the trap id, a colon and that number.
    Listen(*open, 0);
    Flimb* flimb = PlaceAt(200, kGround - 1, 2);
    Step();
    EXPECT_EQ(open->rider, flimb);
    EXPECT_EQ(flimb->type, kEntangle);
    EXPECT_EQ(flimb->anim, 3);
    EXPECT_EQ(flimb->x, 200);
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(open->id) + ":0"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"50 at 200,149"}));

    // The first turret has no group child and took its flimb at once. This one asks for group 3,
    // so the flimb standing on it is passed over until its group is changed, and the next update
    // takes it.
    FreezerTrap* picky = AddFreezer("<group>3</group>", 300);
    Flimb* other = PlaceAt(300, kGround - 1, 2);
    Step();
    EXPECT_EQ(picky->rider, nullptr);
    other->group = 3;
    Step();
    EXPECT_EQ(picky->rider, other);
}

TEST_F(FreezerTrapTest, TheAngleStopsAtItsLimitsWithoutARequest)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    struct Case {
        int start, key, stop;
    };
    // Each start lies one degree inside a limit, so a single turn has to end exactly on 210 or
    // -30, however large the turning step is.
    for (const Case& c : {Case{209, kDeviceKeyLeft, 210}, Case{-29, kDeviceKeyRight, -30}}) {
        trap->freezeAngle = c.start;
        EXPECT_EQ(Key(*trap, c.key), 1);
        EXPECT_EQ(trap->freezeAngle, c.start) << "a control only asks";
        EXPECT_EQ(session->requests, (std::vector<std::string>{Request(*trap)}));
        Step();
        EXPECT_EQ(trap->freezeAngle, c.stop);
        session->requests.clear();
        // The last argument is the key's state, with 2 for a key still held down. The return value
        // 1 means the key was taken, so it goes no further even though the barrel cannot move.
        EXPECT_EQ(Key(*trap, c.key, 2), 1) << "held at the limit: taken, nothing asked";
        EXPECT_TRUE(session->requests.empty());
    }
}

TEST_F(FreezerTrapTest, ControlsAreInertForTenUpdatesAfterAShot)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    EXPECT_EQ(Key(*trap, KeyCode("A")), 1);
    EXPECT_EQ(session->requests, (std::vector<std::string>{Request(*trap, 1, rider->id)}));
    session->requests.clear();
    Step(); // the shot is taken at its update
    // The shot stores the counter of the update it was taken in, and Step moves the counter on
    // afterwards, hence the difference of one.
    const uint32_t shotAt = trap->lastFireUpdate;
    EXPECT_EQ(shotAt + 1, World().clock.updateCounter);
    EXPECT_EQ(LiveShots().size(), 1u);

    // The game view's screen is the world here: the body box swallows clicks, the rest passes.
    while (World().clock.updateCounter < shotAt + FreezerTrap::kCooldownUpdates) {
        // With a cool-down of ten, the loop runs for the counters shotAt + 1 to shotAt + 9. Keys
        // are still taken in that time but ask for nothing, and at shotAt + 10 the same key sends
        // a request again.
        EXPECT_EQ(Key(*trap, kDeviceKeyLeft), 1);
        EXPECT_EQ(Key(*trap, KeyCode("B")), 1);
        EXPECT_NE(trap->GuiPart()->OnLeftButton(200, kGround - 1 + 20, 2), nullptr);
        // This point is on the strip when the turret is ready and turns it, as the strip test
        // shows. During the cool-down it lies outside the box that swallows clicks, so the click
        // passes through.
        EXPECT_EQ(trap->GuiPart()->OnLeftButton(200 + 40, kGround - 1 + 20, 2), nullptr);
        Step();
    }
    EXPECT_TRUE(session->requests.empty());
    EXPECT_EQ(Key(*trap, kDeviceKeyLeft), 1);
    EXPECT_EQ(session->requests, (std::vector<std::string>{Request(*trap)}));
}

TEST_F(FreezerTrapTest, TheKeyboardsButtonDownValueFiresAndLeaves)
{
    // The keyboard hands a press over as its button-down value, not as 1.
    const int press = static_cast<int>(platform::kButtonDown);
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    EXPECT_EQ(Key(*trap, KeyCode("A"), press), 1);
    EXPECT_EQ(session->requests, (std::vector<std::string>{Request(*trap, 1, rider->id)}));
    // The first update takes the shot and the others outlast its cool-down. Without them the leave
    // key would be swallowed and no request recorded.
    Step(FreezerTrap::kCooldownUpdates + 1);
    session->requests.clear();
    EXPECT_EQ(Key(*trap, KeyCode("B"), press), 1);
    EXPECT_EQ(session->requests, (std::vector<std::string>{Request(*trap)}));
    Step();
    EXPECT_EQ(trap->rider, nullptr);
}

TEST_F(FreezerTrapTest, TheControlStripTurnsFiresAndEjects)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    const int stripY = kGround - 1 + 20;
    struct Case {
        int x, phase;
        const char* expected; // empty: nothing sent
    };
    // Positions are relative to the turret at x 200: the outer spots at 40 turn it, 10 to the left
    // fires and 10 to the right leaves. The fire spot takes phase 1 without sending anything and
    // acts on phase 2. Leaving is listed as "turn" because both record the same request line and
    // differ only in the trap state sent along. It has to stay last, since the checks after the
    // loop read the state it sent.
    const Case cases[] = {
        {200 - 40, 1, "turn"}, {200 + 40, 2, "turn"}, {200 - 10, 1, ""},
        {200 - 10, 2, "shot"}, {200 + 10, 2, "turn"},
    };
    for (const Case& c : cases) {
        // No update runs between the clicks, so the requested shot is not taken and starts no
        // cool-down that would silence the next case.
        session->requests.clear();
        session->trapStates.clear();
        EXPECT_NE(trap->GuiPart()->OnLeftButton(c.x, stripY, c.phase), nullptr) << c.x;
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(session->requests.empty()) << c.x;
            continue;
        }
        ASSERT_EQ(session->requests.size(), 1u) << c.x;
        const bool shot = std::string(c.expected) == "shot";
        EXPECT_EQ(session->requests[0], shot ? Request(*trap, 1, rider->id) : Request(*trap)) << c.x;
    }
    // The last one asked to leave: the document carries the request, the turret kept none.
    EXPECT_EQ(trap->doEject, 0);
    EXPECT_NE(session->trapStates.back().xml.find("<do_eject>1</do_eject>"), std::string::npos);
    // Above the strip nothing is taken; another group's player cannot click.
    EXPECT_EQ(trap->GuiPart()->OnLeftButton(200 - 40, kGround - 1 + 5, 1), nullptr);
    // The point is the one that turned the turret in the first case, so the refusal can only come
    // from the changed group.
    Controller().localPlayer->group = 4;
    EXPECT_EQ(trap->GuiPart()->OnLeftButton(200 - 40, stripY, 1), nullptr);
}

TEST_F(FreezerTrapTest, TheShotStartsAtTheMuzzleAndFliesAlongTheAim)
{
    struct Case {
        float rotation;
        int gunType;
        int startX, startY;
        float vx, vy;
    };
    // The turret at (200, 100) aiming at 90 degrees from its own up: the pivot lies 30
    // pixels against its gravity and the muzzle 110 further along the aim.
    const Case cases[] = {
        {0.0f, 0, 200, 100 - 140, 0.0f, -32.0f},
        {180.0f, 1, 200, 100 + 140, 0.0f, 32.0f},
        {90.0f, 0, 200 - 140, 100, -32.0f, 0.0f},
        {270.0f, 1, 200 + 140, 100, 32.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        FreezerTrap* trap = AddFreezer("<gun_type>" + std::to_string(c.gunType) + "</gun_type>", 200, 100);
        trap->rotation = c.rotation;
        // The flimb stands far from the turret and is made its rider by hand, so no boarding or
        // update is involved. The shot is then read where it started, before it has moved.
        Flimb* rider = PlaceAt(10, 140, 1, 3);
        trap->rider = rider;
        sounds.clear();
        trap->Activate(rider);
        const std::vector<Particle> shots = LiveShots();
        ASSERT_EQ(shots.size(), 1u);
        const Particle& shot = shots[0];
        EXPECT_EQ(shot.WorldX(), float(c.startX));
        EXPECT_EQ(shot.WorldY(), float(c.startY));
        // The speed comes out of sine and cosine, so a part that should be zero may be off by a
        // tiny amount. The start position has to match exactly.
        EXPECT_NEAR(shot.vx, c.vx, 1e-4);
        EXPECT_NEAR(shot.vy, c.vy, 1e-4);
        EXPECT_EQ(shot.owner, rider);
        // The 3 is the last value given to PlaceAt. It stays the same while the turret's rotation
        // changes from case to case, so the shot takes its gravity from the flimb.
        EXPECT_EQ(shot.gravity, 3);
        EXPECT_EQ(shot.bounces, 1);
        EXPECT_EQ(shot.behaviour, c.gunType ? ParticleBehaviour::Fireball : ParticleBehaviour::IceMissile);
        // An ice shot gets some spin between -60 and -31, so a range is checked and not one value.
        // A fire shot has none.
        if (c.gunType == 0) {
            EXPECT_GE(shot.spin, -60.0f);
            EXPECT_LE(shot.spin, -31.0f);
        } else {
            EXPECT_EQ(shot.spin, 0.0f);
        }
        EXPECT_EQ(trap->firing, 1);
        EXPECT_EQ(sounds, (std::vector<std::string>{"59 at 200,100"}));
        // The turret lets go of the hand-set rider before both are deleted. The pool is emptied
        // too, because the next case expects to find exactly one shot.
        trap->rider = nullptr;
        particles.ResetPool();
        particles.SetEnabled(true);
        DeleteAllTraps();
        ClearWorldFlimbs(World());
    }
}

TEST_F(FreezerTrapTest, AFullPoolLosesTheShotButKeepsTheCooldown)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    Listen(*trap, 1);
    // Takes particles until the pool returns null, which leaves no slot for the shot.
    while (particles.AllocParticle(true, ParticleRole::Simulation)) {
    }
    trap->Activate(rider);
    EXPECT_EQ(events, (std::vector<std::string>{}));
    Step(); // the listener hears it at the end of the trap pass
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(trap->id) + ":1"}));
    // The lost shot gives no firing state and no sound, but the event is still raised and the
    // cool-down still starts, so a full pool does not allow faster firing.
    EXPECT_EQ(trap->firing, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(trap->CoolingDown());
}

TEST_F(FreezerTrapTest, FollowingAimsAtTheHeadWithHalfATurnUpsideDown)
{
    for (const float rotation : {0.0f, 180.0f}) {
        SCOPED_TRACE(rotation);
        FreezerTrap* trap = AddFreezer("<follow_flimb>1</follow_flimb>", 200, 100);
        trap->rotation = rotation;
        Flimb* target = PlaceAt(320, 140, 1);
        // The pivot lies 30 pixels from the turret's y of 100 against its own gravity: 70 when
        // upright, 130 when upside down.
        const int pivotY = rotation == 0.0f ? 70 : 130;
        // The target is read anew at each call, so the same function gives the right angle after
        // the flimb has been moved.
        auto expected = [&] {
            int32_t tx = 0, ty = 0;
            target->GetTopPoint(tx, ty);
            // The y difference is negated because y grows downwards on the screen while angles
            // grow upwards. A head at (80, 130) seen from the pivot (200, 70) gives atan2(-60,
            // -120), about -153 degrees, well past the -30 at which turning by key stops.
            const double degrees = std::atan2(-(ty - pivotY), tx - 200) * 180.0 / 3.141592653589793;
            // Rounds to the nearest degree, unlike the goo gun, which cuts the fraction off. The
            // half turn is added without wrapping, so the result can go beyond 210.
            return static_cast<int>(std::lround(degrees)) + (rotation == 0.0f ? 0 : 180);
        };
        trap->Activate(target);
        EXPECT_EQ(trap->followTarget, target);
        EXPECT_EQ(trap->freezeAngle, expected());
        target->x = 80;
        // Runs the turret's own pass alone, so the target stays where it was just put.
        trap->Update();
        EXPECT_EQ(trap->freezeAngle, expected()) << "the aim follows the flimb, unclamped";
        target->flags &= static_cast<uint8_t>(~kFlimbInWorld);
        Step(); // the world removes it and tells the traps
        EXPECT_EQ(trap->followTarget, nullptr);
        DeleteAllTraps();
        ClearWorldFlimbs(World());
    }
}

TEST_F(FreezerTrapTest, AnEjectedFlimbBoardsAgainOnlyAfterMoreThanFourUpdatesAway)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    Listen(*trap, 2);
    EXPECT_EQ(Key(*trap, KeyCode("B")), 1);
    Step();
    EXPECT_EQ(trap->rider, nullptr);
    EXPECT_EQ(rider->type, kWalk);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(trap->id) + ":2"}));
    // Pins the flimb at x for a number of updates and returns the index of the update in which it
    // boarded, or -1 if it did not. The position is written again before each update, because a
    // walking flimb would otherwise leave the spot by itself.
    auto hold = [&](int x, int updates) {
        for (int i = 0; i < updates; ++i) {
            rider->x = rider->prevX = static_cast<int16_t>(x);
            rider->y = kGround - 1;
            Step();
            if (trap->rider)
                return i;
        }
        return -1;
    };
    EXPECT_EQ(hold(200, 8), -1) << "standing in the area keeps it touched";
    EXPECT_EQ(hold(300, 4), -1);
    EXPECT_EQ(hold(200, 3), -1) << "four updates away are not enough";
    // Coming back after four updates touched the turret again and restarted the count, so five
    // fresh updates away are needed and the earlier four do not add up.
    EXPECT_EQ(hold(300, 5), -1);
    EXPECT_EQ(hold(200, 1), 0) << "five updates away are";
    EXPECT_EQ(trap->rider, rider);
}

TEST_F(FreezerTrapTest, LosingTheGroundOrTheRiderEndsTheRide)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    Listen(*trap, 2);
    // Removes the land from x 190 to 210 and y 140 to 170, which is what the turret at (200, 149)
    // stands on.
    Land().SetPixel(0, true, 0, 190, kGround - 10, 210, kGround + 20);
    Step(2);
    EXPECT_EQ(trap->rider, nullptr);
    EXPECT_EQ(rider->type, kWalk);
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(trap->id) + ":2"}));

    // Placed at 320, away from the hole, so that the second ride can end only through its flimb.
    FreezerTrap* second = AddFreezer("", 320);
    Flimb* other = PlaceAt(320, kGround - 1, 0);
    Step();
    ASSERT_EQ(second->rider, other);
    other->flags &= static_cast<uint8_t>(~kFlimbInWorld);
    Step();
    EXPECT_EQ(second->rider, nullptr) << "a flimb leaving the world is forgotten";
}

TEST_F(FreezerTrapTest, AnEmptyTurretFallsWhenAllowed)
{
    FreezerTrap* trap = AddFreezer("", 100, 60);
    trap->allow_fall = 1; // no file child: the kind's row leaves it out
    Step(3);
    // Three updates bring it from 60 to 66, so an empty turret falls 2 pixels per update.
    EXPECT_EQ(trap->y, 66.0f);
    trap->y = kGround;
    Step();
    EXPECT_EQ(trap->y, float(kGround)) << "it stops on land";
}

TEST_F(FreezerTrapTest, AGunTypeOtherThanIceOrFireHasNoBarrelAndFiresNothing)
{
    FreezerTrap* trap = AddFreezer("<gun_type>5</gun_type>");
    Listen(*trap, 1);
    EXPECT_NE(trap->sprite, nullptr);
    EXPECT_EQ(trap->barrelSheet, nullptr);
    // No flimb is needed here: with this gun type Activate starts the cool-down and stops short of
    // making a shot.
    trap->Activate(nullptr);
    EXPECT_TRUE(LiveShots().empty());
    EXPECT_EQ(trap->firing, 0);
    EXPECT_TRUE(trap->CoolingDown());
    const gfx::RECT bounds = trap->GetBounds();
    // The top is 149 - 38 = 111, from the body alone. With a barrel pointing up it reaches 7 or
    // higher, as the next test shows.
    EXPECT_EQ(bounds.top, kGround - 1 - 38) << "no barrel widens the bounds";
}

TEST_F(FreezerTrapTest, TheBoundsHoldTheBarrelAtItsAim)
{
    FreezerTrap* trap = AddFreezer();
    const gfx::RECT up = trap->GetBounds();
    // A new turret aims straight up: from y 149 the pivot is 30 higher and the barrel reaches at
    // least 112 further, so the top is at 7 or above.
    EXPECT_LE(up.top, kGround - 1 - 30 - 112);
    // The bounds follow the angle at the next call, without an update in between. At 0 degrees the
    // barrel lies level, reaching right to 312 or more, and the top edge comes down.
    trap->freezeAngle = 0;
    const gfx::RECT right = trap->GetBounds();
    EXPECT_GE(right.right, 200 + 112);
    EXPECT_GT(right.top, up.top);
}

TEST_F(FreezerTrapTest, OnlyTheLocalPlayersSelectedRiderSteers)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    // The highlighted id and the selected flag are broken one at a time and put back, so each
    // refusal has a single cause. A return of 0 leaves the key to others.
    Controller().localPlayer->highlightedFlimb = rider->id + 1;
    EXPECT_EQ(Key(*trap, kDeviceKeyLeft), 0);
    Controller().localPlayer->highlightedFlimb = rider->id;
    rider->flags &= static_cast<uint8_t>(~kFlimbSelected);
    EXPECT_EQ(Key(*trap, kDeviceKeyLeft), 0);
    rider->flags |= kFlimbSelected;
    EXPECT_EQ(Key(*trap, KeyCode("C")), 0) << "a key of no control passes on";
    EXPECT_EQ(Key(*trap, kDeviceKeyUp), 1) << "up is swallowed";
    EXPECT_TRUE(session->requests.empty());
}

} // namespace

namespace {

TEST_F(FreezerTrapTest, ThePanelSetsTheAngleWithinItsRangeTheGroupTheGunAndFollowing)
{
    FreezerTrap* trap = AddFreezer();
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
    ASSERT_NE(panel, nullptr);
    auto* angle = dynamic_cast<GraphicSliderBar*>(panel->Find("curr_angle"));
    auto* gun = dynamic_cast<ComboBox*>(panel->Find("gunType"));
    auto* group = dynamic_cast<ComboBox*>(panel->Find("group"));
    auto* follow = dynamic_cast<CheckBox*>(panel->Find("follow_flimb"));
    // A control that is missing or of another class comes back as null from the casts, and the
    // test stops here before using it.
    ASSERT_TRUE(angle && gun && group && follow);
    // 250 lies beyond the upper limit, so applying the panel must cut it down to the limit and not
    // refuse the value.
    angle->SetValue(250.0f, true);
    gun->SetSelection(1, true);
    gun->pressed = 1;
    group->SetSelection(3, true);
    group->pressed = 1;
    follow->SetChecked(true, true, true);
    ASSERT_TRUE(ApplyTrapPanel(*trap, panel.get()));
    EXPECT_EQ(trap->freezeAngle, FreezerTrap::kMaxAngle);
    EXPECT_EQ(trap->gunType, FreezerTrap::kFire);
    EXPECT_EQ(trap->group, 3);
    EXPECT_EQ(trap->followFlimb, 1);
    EXPECT_NE(trap->barrelSheet, nullptr) << "the fire barrel is loaded at once";
}

} // namespace

namespace {

TEST_F(FreezerTrapTest, ACopyTakesNoInputAndLeavesTheRiderAlone)
{
    Flimb* rider = nullptr;
    FreezerTrap* trap = Manned(rider);
    std::unique_ptr<Trap> copy = trap->Duplicate();
    ASSERT_NE(copy, nullptr);
    // The copy holds the same rider pointer as the original, but its control part hangs on no
    // parent, so no keys or clicks reach it there.
    EXPECT_EQ(static_cast<FreezerTrap&>(*copy).rider, rider);
    EXPECT_EQ(copy->GuiPart()->parent, nullptr);
    EXPECT_EQ(trap->GuiPart()->parent, &Land());
    // Destroying the copy is the critical moment: both traps point at the rider, and a release
    // here would set a flimb walking that the original still holds.
    copy.reset();
    EXPECT_EQ(rider->type, kEntangle) << "the copy let nobody go";
    EXPECT_EQ(trap->rider, rider);
}

} // namespace
