// The teleport trap: destinations by mode, the pad's contact point, the squeeze animation
// and its queue, the limit, pickups, events, loading and the panel.
#include "tests/support/RecordingTrap.h"
#include "tests/support/TrapFixture.h"

#include "game/GameController.h"
#include "traps/TelePortTrap.h"
#include "world/FlimbTable.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// Checks a trap that moves flimbs from its contact point to a destination, partly by calling its
// methods directly and partly by running updates on a small map. In a run, contact fires the
// trap's link, counts `remaining` down and puts the flimb in `pending`; later updates shrink it,
// move it and stretch it back, after which its entry goes. A pickup and the preview copy bypass
// that queue and move at once. The tests that run updates build on AddPad and PlaceOnPad, which
// rely on the floor laid by SetUp.
class TelePortTrapTest : public TrapFixture {
protected:
    void SetUp() override
    {
        TrapFixture::SetUp();
        LoadMap({}, {}, 512, 256);
        // The floor's top row is y = 200, the height at which both the pad and the flimbs are put,
        // and it reaches the map's last column and row (511, 255).
        Fill(1, 0, 200, 511, 255);
    }
    // A pad on the floor at x = 100, sending flimbs to (400, 200).
    TelePortTrap* AddPad(int32_t max = 0)
    {
        TelePortTrap* pad = AddTrap<TelePortTrap>(TelePortTrap::kKind, 100.0f, 200.0f);
        pad->destx = 400;
        pad->desty = 200;
        pad->teleport_max = max;
        // Setting teleport_max by hand does not touch the countdown, so it is set here too: 0
        // gives -1, which stands for no limit, and 2 gives 2.
        pad->remaining = max == 0 ? -1 : max;
        pad->audible = 0;
        return pad;
    }
    // A flimb standing still on the pad's contact point.
    Flimb* PlaceOnPad(int x = 100)
    {
        Flimb* flimb = Place(x, 200, kWalk);
        // Without a speed the flimb is still in contact at the next update, so what happens to it
        // comes from the pad and not from its own walk.
        flimb->walkSpeed = 0;
        return flimb;
    }
};

TEST_F(TelePortTrapTest, DestinationsByMode)
{
    struct Case {
        int32_t mode;
        int8_t walk;
        int16_t toX, toY;
    } cases[] = {
        {TelePortTrap::kAbsolute, 3, 40, 10},
        {TelePortTrap::kRelative, -3, 140, 110},
        {TelePortTrap::kRelativeLocal, 3, 140, 110},
        {TelePortTrap::kRelativeLocal, -3, 60, 110}, // walking left: 40 to its left
        {7, 3, 100, 100},                             // no such mode: stays
    };
    // The flimb starts at (100, 100) and the destination is (40, 10): absolute gives that point
    // itself, relative gives 100 + 40 and 100 + 10. In the local mode the walking direction
    // mirrors x only, so y is 110 both ways.
    auto pad = MakeTrap<TelePortTrap>(TelePortTrap::kKind);
    pad->destx = 40;
    pad->desty = 10;
    for (const Case& c : cases) {
        Flimb flimb{};
        flimb.Init();
        flimb.x = flimb.prevX = 100;
        flimb.y = flimb.prevY = 100;
        flimb.walkSpeed = c.walk;
        pad->mode = c.mode;
        pad->MoveToDestination(flimb);
        EXPECT_EQ(flimb.x, c.toX) << c.mode << " " << int(c.walk);
        EXPECT_EQ(flimb.y, c.toY) << c.mode;
        // The previous position has to follow the jump, so that no step from the old place to the
        // new one remains.
        EXPECT_EQ(flimb.prevX, flimb.x);
        EXPECT_EQ(flimb.prevY, flimb.y);
    }
}

