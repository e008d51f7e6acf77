// The flimb and overlay pass: wrapped copies, the layer order, the splat alerts and the
// group counts' background rule.
#include "view/FlimbOverlay.h"
#include "view/GameViewPort.h"
#include "tests/support/FlimbFixture.h"
#include "tests/support/RecordingTrap.h"
#include "gui/PrimContainer.h"
#include "gui/WindowList.h"
#include "media/Cursors.h"
#include "media/ImageCache.h"
#include "traps/Trap.h"
#include "world/TrapDraw.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"

#include <gtest/gtest.h>

namespace {

// The colour each pass is cleared to. A pixel that differs from it, leaving alpha aside, counts as
// painted.
constexpr uint32_t kSky = 0xFF203040u;

class FlimbOverlayTest : public FlimbFixture {
protected:
    // Draws the overlay pass alone on a cleared target. Clearing colour and depth each time keeps
    // one pass from showing through in the next, which the pixel comparisons rely on.
    static void DrawPass()
    {
        gfx::Device* device = DXManager::GetDevice();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
        device->BeginScene();
        DrawFlimbOverlay(World());
        device->EndScene();
    }
    // Tells whether at least one pixel of a column was painted, with top included and bottom
    // excluded. Alpha is masked off the sky colour before comparing.
    static bool ColumnPainted(int x, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            if (Pixel(x, y) != (kSky & 0xFFFFFFu))
                return true;
        return false;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : Controller().messages.Entries())
            lines.push_back(entry.text);
        return lines;
    }
};

TEST_F(FlimbOverlayTest, AFlimbOffScreenAtAWrappingEdgeShowsThroughItsCopy)
{
    EdgeModes edges;
    edges.left = edges.right = TileStore::kEdgeWrap;
    LoadMap({}, edges, 640, 240);
    // The landscape is 640 wide, so the copy stands at 636 - 640 = -4 and just its right part
    // reaches the first screen columns.
    Place(636, 150, kWalk);
    DrawPass();
    bool left = false;
    for (int x = 0; x < 14; ++x)
        left = left || ColumnPainted(x, 100, 155);
    EXPECT_TRUE(left) << "the copy one landscape width to the left is on the screen";

    LoadMap({}, {}, 640, 240); // open edges: the flimb stays off the screen
    // Removes the flimb of the first half, so that the second half tests one flimb alone.
    ClearWorldFlimbs(World());
    Place(636, 150, kWalk);
    DrawPass();
    for (int x = 0; x < 320; ++x)
        ASSERT_FALSE(ColumnPainted(x, 100, 155)) << x;
}

// The wheel's walking-direction filter shows as an arrow cursor only while the pointer is on
// the game view (not on the HUD or a pop-up over it), and a new level starts without it.
TEST_F(FlimbOverlayTest, ThePickFilterArrowShowsOnTheGameViewOnlyAndEndsWithTheLevel)
{
    LoadMap({}, {}, 320, 240);
    PrimContainer view, panel;
    view.SetName("MOUSEPORT");
    panel.SetName("HUD panel");
    for (PrimContainer* window : {&view, &panel}) {
        // Both windows are locals, so closing them must not delete them.
        window->deleteWhenClosed = 0;
        window->SetSize(1000.0f, 500.0f);
    }
    // The view spans y 0 to 500 and the panel y 500 to 1000, so a pointer 10 pixels above the
    // screen's bottom edge meets the panel.
    view.SetPosition(0.0f, 0.0f);
    panel.SetPosition(0.0f, 500.0f);
    ResetGuiInput();
    OpenWindow(&view, true);
    OpenWindow(&panel, true);
    view.UpdateAbsolutePosition();
    panel.UpdateAbsolutePosition();
    const struct {
        // The first element asks for walkers to the left, the second for walkers to the right; two
        // zeros mean no filter.
        std::array<uint8_t, 2> filter;
        int y;
        const char* cursor;
    } cases[] = {
        {{1, 0}, 100, "arrow-left"},
        {{0, 1}, 100, "arrow-right"},
        {{1, 0}, GetScreenHeight() - 10, "regular"}, // on the panel below the view
        {{0, 0}, 100, "regular"},
    };
    for (const auto& c : cases) {
        World().selectRequests = c.filter;
        UpdateGuiInput(100, c.y);
        ASSERT_EQ(GetHoverPrimitive(), c.y == 100 ? &view : &panel);
        // Put back before each pass, so an arrow left by the previous case cannot pass for one set
        // by this draw.
        Cursors::SetCursor("regular");
        DrawPass();
        EXPECT_EQ(Cursors::CurrentName(), c.cursor) << int(c.filter[0]) << int(c.filter[1]) << " at y " << c.y;
    }
    World().selectRequests = {1, 0};
    ClearWorldFlimbs(World()); // the next level's start
    EXPECT_EQ(World().selectRequests, (std::array<uint8_t, 2>{0, 0}));
    // The windows have to be closed before these locals go out of scope, or the window list would
    // be left with pointers to dead objects.
    CloseWindow(&panel);
    CloseWindow(&view);
    ResetGuiInput();
}

