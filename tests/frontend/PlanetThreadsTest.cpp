// The campaign globe is built on a loader thread while the main thread goes on (saving
// progress into the profile, drawing frames) and is then shown on the main thread. Run
// under ThreadSanitizer (FLIMBS_THREAD_SANITIZE) this checks that the build only touches
// what guards itself.
#include "PlanetSceneFixture.h"

#include "app/PlayerProfile.h"
#include "app/StandardFileManager.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"
#include "gui/GuiLoadWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using PlanetThreads = PlanetSceneFixture;

TEST_F(PlanetThreads, SceneBuiltOnALoaderThreadIsShownOnTheMainThread)
{
    std::unique_ptr<Primitive> shown;
    int doneCalls = 0;
    auto loader = std::make_unique<StandardGuiLoader>(
        [](void*) -> Primitive* { return new FlimbsPlanetScene; },
        [&](Primitive*, StandardGuiLoader* finished) {
            ++doneCalls;
            shown.reset(finished->TakeBuiltScreen());
        });
    ASSERT_TRUE(loader->StartWorker());
    // The main thread keeps going: progress is saved and frames are drawn meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int32_t frame = 0; !loader->HasLoaded() && std::chrono::steady_clock::now() < deadline; ++frame) {
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, frame % 7, frame % 11, 0});
        DrawFrame([] {});
        loader->Update();
        std::this_thread::yield();
    }
    ASSERT_TRUE(loader->HasLoaded()) << "the build ends within 30 s";
    EXPECT_EQ(doneCalls, 1);
    loader.reset();

    auto* scene = dynamic_cast<FlimbsPlanetScene*>(shown.get());
    ASSERT_NE(scene, nullptr);
    PlacePixels(*scene, 0, 0, 320, 240);
    scene->RotateTo(0, 0, 0);
    SetGuiFrameElapsed(16);
    scene->Update();
    DrawFrame([&] { scene->Draw(); });
    EXPECT_NE(Pixel(160, 120), 0u) << "the planet is drawn";
}

} // namespace
