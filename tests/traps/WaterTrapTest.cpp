// The liquid trap: its tide, body and contact rectangles, what it does to flimbs, its load
// rules and its panel.
#include "tests/support/LogCapture.h"
#include "tests/support/TrapFixture.h"

#include "game/GameController.h"
#include "media/AnimSurface.h"
#include "traps/WaterTrap.h"
#include "world/FlimbTable.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// Every child a liquid reads, as the defaults give them.
const char* const kWaterDefaults = R"(<trap><x>0</x><y>0</y><zorder>0</zorder><flimborder>0</flimborder>
  <renderUnderShadow>0</renderUnderShadow><alpha>255</alpha><visible>1</visible><trap_rotation>0</trap_rotation>
  <scale_x>1.0</scale_x><scale_y>1.0</scale_y><tint>8421504</tint><pickup_mode>0</pickup_mode>
  <floating_pickup>0</floating_pickup><pickup_left>1</pickup_left><allow_fall>0</allow_fall><enabled>1</enabled>
  <audible>1</audible><activated>0</activated><alive>1</alive><sizex>342</sizex><sizey>112</sizey>
  <hightide>0</hightide><hightime>0</hightime><lowtime>0</lowtime><changetime>0</changetime>
  <water_type>0</water_type></trap>)";

// Liquids are tested in two ways: AddLiquid puts one in the world beside flimbs, while MakeTrap
// gives a test one of its own to update, load or edit by hand.
class WaterTrapTest : public TrapFixture {
protected:
    void SetUp() override
    {
        TrapFixture::SetUp();
        LoadMap({}, {}, 512, 256);
        // The corners are inclusive: on the 512 x 256 map this fills the full width from row 200
        // to the last row. Row 200 is also AddLiquid's default height.
        Fill(1, 0, 200, 511, 255);
    }
    // The graphics are released and loaded again after water_type is set, because the sheets
    // depend on the type. Setting the type alone would leave those chosen when the trap was made.
    WaterTrap* AddLiquid(int type, float px = 50.0f, float py = 200.0f)
    {
        WaterTrap* water = AddTrap<WaterTrap>(WaterTrap::kKind, px, py);
        water->water_type = type;
        water->ReleaseGraphics();
        water->LoadGraphics();
        return water;
    }
};

TEST_F(WaterTrapTest, TheTideHoldsMovesAndTurns)
{
    // The third case has no first hold, so its five moves are over before the tenth update. Its
    // lowtime of 100 outlasts the 40 updates, which is why both samples read 50.
    struct Case {
        int32_t base, high, hightime, lowtime, changetime;
        float after10, after40;
    } cases[] = {
        {0, 0, 2, 2, 5, 0.0f, 0.0f},   // base equals high: still
        {0, 40, 2, 2, 0, 0.0f, 0.0f},  // changetime 0: still
        {0, 40, 0, 100, 4, 50.0f, 50.0f}, // up 10 a move for 5 moves (the last one ends it), held
    };
    for (const Case& c : cases) {
        auto water = MakeTrap<WaterTrap>(WaterTrap::kKind);
        ASSERT_TRUE(water);
        water->tide_base = c.base;
        water->hightide = c.high;
        water->hightime = c.hightime;
        water->lowtime = c.lowtime;
        water->changetime = c.changetime;
        // The counter goes back to zero for each new trap, so that its holds are timed from the
        // same point in every case.
        World().clock.updateCounter = 0;
        for (int i = 0; i < 40; ++i) {
            // Update is called directly here, so the test advances the clock itself, one count for
            // each update.
            ++World().clock.updateCounter;
            water->Update();
            // Index 9 is the tenth update, since the loop counts from 0.
            if (i == 9) {
                EXPECT_FLOAT_EQ(water->tide_offset, c.after10) << c.high << " " << c.changetime;
            }
        }
        EXPECT_FLOAT_EQ(water->tide_offset, c.after40) << c.high << " " << c.changetime;
    }
}

TEST_F(WaterTrapTest, TheTideRunsItsWholeCycle)
{
    auto water = MakeTrap<WaterTrap>(WaterTrap::kKind);
    water->hightide = -20; // (base 0 - high) / changetime = +5 a move
    water->hightime = 3;
    water->lowtime = 2;
    water->changetime = 4;
    std::vector<int> states;
    World().clock.updateCounter = 0;
    for (int i = 0; i < 20; ++i) {
        ++World().clock.updateCounter;
        water->Update();
        // The state is stored after Update, so a change shows in the entry of the update that
        // makes it. With hightime 3, counts 1 to 3 store 0 and count 4 stores the first 1.
        states.push_back(water->tide_state);
    }
    // Held 3 updates, moving 5 (the stamp's update and four more), held 2, moving back.
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    // The moves out and back are equal in number and size, so a full cycle must leave no drift in
    // the offset.
    EXPECT_FLOAT_EQ(water->tide_offset, 0.0f);
}