TEST_F(FlimbOverlayTest, OtherGroupsWalkersFallersAndFloatersGoUnderTheRest)
{
    LoadMap({}, {}, 320, 240);
    // The local player is on team 0, which makes the flimbs of group 2 another group's.
    world_->AddLocalPlayer().team = 0;
    const struct {
        uint8_t type;
    } lowTypes[] = {{kWalk}, {kPuff}, {kSpin}, {kFall}, {kDoppel}};
    for (const auto low : lowTypes) {
        SCOPED_TRACE(int(low.type));
        ClearWorldFlimbs(World());
        // Both flimbs share one spot and this one is placed first. Plain table order would paint
        // the second over it, so seeing this one on top proves that the other was moved to the
        // lower layer.
        Flimb* top = Place(100, 150, kClob, 0);
        Flimb* under = Place(100, 150, low.type, 2); // later in the table, another group
        // The same frame for both keeps their sprites unchanged from pass to pass.
        top->frame = under->frame = 0;
        // Taking a flimb out of the world hides it without changing its place in the table. Each
        // is first drawn alone to learn its colour at the test pixel, then both are drawn
        // together.
        under->flags &= uint8_t(~kFlimbInWorld);
        DrawPass();
        const uint32_t topAlone = Pixel(100, 130);
        top->flags &= uint8_t(~kFlimbInWorld);
        under->flags |= kFlimbInWorld;
        DrawPass();
        const uint32_t underAlone = Pixel(100, 130);
        ASSERT_NE(topAlone, underAlone) << "the two sprites differ at the test pixel";
        top->flags |= kFlimbInWorld;
        DrawPass();
        EXPECT_EQ(Pixel(100, 130), topAlone) << "the other group's flimb is drawn first";
    }
    ClearWorldFlimbs(World());
    Flimb* first = Place(100, 150, kClob, 0);
    // Neither type belongs to the lower layer, so being in another group does not matter here, and
    // the later table entry covers the earlier one.
    Flimb* second = Place(100, 150, kDrill, 2);
    first->frame = second->frame = 0;
    second->flags &= uint8_t(~kFlimbInWorld);
    DrawPass();
    const uint32_t clobAlone = Pixel(100, 130);
    first->flags &= uint8_t(~kFlimbInWorld);
    second->flags |= kFlimbInWorld;
    DrawPass();
    const uint32_t drillAlone = Pixel(100, 130);
    first->flags |= kFlimbInWorld;
    DrawPass();
    ASSERT_NE(clobAlone, drillAlone);
    EXPECT_EQ(Pixel(100, 130), drillAlone) << "other types keep the table order";
}

TEST_F(FlimbOverlayTest, SplatAlertsAnnounceAt5And15AndReArmOnlyAt0)
{
    LoadMap({}, {}, 320, 240);
    world_->AddLocalPlayer().team = 1;
    const struct {
        int endangered;
        // The whole message history after the step, not just the new lines. An unchanged list
        // therefore means that the pass announced nothing.
        std::vector<std::string> said;
    } steps[] = {
        {4, {}},
        {5, {"SPLAT ALERT!"}},
        {6, {"SPLAT ALERT!"}},
        {15, {"SPLAT ALERT!", "MEGA SPLAT ALERT!!"}},
        {5, {"SPLAT ALERT!", "MEGA SPLAT ALERT!!"}},
        {16, {"SPLAT ALERT!", "MEGA SPLAT ALERT!!"}},
        {0, {"SPLAT ALERT!", "MEGA SPLAT ALERT!!"}},
        {5, {"SPLAT ALERT!", "MEGA SPLAT ALERT!!", "SPLAT ALERT!"}},
    };
    // Both alerts stay silent once given: the fall from 15 back to 5 and the rise to 16 add
    // nothing. After the count has been 0, reaching 5 announces again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.endangered);
        World().tallies[1][kTallyFalling] = step.endangered;
        // 40 is beyond both thresholds, so counting this team by mistake would show at the first
        // step.
        World().tallies[0][kTallyFalling] = 40; // another team's flimbs do not count
        DrawPass();
        EXPECT_EQ(Messages(), step.said);
    }
    EXPECT_EQ(Controller().messages.Entries().back().sender, -1) << "a system line";
    Controller().playbackRunning = 1;
    // Dropping to 0 and rising to 15 would normally re-arm the alerts and set them off, so the
    // unchanged three lines are due to the playback.
    World().tallies[1][kTallyFalling] = 0;
    DrawPass();
    World().tallies[1][kTallyFalling] = 15;
    DrawPass();
    EXPECT_EQ(Messages().size(), 3u) << "quiet during a playback";
}

