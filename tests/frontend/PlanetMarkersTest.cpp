/*
 * Drives the planet scene through the GUI test fixture and checks its camera, its marker list, its
 * mouse handling and its drawn pixels. Tests first aim the scene with rotate, zoom or focus calls,
 * set the elapsed frame time, run Update to move the camera, and only then draw, project or
 * hit-test. Markers depend on the global level list and on the totals in the current profile, so
 * both are prepared before a scene is constructed or refreshed. The hover tests feed three
 * synthetic levels into that list, and the picture tests also save the back buffer as PNG files.
 */
#include "PlanetSceneFixture.h"

#include "app/PlayerProfile.h"
#include "app/StandardFileManager.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/Medallion.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/EarthPlanetScene.h"
#include "gui/GuiClock.h"
#include "media/AnimatedMesh.h"
#include "media/FontManager.h"
#include "media/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

namespace {

// The back buffer (1280 x 720) as a PNG under the build folder.
void WriteGlobePicture(const std::string& file)
{
    // The size is fixed, so the screen must have been started at 1280 x 720 before this is called.
    // The alpha byte of each pixel is replaced by 0xFF, which makes the picture opaque whatever
    // the back buffer holds there.
    std::vector<uint32_t> pixels(size_t(1280) * 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            pixels[size_t(y) * 1280 + x] =
                0xFF000000u | (DXManager::GetBackBuffer()->ReadPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), 1280, 720));
}

using PlanetMathMarkers = PlanetSceneFixture;

TEST_F(PlanetMathMarkers, SceneLoadsItsBodiesAndFocusesLevels)
{
    FlimbsPlanetScene scene;
    PlacePixels(scene, 0, 0, 320, 240);
    // Meshes() counts the marker meshes too, so they are subtracted to leave the bodies.
    ASSERT_EQ(scene.Meshes().size() - scene.Markers().size(), 2u); // planet and moon
    // The field of view is in radians: 0.7853982 is 45 degrees.
    EXPECT_NEAR(scene.camera.fov, 0.7853982f, 1e-6f);

    // Only the elevation is set. The other coordinates keep the entry's defaults, and the expected
    // angles and look-at point below belong to that place.
    FlimbMasterEntry level;
    level.elevation = 700;
    scene.FocusLevel(&level);
    EXPECT_EQ(scene.focusedLevel, &level);
    // toValue is where an animation is heading, so it can be checked straight after FocusLevel
    // without any Update. It is held in radians: about -0.314 times 180 / pi gives -18 degrees.
    EXPECT_NEAR(scene.azimuthAnim.toValue * 180 / 3.14159265f, -18.0f, 0.01f);
    EXPECT_NEAR(scene.elevationAnim.toValue * 180 / 3.14159265f, -15.0f, 0.01f);
    const float target[3] = {0.0f, 0.4f, 0.4f};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(scene.lookAtAnim.axes[k].toValue, target[k], 1e-5f);
    // Zooming part of the way keeps the focused level, while zoom 1.0 drops it.
    scene.SetZoom(0.5f, 0, 0);
    EXPECT_EQ(scene.focusedLevel, &level);
    scene.SetZoom(1.0f, 0, 0);
    EXPECT_EQ(scene.focusedLevel, nullptr);

    // At a pole, and from hostile coordinates, the camera stays finite.
    struct Coordinates {
        int32_t longitude, latitude, elevation, planet;
    };
    // The lowest int32_t is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int. Planet 99 lies far beyond the two bodies counted above.
    for (const Coordinates& c : {Coordinates{0, 90, 700, 0}, Coordinates{45, -90, 700, 1}, Coordinates{0, 0, 0, 0},
                                 Coordinates{2147483647, -2147483647 - 1, 2147483647, 99}}) {
        FlimbMasterEntry odd;
        odd.longitude = c.longitude;
        odd.latitude = c.latitude;
        odd.elevation = c.elevation;
        odd.planetId = c.planet;
        scene.FocusLevel(&odd);
        // One step of two seconds carries the glide onward, so the values checked are those of a
        // camera that has moved towards the odd place, not those it started with.
        SetGuiFrameElapsed(2000);
        scene.Update();
        for (float v : {scene.camera.eye.x, scene.camera.eye.y, scene.camera.eye.z, scene.camera.target.x,
                        scene.camera.target.y, scene.camera.target.z, scene.camera.fov})
            EXPECT_TRUE(std::isfinite(v)) << c.longitude << " " << c.latitude;
        EXPECT_TRUE(std::isfinite(scene.LatLongElevToPoint(c.planet, float(c.longitude), float(c.latitude),
                                                           float(c.elevation)).x));
    }
}