TEST_F(TelePortTrapTest, TheContactPointLiesAboveThePadAlongItsGravity)
{
    auto pad = MakeTrap<TelePortTrap>(TelePortTrap::kKind);
    pad->x = 100.7f;
    pad->y = 50.2f;
    // At this scale the point lies 50 pixels from the pad, against the pull: unrotated, 50.2 - 50
    // is 0.2 and gives 0; at 270 degrees, 100.7 + 50 is 150.7 and gives 150. Fractions are
    // dropped, not rounded.
    pad->scale_y = 2.0f;
    const struct {
        float rotation;
        int32_t px, py;
    } cases[] = {{0, 100, 0}, {180, 100, 100}, {270, 150, 50}, {90, 50, 50}};
    for (const auto& c : cases) {
        pad->rotation = c.rotation;
        int32_t px = 0, py = 0;
        pad->ContactPoint(px, py);
        EXPECT_EQ(px, c.px) << c.rotation;
        EXPECT_EQ(py, c.py) << c.rotation;
    }
}

TEST_F(TelePortTrapTest, AFlimbIsSqueezedMovedAndStretchedBack)
{
    TelePortTrap* pad = AddPad();
    Flimb* flimb = PlaceOnPad();
    // The first update only queues the flimb; the loop below therefore counts from 2, so that i is
    // the number of updates run so far.
    Run(1);
    ASSERT_EQ(pad->pending.size(), 1u);
    float smallest = 1.0f;
    int moved = 0;
    // Sixty updates are the upper bound, so a queue that never empties ends in a failed check
    // instead of an endless loop.
    for (int i = 2; i <= 60 && !pad->pending.empty(); ++i) {
        Run(1);
        smallest = std::min(smallest, flimb->drawScaleX);
        if (!moved && flimb->x == 400)
            moved = i;
        if (!moved) {
            EXPECT_EQ(flimb->x, 100) << i; // held on the pad while it shrinks
        }
    }
    EXPECT_TRUE(pad->pending.empty());
    // The move waits for the squeeze: it may come at update 4 at the earliest.
    EXPECT_GT(moved, 3);
    EXPECT_FLOAT_EQ(smallest, 0.0f);
    EXPECT_FLOAT_EQ(flimb->drawScaleX, 1.0f);
    EXPECT_FLOAT_EQ(flimb->drawScaleY, 1.0f);
    EXPECT_EQ(flimb->alpha, 255);
    EXPECT_NEAR(flimb->x, 400, 10); // it walks on from the destination
}

TEST_F(TelePortTrapTest, ALimitOfTwoMovesTwoOfFiveArrivals)
{
    TelePortTrap* pad = AddPad(2);
    std::vector<Flimb*> flimbs;
    for (int i = 0; i < 5; ++i)
        flimbs.push_back(PlaceOnPad(100));
    // All five touch the pad in the same update, so the limit has to be checked per flimb: two are
    // queued, remaining goes from 2 to 0 and the other three stay where they are.
    Run(1);
    EXPECT_EQ(pad->remaining, 0);
    EXPECT_EQ(pad->pending.size(), 2u);
    Run(60);
    int atDestination = 0;
    for (Flimb* flimb : flimbs)
        atDestination += flimb->x == 400 ? 1 : 0;
    EXPECT_EQ(atDestination, 2);
    EXPECT_EQ(pad->remaining, 0);
    EXPECT_TRUE(pad->pending.empty());
}

TEST_F(TelePortTrapTest, AHeldFlimbFiresAndCountsEveryUpdate)
{
    std::vector<std::string> journal;
    auto target = std::make_unique<RecordingTrap>(3, journal);
    // The id is read before the move below, which leaves `target` null.
    const uint32_t targetId = target->id;
    RegisterTrap(std::move(target));
    TelePortTrap* pad = AddPad(50);
    pad->SetLink({0, targetId});
    PlaceOnPad();
    Run(3);
    EXPECT_EQ(pad->pending.size(), 1u); // queued once
    // Three updates of contact take 3 from 50 and fire the link three times, although the queue
    // holds the flimb only once.
    EXPECT_EQ(pad->remaining, 47);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::to_string(targetId) + " activate"), 3);
    DeleteAllTraps(); // the recording trap writes into the journal as it goes
}

