// The shock barrier: its contact segments (table maths, pinned), sparks, electrocution, the
// flash, activation, drawing that leaves the trap alone, loading and the panel.
#include "tests/support/LogCapture.h"
#include "tests/support/TrapFixture.h"

#include "app/Random.h"
#include "media/AnimSurface.h"
#include "traps/ShockTrap.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// These tests put a shock barrier above flat ground, set its public fields by hand, run one method
// or a series of updates, and read the outcome from the fields of the barrier and the flimb.
// Contact is reached in two ways: through Update, which has to find the flimb by geometry, or by
// calling OnFlimbContact or Activate directly, where position plays no part. The world's update
// counter and the seeded random generator are shared state, so a test that depends on either sets
// it before acting. The default XML supplies the tags that a loading test leaves out.
const char* const kShockDefaults = R"(<trap><x>0</x><y>0</y><zorder>0</zorder><flimborder>0</flimborder>
  <renderUnderShadow>0</renderUnderShadow><alpha>255</alpha><visible>1</visible><trap_rotation>0</trap_rotation>
  <scale_x>1.0</scale_x><scale_y>1.0</scale_y><tint>8421504</tint><pickup_mode>0</pickup_mode>
  <floating_pickup>0</floating_pickup><pickup_left>1</pickup_left><allow_fall>0</allow_fall><enabled>1</enabled>
  <audible>1</audible><activated>0</activated><alive>1</alive><sections>1</sections></trap>)";

class ShockTrapTest : public TrapFixture {
protected:
    // The base set-up comes first, then the map is replaced. Solid ground fills y 200 to 255 over
    // the full width, so a flimb placed at y 200 stands on its top edge.
    void SetUp() override
    {
        TrapFixture::SetUp();
        LoadMap({}, {}, 512, 256);
        Fill(1, 0, 200, 511, 255);
    }
};

// The segments of a few barriers, from the angle tables; they agree with a double-precision
// evaluation of the same formula to the pixel.
TEST_F(ShockTrapTest, ContactSegmentsAreGolden)
{
    // Segments are compared with the order of their ends, which turns with the barrier: at 0
    // degrees the first one is on the left and starts at the top (489, 286); at 90 it is on top
    // and starts at the right (536, 275). Code that swaps ends or segments fails here even if the
    // lines cover the same pixels.
    const struct {
        int32_t sections;
        float rotation, scaleX, scaleY;
        ShockTrap::Segment first, second;
    } cases[] = {
        {1, 0.00f, 1.00f, 1.00f, {489, 286, 489, 314}, {511, 286, 511, 314}},
        {4, 0.00f, 1.00f, 1.00f, {486, 245, 486, 355}, {514, 245, 514, 355}},
        {10, 45.00f, 1.00f, 1.00f, {585, 195, 395, 385}, {605, 215, 415, 405}},
        {3, 90.00f, 2.00f, 1.00f, {536, 275, 464, 275}, {536, 325, 464, 325}},
        {100, 30.50f, 1.00f, 0.50f, {820, -270, 156, 857}, {844, -256, 180, 871}},
        {7, 200.00f, 0.75f, 1.25f, {470, 413, 550, 194}, {450, 406, 530, 187}},
    };
    auto barrier = MakeTrap<ShockTrap>(ShockTrap::kKind);
    ASSERT_NE(barrier->sprite, nullptr);
    // The section image has a transparent margin: its length is the opaque part's.
    EXPECT_LT(barrier->SectionLength(), barrier->sprite->frameHeight - 2);
    EXPECT_EQ(barrier->SectionLength(), 26);
    // The fractions bring rounding into the check: in the first case the segments at x 489 and 511
    // lie 11.5 and 10.5 from the centre 500.5.
    barrier->x = 500.5f;
    barrier->y = 300.25f;
    for (const auto& c : cases) {
        barrier->sections = c.sections;
        barrier->rotation = c.rotation;
        barrier->scale_x = c.scaleX;
        barrier->scale_y = c.scaleY;
        ShockTrap::Segment first{}, second{};
        barrier->ContactSegments(first, second);
        EXPECT_EQ(first, c.first) << c.sections << " " << c.rotation;
        EXPECT_EQ(second, c.second) << c.sections << " " << c.rotation;
    }
}

TEST_F(ShockTrapTest, SparksStartOneInThreeHundredOverTheSections)
{
    // The mean is 30000 * sections / 300, so 10000, 100 and 700 sparks. The band is relatively
    // widest for one section, where chance weighs most on the small count.
    const struct {
        int32_t sections;
        int low, high;
    } cases[] = {{100, 9000, 11000}, {1, 70, 130}, {7, 600, 800}}; // 30000 updates: 1 in 3, 300, 42
    for (const auto& c : cases) {
        // Reseeding per case makes the counts repeatable and independent of the order of the
        // table.
        SimSrand(12345);
        auto barrier = MakeTrap<ShockTrap>(ShockTrap::kKind);
        barrier->sections = c.sections;
        barrier->x = -1000.0f; // touching nothing
        int sparks = 0;
        World().clock.updateCounter = 0;
        for (int i = 0; i < 30000; ++i) {
            // The counter is raised before the update, so lastSpark equals it only when this very
            // call started a spark; counting from 1 also keeps a zero lastSpark from matching.
            ++World().clock.updateCounter;
            barrier->Update();
            sparks += barrier->lastSpark == World().clock.updateCounter ? 1 : 0;
            // The section index is zero-based, so it must stay below the count: with one section
            // only 0 will do. The assertion ends the test at the first bad index instead of
            // reporting thousands.
            ASSERT_LT(barrier->sparkSection, c.sections);
        }
        EXPECT_GE(sparks, c.low) << c.sections;
        EXPECT_LE(sparks, c.high) << c.sections;
    }
}