// The globes skip their back faces while opaque: the same pixels as drawing every face,
// from afar and close up, and the device's cull mode is put back after each mesh.
TEST_F(PlanetMathMarkers, OpaqueGlobesCullBackFacesWithTheSamePixels)
{
    FlimbsPlanetScene scene;
    PlacePixels(scene, 0, 0, 320, 240);
    // The cast gives null when the body uses another kind of mesh. The assertion stops the test
    // there, before the lambda below calls through the pointer.
    auto* planet = dynamic_cast<AnimatedMesh*>(scene.bodies[0].mesh);
    ASSERT_NE(planet, nullptr);
    auto frame = [&](gfx::D3DCULL backFaces) {
        // The argument names the winding the mesh may skip. The device is set to D3DCULL_CCW
        // first, so a mesh that left its own NONE or CW behind would show up in the state read
        // back after the draw.
        planet->SetClosedBody(backFaces);
        DXManager::GetDevice()->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_CCW);
        DrawFrame([&] { scene.Draw(); });
        gfx::DWORD cull = 0;
        DXManager::GetDevice()->GetRenderState(gfx::D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, gfx::DWORD(gfx::D3DCULL_CCW));
        std::vector<uint32_t> pixels;
        // Pixels are stored row by row, so point (x, y) sits at y * 320 + x. The middle, (160,
        // 120), is therefore element 120 * 320 + 160 = 38560.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    SetGuiFrameElapsed(100);
    for (float zoom : {1.0f, 0.3f}) {
        // Rotation and zoom are given a duration of 0, and Update runs once per zoom level before
        // the three draws. They share one camera, so any difference between the pictures comes
        // from the culling alone.
        scene.RotateTo(30, 20, 0);
        scene.SetZoom(zoom, 0, 0);
        scene.Update();
        const std::vector<uint32_t> all = frame(gfx::D3DCULL_NONE);
        EXPECT_NE(all[120 * 320 + 160], 0u) << "the planet is drawn";
        EXPECT_EQ(frame(gfx::D3DCULL_CW), all) << "zoom " << zoom;
        // Culling the outside faces instead shows the inside: a different picture.
        EXPECT_NE(frame(gfx::D3DCULL_CCW), all);
    }
}

TEST_F(PlanetMathMarkers, MarkersFadeWithTheFieldOfView)
{
    FlimbsPlanetScene scene;
    struct Case {
        float fov;
        int alpha;
    };
    // Alpha rises in a straight line from 0 at 22.5 degrees to 255 at 45 degrees and is clamped
    // outside that range. Halfway, (0.5890486 - 0.3926991) / 0.3926991 = 0.5, which gives 127.5
    // and rounds to 128.
    for (const Case& c : {Case{0.7853982f, 255}, Case{0.5890486f, 128}, Case{0.3926991f, 0}, Case{1.2f, 255},
                          Case{0.1f, 0}}) {
        // Writing the animated value directly sets the field of view without an Update, since
        // MarkerAlpha works from this value.
        scene.fovAnim.value = c.fov;
        EXPECT_EQ(scene.MarkerAlpha(), c.alpha) << c.fov;
    }
}

TEST_F(PlanetMathMarkers, MarkersFollowProgressAndListOrder)
{
    const auto& entries = FlimbMasterLevelList::Global().Entries();
    ASSERT_FALSE(entries.empty());
    // A loaded profile keeps the totals (the shipped bosses ask for points and fragments).
    ASSERT_TRUE(CurrentProfile().Load(PlayerProfile::kDefaultName));
    // The totals must be in place before the scene is constructed, because its constructor already
    // builds the markers. The filter below uses the same limits: 1000 for minFragments and 1000000
    // for minPoints.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 1000, 1000000, 0});
    FlimbsPlanetScene scene;
    std::vector<const FlimbMasterEntry*> expected;
    for (const auto& e : entries)
        if (!e->fromUserLevels && e->minPoints <= 1000000 && e->minFragments <= 1000)
            expected.push_back(e.get());
    // Equal sizes are required before the loop, which indexes both lists with the same i and so
    // also proves that markers keep the order of the level list.
    ASSERT_EQ(scene.Markers().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scene.Markers()[i].level, expected[i]);
        const FlimbMasterEntry& e = *expected[i];
        const gfx::D3DXVECTOR3 want =
            scene.LatLongElevToPoint(e.planetId, float(e.longitude), float(e.latitude), float(e.elevation));
        ASSERT_NE(scene.MarkerPosition(&e), nullptr);
        // Exact float comparison holds here because the marker's position must come from the same
        // calculation with the same inputs. A marker placed by a different formula could fail by a
        // rounding step.
        EXPECT_EQ(scene.MarkerPosition(&e)->x, want.x);
        EXPECT_EQ(scene.MarkerPosition(&e)->y, want.y);
        EXPECT_EQ(scene.MarkerPosition(&e)->z, want.z);
    }
    // With no progress only the levels that ask for none stay; user levels never show in set 0.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{});
    // The existing scene is told to rebuild its markers after the totals change. The same is done
    // below after levelSet changes.
    scene.RefreshMarkers();
    size_t open = 0;
    for (const auto& e : entries)
        open += (!e->fromUserLevels && e->minPoints <= 0 && e->minFragments <= 0) ? 1 : 0;
    EXPECT_EQ(scene.Markers().size(), open);
    for (const auto& m : scene.Markers()) {
        EXPECT_LE(m.level->minPoints, 0);
        EXPECT_LE(m.level->minFragments, 0);
    }
    scene.levelSet = 1;
    scene.RefreshMarkers();
    for (const auto& m : scene.Markers())
        EXPECT_TRUE(m.level->fromUserLevels);
}