TEST_F(TelePortTrapTest, APickupMovesAtOnceAndThePreviewCopyLeavesNoEntry)
{
    TelePortTrap* pickup = AddPad();
    pickup->pickup_mode = 1;
    pickup->pickup_left = 3;
    // The pad was set up before it became a pickup, so its graphics are loaded again to suit the
    // new mode.
    pickup->ReleaseGraphics();
    pickup->LoadGraphics();
    Flimb* flimb = PlaceOnPad();
    // No update is run here: the flimb has to be at 400 as soon as the call returns, with one of
    // the three uses gone.
    pickup->OnFlimbContact(flimb);
    EXPECT_EQ(flimb->x, 400);
    EXPECT_TRUE(pickup->pending.empty());
    EXPECT_EQ(pickup->pickup_left, 2);

    TelePortTrap* pad = AddPad();
    Flimb& copy = World().preview.copy;
    copy = *PlaceOnPad();
    copy.attributes |= kAttrQuietEnd;
    pad->OnFlimbContact(&copy);
    EXPECT_TRUE(pad->pending.empty());
    EXPECT_EQ(copy.x, 400);
}

TEST_F(TelePortTrapTest, ARemovedFlimbLeavesTheQueue)
{
    TelePortTrap* pad = AddPad();
    Flimb* flimb = PlaceOnPad();
    Run(1);
    ASSERT_EQ(pad->pending.size(), 1u);
    NotifyTrapsFlimbRemoved(flimb);
    EXPECT_TRUE(pad->pending.empty());
    // The pad's updates must also cope with an entry that was taken out in the middle of its
    // squeeze.
    Run(2);
}

TEST_F(TelePortTrapTest, LoadAndPanel)
{
    const struct {
        const char* mode;
        int32_t expected;
    } names[] = {{"Relative", 1}, {"RelativeLocal", 2}, {"Absolute", 0}, {"Sideways", 0}};
    for (const auto& name : names) {
        auto pad = MakeTrap<TelePortTrap>(TelePortTrap::kKind);
        // The trap text holds just the kind's own children; the common ones come from the
        // defaults, since a value missing from both stops the load.
        LoadText(*pad,
                 std::string("<trap><destx>-5</destx><desty>7</desty><mode>") + name.mode +
                     "</mode><solid_base>Yes</solid_base><teleport_max>4</teleport_max></trap>",
                 "<trap><x>0</x><y>0</y><zorder>0</zorder><flimborder>0</flimborder><renderUnderShadow>0"
                 "</renderUnderShadow><alpha>255</alpha><visible>1</visible><trap_rotation>0</trap_rotation>"
                 "<scale_x>1</scale_x><scale_y>1</scale_y><tint>8421504</tint><pickup_mode>0</pickup_mode>"
                 "<floating_pickup>0</floating_pickup><pickup_left>1</pickup_left><allow_fall>0</allow_fall>"
                 "<enabled>1</enabled><audible>1</audible><activated>0</activated><alive>1</alive></trap>");
        EXPECT_EQ(pad->mode, name.expected) << name.mode;
        EXPECT_EQ(pad->destx, -5);
        // "Yes" reads as 1, and an unknown mode name such as "Sideways" falls back to Absolute.
        EXPECT_EQ(pad->solid_base, 1);
        // Loading starts the countdown at teleport_max.
        EXPECT_EQ(pad->remaining, 4);
    }
    auto pad = MakeTrap<TelePortTrap>(TelePortTrap::kKind);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*pad);
    panel->Finish();
    ASSERT_NE(panel->Find("Set Destination"), nullptr);
    Type(*panel, "destx", "-30");
    Type(*panel, "teleport_max", "5000");
    ASSERT_TRUE(ApplyTrapPanel(*pad, panel.get()));
    // The limit belongs to the panel: the load above kept -5 even for an absolute destination.
    EXPECT_EQ(pad->destx, 0); // Absolute destinations stay on the map
    EXPECT_EQ(pad->teleport_max, 999);
    Choose(*panel, "teleport_mode", 1);
    // The same -30 is kept this time, because a relative destination is an offset and may point
    // left.
    Type(*panel, "destx", "-30");
    ASSERT_TRUE(ApplyTrapPanel(*pad, panel.get()));
    EXPECT_EQ(pad->mode, TelePortTrap::kRelative);
    EXPECT_EQ(pad->destx, -30);
    // An absolute destination moves with the trap into a later universe.
    pad->mode = TelePortTrap::kAbsolute;
    pad->RemapLinks({}, 1000, 0);
    // The offset is added to the current value: -30 + 1000 = 970.
    EXPECT_EQ(pad->destx, 970);
}

} // namespace