TEST_F(ShockTrapTest, TheBarrierElectrocutesTheLivingOnly)
{
    ShockTrap* barrier = AddTrap<ShockTrap>(ShockTrap::kKind, 100.0f, 170.0f);
    barrier->audible = 0;
    // A counter other than zero lets the flash stamp 50 be told from the 0 written to lastShock
    // further down.
    World().clock.updateCounter = 50;
    Flimb* walker = Place(100, 200, kWalk);
    barrier->Update();
    EXPECT_EQ(walker->type, kShock);
    EXPECT_EQ(barrier->lastShock, 50u);
    for (uint8_t type : {kNova, kDrown, kShock}) {
        // Placed 200 pixels from the barrier, which doesn't matter because the contact is called
        // directly.
        Flimb* flimb = Place(300, 200, kWalk);
        flimb->type = type;
        barrier->OnFlimbContact(flimb);
        EXPECT_EQ(flimb->type, type);
    }
    Flimb* dead = Place(300, 200, kWalk);
    // Only the alive flag is cleared and the type stays kWalk, so this checks the flag apart from
    // the types above.
    dead->flags &= static_cast<uint8_t>(~kFlimbAlive);
    barrier->OnFlimbContact(dead);
    EXPECT_EQ(dead->type, kWalk);
    // A quiet-end flimb is electrocuted without a flash.
    barrier->lastShock = 0;
    Flimb* quiet = Place(300, 200, kWalk);
    quiet->attributes |= kAttrQuietEnd;
    barrier->OnFlimbContact(quiet);
    EXPECT_EQ(quiet->type, kShock);
    EXPECT_EQ(barrier->lastShock, 0u);
    // Activated with no flimb: nothing; with one: wherever it is.
    barrier->Activate(nullptr);
    EXPECT_EQ(barrier->activated, 0);
    // This flimb is 350 pixels away, so only an activation that skips the contact segments can
    // reach it.
    Flimb* far = Place(450, 200, kWalk);
    barrier->Activate(far);
    EXPECT_EQ(far->type, kShock);
}

TEST_F(ShockTrapTest, DrawingChangesNoState)
{
    ShockTrap* barrier = AddTrap<ShockTrap>(ShockTrap::kKind, 100.0f, 150.0f);
    barrier->sections = 5;
    // The barrier is set two updates after a shock and in the middle of its zap frames, so a
    // drawing pass that moved the animation on would show.
    World().clock.updateCounter = 20;
    barrier->lastShock = 18;
    barrier->zapFrame = 2;
    Controller().alternateFrame = 1;
    SimSrand(77);
    // One number is drawn to learn what comes next, then the same seed is set again. If drawing
    // took a random number, the last check would get a later one.
    const int next = SimRand();
    SimSrand(77);
    const uint64_t before = WorldStateHash();
    barrier->DrawBack();
    barrier->Draw();
    EXPECT_EQ(barrier->zapFrame, 2);
    EXPECT_EQ(WorldStateHash(), before);
    EXPECT_EQ(SimRand(), next);
}

// Both ways in, the level file and the panel, must clamp the count. A file value out of range is
// also logged, while 37 passes silently.
TEST_F(ShockTrapTest, SectionsAreKeptWithinOneToAHundred)
{
    const struct {
        const char* text;
        int32_t kept;
        bool logged;
    } cases[] = {{"0", 1, true}, {"-4", 1, true}, {"500", 100, true}, {"37", 37, false}};
    for (const auto& c : cases) {
        // A fresh capture per case keeps a message from an earlier value from satisfying this one.
        LogCapture log;
        auto barrier = MakeTrap<ShockTrap>(ShockTrap::kKind);
        LoadText(*barrier, std::string("<trap><sections>") + c.text + "</sections></trap>", kShockDefaults);
        EXPECT_EQ(barrier->sections, c.kept) << c.text;
        EXPECT_EQ(log.Contains("kept within 1..100"), c.logged) << c.text;
        barrier->Update(); // no division by zero
    }
    auto barrier = MakeTrap<ShockTrap>(ShockTrap::kKind);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*barrier);
    panel->Finish();
    Type(*panel, "sections", "250");
    // Out-of-range input is not refused: applying succeeds and the clamped value is stored, 250 as
    // 100 and then 0 as 1 from the same panel.
    ASSERT_TRUE(ApplyTrapPanel(*barrier, panel.get()));
    EXPECT_EQ(barrier->sections, 100);
    Type(*panel, "sections", "0");
    ASSERT_TRUE(ApplyTrapPanel(*barrier, panel.get()));
    EXPECT_EQ(barrier->sections, 1);
}

} // namespace