// The position is the liquid's bottom left corner when it is not turned. With x 100, y 200, size
// 300 x 100 and a tide of 10.4, the body spans x 100 to 400 and y 90 to 200: the tide lifts the
// surface and leaves the bottom in place.
TEST_F(WaterTrapTest, BodyAndContactRectanglesByTypeAndDirection)
{
    WaterTrap* water = AddLiquid(0, 100.0f, 200.0f);
    water->sizex = 300;
    water->sizey = 100;
    water->tide_offset = 10.4f;
    EXPECT_EQ(water->GetBounds(), (gfx::RECT{100, 90, 400, 200}));
    // Indexed by water_type. The inset lowers only the surface edge, so type 0 has its contact top
    // at 90 + 11 = 101.
    const int32_t insets[3] = {11, 18, 2};
    for (int type = 0; type < 3; ++type) {
        water->water_type = type;
        EXPECT_EQ(water->ContactRect(), (gfx::RECT{100, 90 + insets[type], 400, 200})) << type;
    }
    // Turned upside down the surface is the bottom edge, and the inset moves it up.
    water->water_type = 0;
    // The body turns about its position: x runs from 100 - 300 = -200 to 100, and y from 200 to
    // 200 + 110 = 310. The contact edge is then 310 - 11 = 299.
    water->rotation = 180.0f;
    EXPECT_EQ(water->GetBounds(), (gfx::RECT{-200, 200, 100, 310}));
    EXPECT_EQ(water->ContactRect(), (gfx::RECT{-200, 200, 100, 299}));
    // Turned to the left wall (gravity towards -x) the surface is on the right.
    water->rotation = 270.0f;
    // The contact is compared with the body's own edges, so this part checks the inset's side and
    // size, not where the turned body lies.
    const gfx::RECT side = water->GetBounds();
    gfx::RECT contact = water->ContactRect();
    EXPECT_EQ(contact.right, side.right - 11);
    EXPECT_EQ(contact.left, side.left);
}

TEST_F(WaterTrapTest, AFlimbIsAffectedOnlyInsideTheInset)
{
    // Indexed by water_type like the insets. The middle entry is never compared, because type 1
    // removes the flimb and takes the other branch below.
    const uint8_t effect[3] = {kDrown, kWalk, kBurn};
    const int32_t insets[3] = {11, 18, 2};
    for (int type = 0; type < 3; ++type) {
        WaterTrap* water = AddLiquid(type, 0.0f, 200.0f);
        water->sizex = 512;
        water->sizey = 100;
        // Rectangle top 100; a flimb's rectangle whose bottom reaches just the inset line is
        // outside, one pixel lower is in.
        Flimb* dry = Place(100, 100, kWalk);
        const gfx::RECT body = dry->GetCurrentSprite();
        // A flimb's y is not the bottom of its rectangle, so the difference is measured and added
        // back. For type 0 the dry flimb's rectangle then ends at 100 + 11 = 111 and the wet one's
        // at 112.
        const int32_t feetBelowBottom = dry->y - body.bottom;
        dry->y = dry->prevY = static_cast<int16_t>(100 + insets[type] + feetBelowBottom);
        Flimb* wet = Place(300, 100 + insets[type] + feetBelowBottom + 1, kWalk);
        water->Update();
        EXPECT_EQ(dry->type, kWalk) << type;
        EXPECT_TRUE(dry->IsAlive()) << type;
        if (type == 1) {
            EXPECT_FALSE(wet->IsAlive()); // dissolved and out of play
            EXPECT_FALSE(wet->InWorld());
        } else {
            EXPECT_EQ(wet->type, effect[type]) << type;
            EXPECT_EQ(wet->targetY, wet->y + 30) << type; // sinks 30 units into the liquid
        }
        // Each type needs a world of its own: a liquid left from the last pass would cover the
        // same area and affect the next flimbs too. The pointers from this pass must not be used
        // after this.
        DeleteAllTraps();
        ClearWorldFlimbs(World());
    }
}

TEST_F(WaterTrapTest, DyingQuietAndDeadFlimbsAreLeftAlone)
{
    WaterTrap* water = AddLiquid(0, 0.0f, 200.0f);
    water->sizex = 512;
    // The type is written straight into a walking flimb, and the contact is called directly, so
    // the result depends on the flimb's state and not on where it stands. An unchanged targetY
    // shows that no sinking point was set either.
    for (uint8_t type : {kBurn, kDrown, kNova, kShock}) {
        Flimb* flimb = Place(100, 150, kWalk);
        flimb->type = type;
        water->OnFlimbContact(flimb);
        EXPECT_EQ(flimb->type, type);
        EXPECT_EQ(flimb->targetY, 0);
    }
    Flimb* quiet = Place(120, 150, kWalk);
    quiet->attributes |= kAttrQuietEnd;
    Flimb* dead = Place(140, 150, kWalk);
    // Clears the alive bit and keeps the other flags.
    dead->flags &= static_cast<uint8_t>(~kFlimbAlive);
    water->OnFlimbContact(quiet);
    water->OnFlimbContact(dead);
    EXPECT_EQ(quiet->type, kWalk);
    EXPECT_EQ(dead->type, kWalk);
    // Activated by a flimb: the contact without the sinking point.
    Flimb* thrown = Place(300, 10, kWalk);
    water->Activate(thrown);
    EXPECT_EQ(thrown->type, kDrown);
    EXPECT_EQ(thrown->targetY, 0);
    // Activation leaves its mark in push_out, while activated reads 0 afterwards.
    EXPECT_EQ(water->push_out, 1);
    EXPECT_EQ(water->activated, 0);
}

