// The trap draw list and the three draw layers.
#include "tests/support/RecordingTrap.h"
#include "tests/support/ScopedConsoleInt.h"
#include "tests/support/TestWorld.h"
#include "world/TrapDraw.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

namespace {

// Sets up a world whose view is a plain rectangle and whose traps write their calls to a shared
// journal. The hook reads the rectangle when it is called, so a test moves the view by assigning
// to it. Tests add traps, rebuild the draw list, then compare the list or the journal; journal
// entries start with the trap's registration number, not its kind.
class TrapDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameViewHooks hooks;
        hooks.visibleWorldRect = [this] { return visible; };
        SetGameViewHooks(hooks);
    }

    // A trap of the kind at (x, y) drawn in the layer given by its three switches.
    RecordingTrap* Add(int32_t kind, float x, uint8_t zorder, uint8_t flimborder, uint8_t underShadow)
    {
        auto trap = std::make_unique<RecordingTrap>(kind, journal);
        trap->x = x;
        // Always inside the initial view's 0 to 100 height, so x alone decides whether a trap is
        // in view.
        trap->y = 50;
        trap->zorder = zorder;
        trap->flimborder = flimborder;
        trap->renderUnderShadow = underShadow;
        RecordingTrap* raw = trap.get();
        RegisterTrap(std::move(trap));
        return raw;
    }

    std::vector<WorldTrap*>& DrawList() { return World().traps.drawList; }

    std::vector<std::string> journal;
    TestWorld test;
    gfx::RECT visible{0, 0, 200, 100};
};

// The switches are weighed in order: under-shadow traps draw during the rebuild; of the rest,
// those without flimborder go to the front, and those with it go to the back or middle depending
// on zorder.
TEST_F(TrapDrawTest, LayersDrawTheirTrapsInRegistrationOrder)
{
    Add(1, 10, 1, 1, 1);   // 1: under the shadow
    Add(1, 20, 1, 1, 0);   // 2: back layer
    Add(1, 30, 0, 1, 0);   // 3: middle layer
    Add(1, 40, 0, 0, 0);   // 4: front layer
    Add(1, 50, 1, 0, 0);   // 5: front layer, depth-tested
    Add(1, 500, 0, 0, 0);  // 6: out of view
    Add(20, 60, 0, 0, 0);  // 7: a kind that is not layered
    Add(13, 900, 0, 0, 0); // 8: extra pass, out of view
    RebuildTrapDrawList();
    // Traps 1 to 5 only: 6 and 8 lie beyond the right edge at 200, and 7 is in view but of the
    // wrong kind.
    EXPECT_EQ(DrawList().size(), 5u);
    // Every trap steps its frame; only those in the list draw their back parts.
    const std::vector<std::string> back = {"1 step-frame", "2 step-frame", "3 step-frame", "4 step-frame",
                                           "5 step-frame", "6 step-frame", "7 step-frame", "8 step-frame",
                                           "1 draw-back",  "1 draw",       "2 draw-back",  "3 draw-back",
                                           "4 draw-back",  "5 draw-back"};
    // All frame steps come before any drawing, and trap 1 draws in full right after its own back
    // part.
    EXPECT_EQ(journal, back);

    journal.clear();
    DrawTrapsBackLayer();
    // Trap 1 also has zorder and flimborder set, but it was drawn in the rebuild and must not
    // appear twice.
    EXPECT_EQ(journal, std::vector<std::string>{"2 draw"});
    journal.clear();
    DrawTrapsMiddleLayer();
    EXPECT_EQ(journal, std::vector<std::string>{"3 draw"});
    journal.clear();
    DrawTrapsFrontLayer();
    // The extra pass reaches trap 8 although it is not in the list. Every listed trap then gets
    // its draw-extra call, but only 4 and 5 draw in full here.
    EXPECT_EQ(journal, (std::vector<std::string>{"8 extra-pass", "1 draw-extra", "2 draw-extra", "3 draw-extra",
                                                 "4 draw-extra", "4 draw", "5 draw-extra", "5 draw"}));
}

TEST_F(TrapDrawTest, TheListIsKeptUntilTheViewMovesOrATrapIsRegistered)
{
    Add(1, 10, 0, 0, 0);
    RebuildTrapDrawList();
    EXPECT_EQ(DrawList().size(), 1u);
    // A trap that moves into view without being offered stays out of the kept list.
    World().traps.all[0]->x = 500;
    // View and registrations are unchanged, so the trap stays listed even though x = 500 is now
    // outside 0 to 200.
    RebuildTrapDrawList();
    EXPECT_EQ(DrawList().size(), 1u);
    visible = {300, 0, 600, 100};
    RebuildTrapDrawList();
    EXPECT_EQ(DrawList().size(), 1u);
    // The size is 1 before and after the move, so the stored rectangle is what shows that the new
    // view was taken up.
    EXPECT_EQ(World().traps.visibleRect, visible);
    // The view stays put this time; registration alone makes the list stale, and both 500 and 400
    // lie within 300 to 600.
    Add(1, 400, 0, 0, 0);
    RebuildTrapDrawList();
    EXPECT_EQ(DrawList().size(), 2u);
}

TEST_F(TrapDrawTest, OfferedTrapsGoInRegistrationOrderOnce)
{
    RecordingTrap* first = Add(1, 500, 0, 0, 0);
    Add(1, 10, 0, 0, 0);
    RecordingTrap* third = Add(1, 500, 0, 0, 0);
    RecordingTrap* camera = Add(20, 10, 0, 0, 0);
    RebuildTrapDrawList();
    ASSERT_EQ(DrawList().size(), 1u);
    third->x = 30;
    first->x = 20;
    // Offered in reverse order, and the first one twice, to show that the list sorts by
    // registration and refuses duplicates. The kind 20 trap is refused although it is in view.
    AddTrapToDrawList(third);
    AddTrapToDrawList(first);
    AddTrapToDrawList(first);
    AddTrapToDrawList(camera);
    ASSERT_EQ(DrawList().size(), 3u);
    // The trap at x = 10, listed by the rebuild, keeps its place between the two.
    EXPECT_EQ(DrawList()[0], first);
    EXPECT_EQ(DrawList()[2], third);
    {
        ScopedConsoleInt god("god", 1);
        AddTrapToDrawList(camera);
    }
    EXPECT_EQ(DrawList().size(), 4u) << "god mode draws every kind";
    // Unregistering hands back ownership and the reset destroys the trap, so its entry must leave
    // the draw list too or it would dangle.
    UnregisterTrap(camera).reset();
    EXPECT_EQ(DrawList().size(), 3u);
    ResetTrapDrawState();
    EXPECT_TRUE(DrawList().empty());
    EXPECT_EQ(World().traps.visibleRect, (gfx::RECT{-1, -1, -1, -1}));
    EXPECT_EQ(World().traps.registrationCounter, 0u);
}

TEST_F(TrapDrawTest, PausedGamesStepNoFrames)
{
    // This is the trap's own switch, not the fixture's view rectangle; the trap stands at x = 10,
    // inside the view.
    Add(1, 10, 0, 0, 0)->visible = 0;
    Controller().runState = kRunPaused;
    RebuildTrapDrawList();
    EXPECT_TRUE(journal.empty()) << "no frame steps, and an invisible trap draws nothing";
    Controller().runState = kRunRunning;
    RebuildTrapDrawList();
    // Neither the view nor the registrations changed, yet the frame steps: stepping depends on the
    // run state, not on relisting or on the trap being visible.
    EXPECT_EQ(journal, std::vector<std::string>{"1 step-frame"});
}

} // namespace