TEST_F(FlimbOverlayTest, GroupCountsAreHiddenOverAShownActiveBackgroundTrap)
{
    LoadMap({}, {}, 320, 240);
    Place(100, 150, kWalk, 0);
    Place(100, 150, kWalk, 3);
    Place(100, 150, kClob, 3);
    std::array<int32_t, 8> counts{};
    // The point lies 20 above the position where the flimbs were placed and still hits their
    // sprites. All three are counted, each under its own group.
    ASSERT_TRUE(GameViewPort::GroupCountsAt(100, 130, counts));
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[3], 2);

    std::vector<std::string> journal;
    auto background = std::make_unique<RecordingTrap>(34, journal);
    background->bounds = gfx::RECT{50, 50, 200, 200};
    // Registering hands over ownership, so this plain pointer is kept for changing the trap later.
    // It must not be used after DeleteAllTraps.
    RecordingTrap* trap = background.get();
    RegisterTrap(std::move(background));
    EXPECT_FALSE(GameViewPort::GroupCountsAt(100, 130, counts));
    // A refused query also clears the counts; the 2 from the first call must not remain.
    EXPECT_EQ(counts[3], 0);
    // No flimb stands at x 250, yet the result is true: it says that counts may be shown there,
    // not that a flimb was found.
    EXPECT_TRUE(GameViewPort::GroupCountsAt(250, 130, counts)) << "outside its bounds";
    // Hiding the trap is enough to lift the rule, and so is disabling it. Visibility is restored
    // in between so that each is tested by itself.
    trap->visible = 0;
    EXPECT_TRUE(GameViewPort::GroupCountsAt(100, 130, counts)) << "a hidden background";
    trap->visible = 1;
    trap->enabled = 0;
    EXPECT_TRUE(GameViewPort::GroupCountsAt(100, 130, counts)) << "an inactive background";
    DeleteAllTraps();
}

// Traps stand in the world like flimbs: a trap and its highlight marker show where the view
// puts their point, not at the point's own pixels.
TEST_F(FlimbOverlayTest, TrapsAndTheirHighlightMarkerDrawThroughTheView)
{
    // The landscape is larger than the screen, and the trap's point (700, 400) lies outside the
    // first 320 x 240 pixels. Drawn without the view's conversion, it would miss the area checked
    // below.
    LoadMap({}, {}, 1024, 512);
    LoadTrapSpecs(); // the highlight marker's image
    ASSERT_NE(GroupSelectImage(), nullptr);
    auto made = std::make_unique<Trap>(22);
    made->x = 700.0f;
    made->y = 400.0f;
    made->sprite = ImageCache::GetImage("Graphics\\Traps\\Exit\\exit.png");
    ASSERT_NE(made->sprite, nullptr);
    Trap* trap = made.get();
    RegisterTrap(std::move(made));
    // Both trap layers are drawn, so the check does not depend on which of them holds the trap or
    // its marker.
    const auto drawTraps = [] {
        gfx::Device* device = DXManager::GetDevice();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
        device->BeginScene();
        DrawTrapsMiddleLayer();
        DrawTrapsFrontLayer();
        device->EndScene();
    };
    // Counts the painted pixels in a rectangle whose right and bottom edges are excluded.
    const auto painted = [](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Pixel(x, y) != (kSky & 0xFFFFFFu) ? 1 : 0;
        return count;
    };

    GameViewHooks hooks; // the view shows world (540, 280) at screen (160, 120), at half size
    hooks.worldToScreen = [](float& x, float& y) {
        // For the trap this gives (700 - 540) / 2 + 160 = 240 across and (400 - 280) / 2 + 120 =
        // 180 down.
        x = (x - 540.0f) / 2.0f + 160.0f;
        y = (y - 280.0f) / 2.0f + 120.0f;
    };
    hooks.viewScale = [] { return 0.5f; };
    // At half size the 320 x 240 screen covers 640 x 480 of the world, centred on (540, 280): x
    // from 220 to 860 and y from 40 to 520. It has to agree with the conversion above.
    hooks.visibleWorldRect = [] { return gfx::RECT{220, 40, 860, 520}; };
    SetGameViewHooks(hooks);
    RebuildTrapDrawList();
    drawTraps();
    const int half = painted(220, 160, 260, 200); // around (240, 180)
    EXPECT_GT(half, 40) << "the trap shows at its view point";
    EXPECT_LT(half, 85 * 70 / 4 + 200) << "at the view's scale";

    // The count without a marker, taken over a wider area than before because the marker reaches
    // beyond the trap. The second count must exceed it by more than 100 pixels.
    const int around = painted(180, 120, 300, 240);
    World().traps.highlightedTrapId = trap->id;
    drawTraps();
    EXPECT_GT(painted(180, 120, 300, 240), around + 100) << "the highlight marker rings it";
    // The hooks are shared state, so they are put back before the test ends; otherwise this
    // half-size view would stay installed.
    ResetGameViewHooks();
    UnloadTraps();
}

} // namespace