// Three boss levels of our own beside the game's: a and b three degrees apart on the
// equator (closer than the hover distance), c far from both.
class PlanetHover : public PlanetMathMarkers {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture supplies the file manager, the level files are added
        // before the names are indexed, and the list is loaded before the scene is constructed,
        // since the scene takes its markers from it.
        PlanetMathMarkers::SetUp();
        std::ifstream in(std::string(FLIMBS_GAME_DIR) + "/Level/f_dm_the_gardener.flevel");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        struct Place {
            const char* file;
            int longitude, latitude;
        };
        for (const Place& p : {Place{"a", 0, 0}, Place{"b", 3, 0}, Place{"c", 60, 10}}) {
            // The pattern [^<]* matches whatever stands between the tags, even nothing, and stops
            // at the closing tag. For b the result is <longitude>3</longitude>; the rest of the
            // boss level is kept, so the copies differ in place and file name only.
            std::string level = std::regex_replace(text.str(), std::regex("<longitude>[^<]*</longitude>"),
                                                   "<longitude>" + std::to_string(p.longitude) + "</longitude>");
            level = std::regex_replace(level, std::regex("<latitude>[^<]*</latitude>"),
                                       "<latitude>" + std::to_string(p.latitude) + "</latitude>");
            level = std::regex_replace(level, std::regex("<elevation>[^<]*</elevation>"), "<elevation>700</elevation>");
            memory_->AddFile(std::string("Level\\f_dm_marker_") + p.file + ".flevel", level.data(), level.size());
        }
        manager_->IndexNames(nullptr, 0, nullptr);
        // Clearing first drops the entries loaded earlier, so the list is built afresh from an
        // index that includes the three new files.
        FlimbMasterLevelList::Global().Clear();
        FlimbMasterLevelList::Global().Load(false);
        StartScreen(screenWidth_, screenHeight_);
        scene_ = std::make_unique<FlimbsPlanetScene>();
        PlacePixels(*scene_, 0, 0, float(screenWidth_), float(screenHeight_));
        scene_->RotateTo(0, 0, 0);
        for (const char* name : {"a", "b", "c"})
            levels_.push_back(FlimbMasterLevelList::Global().FindByLevelFileName(std::string("f_dm_marker_") + name + ".flevel"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use levels_
        // without checking for null.
        for (const FlimbMasterEntry* level : levels_)
            ASSERT_NE(level, nullptr);
    }
    void TearDown() override
    {
        // The scene is destroyed before the base fixture takes down what it was built on.
        scene_.reset();
        FontManager::ReleaseFonts(); // they hold the device that goes now
        PlanetMathMarkers::TearDown();
    }
    // Where the marker of a level stands on the screen.
    std::pair<int, int> OnScreen(const FlimbMasterEntry* level)
    {
        // Without a marker the result is (-1, -1): the null check below skips Project and the
        // starting values are returned. EXPECT is used because a fatal assertion cannot leave a
        // function that returns a value.
        float x = -1, y = -1;
        const gfx::D3DXVECTOR3* at = scene_->MarkerPosition(level);
        EXPECT_NE(at, nullptr);
        EXPECT_TRUE(at && scene_->Project(*at, &x, &y));
        return {int(std::lround(x)), int(std::lround(y))};
    }
    std::unique_ptr<FlimbsPlanetScene> scene_;
    // Indexes 0, 1 and 2 are a, b and c. The pointers are borrowed from the global list, which
    // must not be cleared while a test uses them.
    std::vector<const FlimbMasterEntry*> levels_;
    // Read by SetUp, so a derived fixture has to change these in its constructor.
    int screenWidth_ = 640, screenHeight_ = 480;
};

TEST_F(PlanetHover, HoverPicksTheFirstMarkerNearThePointUnderTheCursor)
{
    const auto [ax, ay] = OnScreen(levels_[0]);
    const auto [bx, by] = OnScreen(levels_[1]);
    const auto [cx, cy] = OnScreen(levels_[2]);
    // HitTest does more than answer: it also stores the hovered level, and GetCursorName then
    // reflects the latest test. Each group of checks therefore starts with its own HitTest.
    EXPECT_EQ(scene_->HitTest(cx, cy), scene_.get());
    EXPECT_EQ(scene_->hoveredLevel, levels_[2]);
    EXPECT_EQ(scene_->GetCursorName(), "highlight");
    // b lies within the hover distance of a: the cursor on b still hovers a, the first in
    // list order.
    scene_->HitTest(bx, by);
    EXPECT_EQ(scene_->hoveredLevel, levels_[0]);
    scene_->HitTest(ax, ay);
    EXPECT_EQ(scene_->hoveredLevel, levels_[0]);
    // On the globe away from every marker: the hand; off it: nothing.
    scene_->HitTest(320, 480 - 160);
    EXPECT_EQ(scene_->hoveredLevel, nullptr);
    EXPECT_EQ(scene_->GetCursorName(), "hand");
    // A point near the window corner misses the globe, so the result is null and not the scene.
    EXPECT_EQ(scene_->HitTest(3, 3), nullptr);
    EXPECT_EQ(scene_->hoveredLevel, nullptr);
    EXPECT_EQ(scene_->GetCursorName(), "regular");
    // A scene that ignores the mouse never hovers.
    scene_->interactive = false;
    EXPECT_EQ(scene_->HitTest(cx, cy), nullptr);
    EXPECT_EQ(scene_->hoveredLevel, nullptr);
    EXPECT_EQ(scene_->GetCursorName(), "regular");
}

// The callback in the test below captures nothing and leaves its results in these two variables.
// They outlive a single test, so the test resets them before use.
const FlimbMasterEntry* g_clickedLevel = nullptr;
int g_levelClicks = 0;

TEST_F(PlanetHover, PressOnAMarkerReportsItsLevelAndGrabsTheGlobe)
{
    g_clickedLevel = nullptr;
    g_levelClicks = 0;
    const auto [cx, cy] = OnScreen(levels_[2]);
    // The cursor is moved onto the marker before the press, as the hovered level is set by
    // HitTest.
    scene_->HitTest(cx, cy);
    // Without a callback the press only grabs the globe.
    EXPECT_EQ(scene_->OnLeftButton(cx, cy, kPhaseDown), scene_.get());
    EXPECT_TRUE(scene_->dragging);
    scene_->OnLeftButton(cx, cy, kPhaseUp);
    EXPECT_FALSE(scene_->dragging);

    scene_->onLevelClicked = [](const FlimbMasterEntry* level) {
        g_clickedLevel = level;
        ++g_levelClicks;
    };
    EXPECT_EQ(scene_->OnLeftButton(cx, cy, kPhaseDown), scene_.get());
    EXPECT_EQ(g_clickedLevel, levels_[2]);
    EXPECT_TRUE(scene_->dragging);
    scene_->OnLeftButton(cx, cy, kPhaseHeld);
    scene_->OnLeftButton(cx, cy, kPhaseUp);
    EXPECT_EQ(g_levelClicks, 1) << "held and released report nothing";
    // Off the markers, or with the mouse ignored, nothing is reported.
    scene_->HitTest(320, 320);
    scene_->OnLeftButton(320, 320, kPhaseDown);
    scene_->OnLeftButton(320, 320, kPhaseUp);
    // The cursor is put back on c while the scene still listens, so a level is hovered when
    // interactive goes off. The press itself has to respect the flag: it returns null, reports
    // nothing and does not start a drag.
    scene_->HitTest(cx, cy);
    scene_->interactive = false;
    EXPECT_EQ(scene_->OnLeftButton(cx, cy, kPhaseDown), nullptr);
    EXPECT_EQ(g_levelClicks, 1);
    EXPECT_FALSE(scene_->dragging);
}

// Pictures of the globes at 1280 x 720 under the build folder.
class PlanetPictures : public PlanetMathMarkers {
protected:
    void SetUp() override
    {
        PlanetMathMarkers::SetUp();
        // The screen is restarted at the size WriteGlobePicture reads.
        StartScreen(1280, 720);
    }
    static void Write(const std::string& file) { WriteGlobePicture(file); }
    static void Run(PlanetScene& scene, int frames)
    {
        // Each Update advances 100 ms, and only the state after the last one is drawn. Run(scene,
        // 16) thus shows the scene 1.6 seconds on.
        SetGuiFrameElapsed(100);
        for (int i = 0; i < frames; ++i)
            scene.Update();
        DrawFrame([&] { scene.Draw(); });
    }
};

TEST_F(PlanetPictures, Globes)
{
    // Set before the scene is constructed, so that levels asking for points or fragments get
    // markers as well.
    CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 1000, 1000000, 0});
    FlimbsPlanetScene planet;
    PlacePixels(planet, 0, 0, 1280, 720);
    ASSERT_FALSE(planet.Markers().empty());
    const FlimbMasterEntry* first = planet.Markers()[0].level;
    planet.RotateTo(float(first->longitude), float(first->latitude), 0);
    Run(planet, 1);
    EXPECT_NE(Pixel(640, 360), 0u) << "the planet covers the middle";
    EXPECT_EQ(Pixel(5, 5), 0u);
    Write("planet-globe.png");

    planet.FocusLevel(first);
    Run(planet, 16);
    Write("planet-focused.png");

    // Zoom 1.0 also drops the level focused for the previous picture, leaving the camera free to
    // move to the second body.
    planet.currentBody = 1;
    planet.SetZoom(1.0f, 0, 1);
    planet.MoveTargetTo(0, 4.0f, 0, 1500);
    // Sixteen frames of 100 ms make 1600 ms, just past the 1500 ms move, so the target has arrived
    // when its height is compared with 4.0.
    Run(planet, 16);
    EXPECT_NEAR(planet.camera.target.y, 4.0f, 1e-4f);
    EXPECT_NE(Pixel(640, 360), 0u);
    Write("planet-moon.png");

    EarthPlanetScene earth;
    PlacePixels(earth, 0, 0, 1280, 720);
    earth.RotateTo(10, 45, 0);
    Run(earth, 1);
    EXPECT_NE(Pixel(640, 360), 0u);
    Write("planet-earth.png");
}

