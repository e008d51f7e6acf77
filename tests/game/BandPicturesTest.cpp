// The scenic and trap gallery sample levels played and drawn through the game view on one,
// two and three bands of the software device: the same bytes every time. Leaves
// build/bands-scenery.png and build/bands-gallery.png (the three-band frames).
#include "../support/FramePixels.h"

#include "media/PngFile.h"
#include "tools/viewrun/ViewScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Level {
    const char* name;
    const char* picture;
    bool closeUp; // one world pixel to a screen pixel, else the whole level
};

// The level played from its start with flimbs at work, each frame drawn on `bands` bands;
// the last frame's pixels.
std::vector<uint32_t> PlayedOnBands(const Level& level, int bands)
{
    ViewScene::ClockNow() = 1000;
    ViewScene scene(level.name);
    scene.AddFlimbs(60);
    scene.OpenView();
    DXManager::GetDevice()->SetBandCount(bands);
    GameViewPort& view = *scene.View();
    if (level.closeUp) {
        view.SetZoom(view.GetNormalZoom(), -1);
        view.PanTo(900, 690, -1, false);
    } else {
        view.ZoomToFit();
    }
    for (int i = 0; i < 45; ++i) { // flimbs at work, particles in the air, the view settled
        scene.Update();
        scene.Frame(16);
    }
    std::vector<uint32_t> pixels = BackBufferPixels(ViewScene::kScreenWidth, ViewScene::kScreenHeight);
    DXManager::GetDevice()->SetBandCount(1);
    return pixels;
}

} // namespace

TEST(BandPictures, SceneryAndTrapGalleryAreTheSameOnOneTwoAndThreeBands)
{
    for (const Level& level : {Level{"s_dm_scenery", "bands-scenery.png", true},
                               Level{"s_traps_gallery", "bands-gallery.png", false}}) {
        SCOPED_TRACE(level.name);
        PlayedOnBands(level, 1);
        const std::vector<uint32_t> one = PlayedOnBands(level, 1);
        size_t distinct = 0;
        for (size_t i = 1; i < one.size(); ++i)
            distinct += one[i] != one[i - 1] ? 1 : 0;
        EXPECT_GT(distinct, one.size() / 20) << "the frame shows too little";
        EXPECT_EQ(DifferingPixels(one, PlayedOnBands(level, 2)), 0u);
        const std::vector<uint32_t> three = PlayedOnBands(level, 3);
        EXPECT_EQ(DifferingPixels(one, three), 0u);
        std::vector<uint32_t> opaque(three);
        for (uint32_t& pixel : opaque)
            pixel |= 0xFF000000u;
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + level.picture, opaque.data(),
                                 ViewScene::kScreenWidth, ViewScene::kScreenHeight));
    }
}
