// The editor-only drawings of the hazard traps: the sling-shot's predicted path (decay,
// chaining through a second sling-shot, the 999-step bound) and the mush-bomb's reach and
// looping preview; neither touches the trap's hashed state.
#include "tests/support/EditorTrapFixture.h"

#include "traps/MushBombTrap.h"
#include "traps/SlingShotTrap.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/WorldClock.h"

#include <gtest/gtest.h>

namespace {

class EditorDrawingsTest : public EditorTrapFixture {
protected:
    SlingShotTrap* PlaceSling(float px, float py, float degrees, int32_t magnitude)
    {
        auto* sling = Place<SlingShotTrap>(SlingShotTrap::kKind, px, py);
        sling->rotation = degrees;
        sling->slingMagnitude = magnitude;
        sling->slingMode = SlingShotTrap::kNormal;
        return sling;
    }
    static std::vector<std::pair<int32_t, int32_t>> Path(const SlingShotTrap& sling)
    {
        Flimb dummy;
        sling.PrepareDummy(dummy);
        return sling.PredictPath(dummy);
    }
};

TEST_F(EditorDrawingsTest, SlingPathDecaysAndFalls)
{
    SlingShotTrap* sling = PlaceSling(100, 100, 0.0f, 20);
    const auto path = Path(*sling);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[0], std::make_pair(100, 100));
    // (20, 0), then 6 down: v decays to (18, 0) across gravity and stays 0 along it.
    EXPECT_EQ(path[1], std::make_pair(120, 106));
    EXPECT_EQ(path[2], std::make_pair(138, 112));
    EXPECT_LT(path.size(), 40u);
}

TEST_F(EditorDrawingsTest, SlingPathChainsThroughASecondSlingAndIsBounded)
{
    // Straight up, then down onto a second sling below that throws sideways.
    SlingShotTrap* first = PlaceSling(100, 100, 0.0f, 20);
    SlingShotTrap* second = PlaceSling(100, 300, 0.0f, 30);
    first->rotation = 0.0f;
    first->slingMagnitude = 0; // no launch: it stops at once and looks down its gravity
    EXPECT_TRUE(Path(*first).empty());
    first->slingMagnitude = 1;
    first->rotation = 270.0f; // down towards the second one
    const auto path = Path(*first);
    ASSERT_FALSE(path.empty());
    const bool throughSecond = std::find(path.begin(), path.end(), std::make_pair(100, 300)) != path.end();
    EXPECT_TRUE(throughSecond);
    EXPECT_GT(path.back().first, 100); // thrown sideways by the second

    // Two slings throwing at each other: the path stops by 999 points.
    SlingShotTrap* left = PlaceSling(400, 500, 0.0f, 10);
    SlingShotTrap* right = PlaceSling(410, 506, 180.0f, 10);
    (void)right;
    second->x = 5000;
    StateHasher before;
    left->HashState(before);
    const auto loop = Path(*left);
    EXPECT_LE(loop.size(), static_cast<size_t>(SlingShotTrap::kMostPathPoints));
    StateHasher after;
    left->HashState(after);
    EXPECT_EQ(before.Value(), after.Value());
    EXPECT_TRUE(left->cooldowns.empty());
    EXPECT_EQ(left->gusting, 0);
}

TEST_F(EditorDrawingsTest, MushBombPreviewStepsEvery75MsAndLoopsOnDrawingFieldsOnly)
{
    auto* bomb = Place<MushBombTrap>(MushBombTrap::kKind, 200, 200);
    bomb->maxRadius = 60;
    bomb->radiusStep = 25;
    bomb->mushType = 10; // Stun: yellow in the editor
    StateHasher before;
    bomb->HashState(before);
    const uint32_t start = CurrentGameTime() = 1000;
    bomb->previewClock = start;
    const std::pair<uint32_t, int32_t> steps[] = {{50, 0}, {76, 25}, {100, 25}, {152, 50}, {228, 0}, {304, 25}};
    for (const auto& [elapsed, expected] : steps) {
        CurrentGameTime() = start + elapsed;
        DrawFrame([&] { bomb->DrawEditorLinks(nullptr, true); });
        EXPECT_EQ(bomb->previewRadius, expected) << elapsed;
    }
    // The reach: a yellow ring 60 pixels out.
    EXPECT_EQ(Pixel(260, 200), 0xFFFF00u);
    StateHasher after;
    bomb->HashState(after);
    EXPECT_EQ(before.Value(), after.Value());
    EXPECT_EQ(bomb->radius, 0);
    EXPECT_EQ(bomb->exploding, 0);

    // Nothing for a filtered call or while a pick is armed.
    BeginTargetPick([](MapObject*, MapObject*) {});
    DrawFrame([&] { bomb->DrawEditorLinks(nullptr, true); });
    EXPECT_EQ(Pixel(260, 200), 0x000000u);
    CancelPicking();
}

} // namespace