// The planet with markers, then focused on one with the callout from a window corner to
// it and a half-earned medallion, at 1280 x 720 under the build folder.
class PlanetCalloutPictures : public PlanetHover {
protected:
    // The constructor runs before SetUp, which starts the screen and places the scene with these
    // sizes. Setting them after the inherited SetUp would be too late.
    PlanetCalloutPictures() { screenWidth_ = 1280, screenHeight_ = 720; }
};

TEST_F(PlanetCalloutPictures, MarkersCalloutAndMedallion)
{
    scene_->RotateTo(20, 10, 0);
    SetGuiFrameElapsed(100);
    // Update comes before OnScreen because projection depends on the current camera. Marker c, at
    // longitude 60, is 40 degrees from the view's longitude 20 and so still faces the camera.
    scene_->Update();
    DrawFrame([&] { scene_->Draw(); });
    int x = 0, y = 0;
    std::tie(x, y) = OnScreen(levels_[2]);
    EXPECT_NE(Pixel(x, y), 0u) << "marker c";
    WriteGlobePicture("planet-markers.png");

    const FlimbMasterEntry* level = levels_[2];
    scene_->FocusLevel(level);
    PlanetLedgerLine callout;
    Medallion badge;
    // The badge position is converted from pixels to virtual coordinates, while the callout below
    // takes the projected point as it is.
    badge.SetPosition(Primitive::ToVirtualX(120), Primitive::ToVirtualY(470));
    badge.SetPercent(50);
    float ex = 0, ey = 0;
    for (int frame = 0; frame < 31; ++frame) { // 3.1 s: the glide ends, the badge is opaque
        scene_->Update();
        badge.Update();
        // The camera glides during the loop, so the marker is projected again after each Update
        // and the callout's end follows it. The last values of ex and ey also serve the pixel
        // check after the loop.
        ASSERT_TRUE(scene_->Project(*scene_->MarkerPosition(level), &ex, &ey));
        callout.startX = 300, callout.startY = 180, callout.endX = ex, callout.endY = ey;
        DrawFrame([&] {
            scene_->Draw();
            callout.Draw();
            badge.Draw();
        });
    }
    EXPECT_EQ(badge.OffImage()->bitmap->alpha, 255);
    EXPECT_NE(Pixel(int(ex), int(ey)), 0u) << "the bullet on the level";
    WriteGlobePicture("planet-callout.png");
}

} // namespace
