// The frame's colour clear is left out only where the game view's sky covers the screen:
// a frame cleared as the game clears it, over a poisoned back buffer, shows none of the
// poison and, where a level's frame repeats, has the same bytes as the frame drawn after a
// whole clear.
#include "../support/FramePixels.h"

#include "game/GameServices.h"
#include "tools/viewrun/ViewScene.h"
#include "traps_flow/SkyTrap.h"
#include "view/ViewCover.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The view over the screen close up or showing the whole level; over the top half; where the
// in-game HUD places it at 1280 x 720 (not on whole pixels).
enum class Framing { CloseUp, WholeLevel, HalfScreen, Hud };

struct Case {
    const char* level;
    Framing framing;
    bool covers;  // what GameViewCoversScreen must answer (the sky covers the view each time)
    bool repeats; // drawn again, the same bytes (nothing moves on as it is drawn)
};

} // namespace

TEST(ViewCover, TheClearIsLeftOutOnlyWhereTheSkyCoversEveryPixel)
{
    const Case cases[] = {
        {"s_dm_first_steps", Framing::CloseUp, true, true},      {"s_dm_first_steps", Framing::WholeLevel, true, true},
        {"s_dm_first_steps", Framing::Hud, false, true},         {"s_dm_scenery", Framing::CloseUp, true, true},
        {"s_dm_scenery", Framing::WholeLevel, true, true},       {"s_dm_scenery", Framing::HalfScreen, false, true},
        {"s_dm_sunset_ridge", Framing::CloseUp, true, true},     {"s_dm_sunset_ridge", Framing::WholeLevel, true, true},
        {"s_dm_sunset_ridge", Framing::Hud, false, true},        {"s_traps_gallery", Framing::WholeLevel, true, false},
        {"s_dm_creatures", Framing::WholeLevel, true, false},
    };
    constexpr uint32_t kPoison = 0xFFFF00FFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " framing " + std::to_string(int(c.framing)));
        ViewScene::ClockNow() = 1000;
        ViewScene scene(c.level);
        scene.AddFlimbs(30);
        scene.OpenView();
        GameViewPort& view = *scene.View();
        switch (c.framing) {
        case Framing::CloseUp:
            view.SetZoom(view.GetNormalZoom(), -1);
            view.PanTo(900, 600, -1, true);
            break;
        case Framing::WholeLevel: view.ZoomToFit(); break;
        case Framing::HalfScreen:
            view.SetViewRect(0, 0, float(ViewScene::kScreenWidth), float(ViewScene::kScreenHeight) / 2.0f);
            break;
        case Framing::Hud:
            view.SetViewRect(18.75f, 36.5625f, 1261.25f, 589.6875f);
            view.SetZoom(view.GetNormalZoom(), -1);
            break;
        }
        for (int i = 0; i < 20; ++i) {
            scene.Update();
            scene.Frame(16);
        }
        const std::vector<Trap*> skies = GetTrapsOfKind(SkyTrap::kKind);
        ASSERT_FALSE(skies.empty());
        auto* sky = dynamic_cast<SkyTrap*>(skies.front());
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(GameViewCoversScreen(), c.covers);
        int left = 0, top = 0, right = 0, bottom = 0;
        EXPECT_TRUE(GameViewOpaqueRect(left, top, right, bottom));

        // The same frame three times (the sky moves on as it is drawn: put back each time), the
        // last over a buffer of a colour no picture has, cleared as the game would.
        const float u = sky->scrollU, v = sky->scrollV, angle = sky->angle;
        const auto again = [&](uint32_t poison, bool asTheGame) {
            sky->scrollU = u;
            sky->scrollV = v;
            sky->angle = angle;
            gfx::Device& device = *DXManager::GetDevice();
            device.Clear(0, nullptr, gfx::D3DCLEAR_TARGET, poison, 1.0f, 0);
            if (asTheGame)
                ClearFrame(device, 0xFF1A2433u, false);
            scene.Frame(0, asTheGame ? 0 : gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER);
            return BackBufferPixels(ViewScene::kScreenWidth, ViewScene::kScreenHeight);
        };
        const std::vector<uint32_t> cleared = again(0xFF000000u, false);
        const std::vector<uint32_t> repeated = again(0xFFFFFFFFu, false);
        const std::vector<uint32_t> chosenFrame = again(kPoison, true);
        ASSERT_EQ(cleared.size(), chosenFrame.size());
        size_t unlike = 0, poisoned = 0;
        for (size_t i = 0; i < cleared.size(); ++i) {
            unlike += cleared[i] != repeated[i] ? 1 : 0;
            poisoned += chosenFrame[i] == kPoison ? 1 : 0;
        }
        EXPECT_EQ(poisoned, 0u) << "the buffer before shows";
        if (c.repeats) {
            EXPECT_EQ(unlike, 0u) << "the frame repeats";
            EXPECT_EQ(DifferingPixels(cleared, chosenFrame), 0u) << "the buffer before shows";
        }
    }
}