TEST_F(WaterTrapTest, AnUnknownTypeIsAnInertBodyWithoutSheets)
{
    // Type 7 is outside the three known types. The body still follows from position and size (top
    // 200 - 50 = 150), so the flimb at y 199 stands inside it and is spared because of the type,
    // not by a miss.
    WaterTrap* water = AddLiquid(7, 0.0f, 200.0f);
    water->sizex = 200;
    water->sizey = 50;
    EXPECT_EQ(water->sprite, nullptr);
    EXPECT_EQ(water->back_sheet, nullptr);
    EXPECT_EQ(water->GetBounds(), (gfx::RECT{0, 150, 200, 200}));
    Flimb* flimb = Place(100, 199, kWalk);
    water->Update();
    EXPECT_EQ(flimb->type, kWalk);
    EXPECT_EQ(flimb->targetY, 0);
    water->Draw(); // nothing to draw, no crash
}

TEST_F(WaterTrapTest, LoadRules)
{
    // A small sizex is a count of tiles: 3 becomes 3 x 114 = 342, while 21 is already taken as
    // units. A negative size becomes 0 and one that is too large becomes kMaxExtent, both with a
    // log line.
    struct Case {
        const char* children;
        int32_t sizex, sizey;
        bool logged;
    } cases[] = {
        {"<sizex>3</sizex>", 342, 112, false}, // three 114-unit tiles
        {"<sizex>21</sizex>", 21, 112, false},
        {"<sizex>-2</sizex>", 0, 112, true},
        {"<sizex>900000</sizex><sizey>70000</sizey>", WaterTrap::kMaxExtent, WaterTrap::kMaxExtent, true},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's message from satisfying the check
        // below.
        LogCapture log;
        auto water = MakeTrap<WaterTrap>(WaterTrap::kKind);
        LoadText(*water, std::string("<trap><scale_x>2.0</scale_x><scale_y>5.0</scale_y>") + c.children + "</trap>",
                 kWaterDefaults);
        EXPECT_EQ(water->sizex, c.sizex) << c.children;
        EXPECT_EQ(water->sizey, c.sizey) << c.children;
        EXPECT_FLOAT_EQ(water->scale_y, 2.0f); // the vertical scale follows the horizontal
        EXPECT_EQ(log.Contains("kept within"), c.logged) << c.children;
    }
    auto water = MakeTrap<WaterTrap>(WaterTrap::kKind);
    // Set directly, the two scales stay independent and only lose their signs, unlike the load
    // above, where scale_y took the value of scale_x.
    water->SetScale(-2.0f, -3.0f);
    EXPECT_FLOAT_EQ(water->scale_x, 2.0f);
    EXPECT_FLOAT_EQ(water->scale_y, 3.0f);
    // Reset for a game load: the tide starts at the position.
    water->y = 77.6f;
    // The base drops the fraction of y, 77.6 to 77, while the offset keeps it.
    water->ResetToStart(kLoadModeGame);
    EXPECT_EQ(water->tide_base, 77);
    EXPECT_FLOAT_EQ(water->tide_offset, 77.6f);
    water->ResetToStart(kLoadModeEditor);
    EXPECT_EQ(water->tide_base, 77);
}

// The three time fields share the limits 1 to 9999. The same text goes into each, so this does not
// show which of mintime and maxtime sets hightime and which sets lowtime.
TEST_F(WaterTrapTest, APanelKeepsTheTimesWithinTheirLimits)
{
    struct Case {
        const char* typed;
        int32_t kept;
    } cases[] = {{"0", 1}, {"20000", 9999}, {"350", 350}};
    for (const Case& c : cases) {
        auto water = MakeTrap<WaterTrap>(WaterTrap::kKind);
        std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*water);
        panel->Finish();
        for (const char* key : {"mintime", "maxtime", "changetime"})
            Type(*panel, key, c.typed);
        Slide(*panel, "sizex", 500.0f);
        Choose(*panel, "water_type", 2);
        ASSERT_TRUE(ApplyTrapPanel(*water, panel.get()));
        EXPECT_EQ(water->hightime, c.kept) << c.typed;
        EXPECT_EQ(water->lowtime, c.kept) << c.typed;
        EXPECT_EQ(water->changetime, c.kept) << c.typed;
        EXPECT_EQ(water->sizex, 500);
        EXPECT_EQ(water->water_type, 2);
        ASSERT_NE(water->sprite, nullptr);
        // The sheet's name shows that applying the panel also loaded the graphics of type 2;
        // storing the number alone would not be enough.
        EXPECT_NE(std::string(water->sprite->GetName()).find("lava-front"), std::string::npos);
    }
}

} // namespace
