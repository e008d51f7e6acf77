/*
 * Checks the globe's camera and picking on a 320 x 240 screen: turning, zooming, dragging, right
 * clicks, and conversion between places and points. SetUp builds a fresh scene at angle 0, 0 and
 * fixes the frame step at 100, so a loop of Update() calls plays an animation of known length. The
 * tests read and write the scene's public drag and animation fields directly. Angles pass through
 * RotateTo and GetCameraAngles in degrees, while the animations and the field of view hold
 * radians.
 */
#include "DeviceFixture.h"
#include "gui/EarthPlanetScene.h"
#include "gui/GuiClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Radians in one degree. Dividing an animation's target by it gives degrees: 0.0523599 / kRad is
// 3.
constexpr float kRad = 3.14159265358979f / 180.0f;

// A bare globe scene with the planet and moon bodies' numbers (no meshes: the pick sphere
// does the picking).
class TwoBodyScene : public PlanetScene {
public:
    TwoBodyScene()
    {
        // The first body sits at the origin and the second 4 units along y, so a conversion that
        // ignored a body's centre would fail for the second.
        bodies[0] = Body{{0, 0, 0}, nullptr, 1.0f, 1.0f, 0.75f};
        bodies[1] = Body{{0, 4.0f, 0}, nullptr, 1.8f, 0.4f, 0.4f};
    }
};

class PlanetMath : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        StartScreen(320, 240);
        scene_ = std::make_unique<TwoBodyScene>();
        PlacePixels(*scene_, 0, 0, 320, 240);
        scene_->RotateTo(0, 0, 0);
        // Every Update() now advances animations by 100, so one of length 1000 needs ten frames.
        SetGuiFrameElapsed(100);
    }
    void TearDown() override
    {
        // The scene is released while the device still exists, the reverse of the order in SetUp.
        scene_.reset();
        SetGuiFrameElapsed(0);
        DeviceFixture::TearDown();
    }
    float Azimuth() const
    {
        float az = 0;
        // Either output may be null when just one of the angles is wanted.
        scene_->GetCameraAngles(&az, nullptr);
        return az;
    }
    float Elevation() const
    {
        float el = 0;
        scene_->GetCameraAngles(nullptr, &el);
        return el;
    }
    std::unique_ptr<TwoBodyScene> scene_;
};

TEST_F(PlanetMath, RotateToWrapsAndClamps)
{
    struct Case {
        float azimuth, elevation, wantAzimuth, wantElevation;
    };
    // Azimuth wraps into -180..180 and elevation clamps to -90..90. 190 - 360 gives -170. The
    // float 2147483647.0f is really 2147483648, which is 5965232 full turns (2147483520) plus 128.
    const Case cases[] = {{190, 0, -170, 0},   {0, 120, 0, 90},      {-190, -120, 170, -90},
                          {2147483647.0f, 10, 128, 10}, {720, 0, 0, 0}, {-2147483648.0f, 0, -128, 0}};
    for (const Case& c : cases) {
        scene_->RotateTo(c.azimuth, c.elevation, 0);
        EXPECT_NEAR(Elevation(), c.wantElevation, 0.01f) << c.azimuth;
        // Straight above a pole the azimuth has no meaning, so it is compared away from the poles.
        if (std::fabs(c.wantElevation) < 89.0f) {
            EXPECT_NEAR(Azimuth(), c.wantAzimuth, 0.01f) << c.azimuth;
        }
        // A duration of 0 puts the camera in place at once and leaves no animation running.
        EXPECT_FALSE(scene_->azimuthAnim.running);
    }
    // Animated, the camera takes the short way through 180.
    scene_->RotateTo(170, 0, 0);
    scene_->RotateTo(-170, 0, 1000);
    // Twelve frames make 1200, enough to finish the 1000. The short way covers 20 degrees and
    // keeps the absolute azimuth at 170 or more; the long way would pass through 0.
    for (int frame = 0; frame < 12; ++frame) {
        scene_->Update();
        EXPECT_GE(std::fabs(Azimuth()), 169.99f) << frame;
    }
    EXPECT_NEAR(Azimuth(), -170, 0.01f);
}

TEST_F(PlanetMath, ZoomSetsFieldOfView)
{
    struct Case {
        float zoom;
        int body;
        float fov;
    };
    // Zoom blends linearly between a body's near and far angle: 45 degrees at 1 and 22.5 at 0 for
    // the first body, so 0.5 gives (0.7853982 + 0.3926991) / 2 = 0.5890486. The second body
    // narrows to 12.5 degrees.
    for (const Case& c : {Case{1, 0, 0.7853982f}, Case{0, 0, 0.3926991f}, Case{0, 1, 0.2181662f}, Case{0.5f, 0, 0.5890486f}}) {
        scene_->SetZoom(c.zoom, 0, c.body);
        EXPECT_NEAR(scene_->camera.fov, c.fov, 1e-6f) << c.zoom << " " << c.body;
    }
    scene_->SetZoom(1, 0, 0);
    scene_->SetZoom(0, 500, 0);
    // Five frames cover the 500 and the sixth shows that the value holds at its target.
    for (int frame = 0; frame < 6; ++frame)
        scene_->Update();
    EXPECT_NEAR(scene_->camera.fov, 0.3926991f, 1e-6f);
}

TEST_F(PlanetMath, LatLongRoundTrip)
{
    for (int body : {0, 1})
        for (const float lon : {-179.0f, -45.0f, 0.0f, 30.0f, 135.0f})
            for (const float lat : {-80.0f, -10.0f, 0.0f, 45.0f, 89.0f}) {
                // The values stop short of latitude 90, where every longitude is the same point,
                // and of longitude 180, which is also -180.
                const gfx::D3DXVECTOR3 p = scene_->LatLongElevToPoint(body, lon, lat, 700);
                const PlanetScene::LatLongElev back = scene_->PointToLatLongElev(body, p);
                EXPECT_NEAR(back.longitude, lon, 0.01f);
                EXPECT_NEAR(back.latitude, lat, 0.01f);
                EXPECT_NEAR(back.elevation, 700, 0.05f);
            }
}

// The last argument of OnLeftButton is the phase: 2 for the press, 1 while held, 0 for the
// release.
TEST_F(PlanetMath, DragOffTheGlobeTurnsThreePixelsADegree)
{
    // The press on the globe's middle starts a drag; off it nothing.
    EXPECT_EQ(scene_->OnLeftButton(2, 2, 2), nullptr);
    EXPECT_FALSE(scene_->dragging);
    ASSERT_EQ(scene_->OnLeftButton(160, 120, 2), scene_.get());
    ASSERT_TRUE(scene_->dragging);
    struct Case {
        int dx, dy;
        float azimuth, elevation;
    };
    // Pixels are divided by three and the fraction dropped: 10 gives 3, -10 gives -3 and 2 gives
    // 0. A pull of 300 would be 100 degrees, but elevation is held to 60 while dragging.
    for (const Case& c : {Case{10, 0, 3, 0}, Case{-10, 0, -3, 0}, Case{2, 0, 0, 0}, Case{0, 300, 0, 60},
                          Case{0, -300, 0, -60}}) {
        // Each case starts from the same point with no turn gathered, so its result does not
        // depend on the case before.
        scene_->lastMouseX = 5;
        scene_->lastMouseY = 5;
        scene_->dragAzimuth = 0;
        scene_->dragElevation = 0;
        scene_->regrab = false;
        // (5 + dx, 5 + dy) stays off the globe: a corner, or beyond the screen.
        ASSERT_EQ(scene_->OnLeftButton(5 + c.dx, 5 + c.dy, 1), scene_.get());
        EXPECT_NEAR(scene_->azimuthAnim.toValue / kRad, c.azimuth, 0.01f) << c.dx;
        EXPECT_NEAR(scene_->elevationAnim.toValue / kRad, c.elevation, 0.01f) << c.dy;
        EXPECT_TRUE(scene_->regrab);
        // Off the globe the start point stays where it was, so the turn is measured from there.
        EXPECT_EQ(scene_->lastMouseX, 5);
    }
    // Back on the globe the grab point is taken afresh.
    ASSERT_EQ(scene_->OnLeftButton(165, 118, 1), scene_.get());
    EXPECT_FALSE(scene_->regrab);
    EXPECT_EQ(scene_->lastMouseX, 165);
    EXPECT_LE(std::fabs(scene_->elevationAnim.toValue / kRad), 60.0f);
    scene_->OnLeftButton(165, 118, 0);
    EXPECT_FALSE(scene_->dragging);
}

// Globals let the camera handlers do without captures; the test zeroes them before it installs the
// handlers.
int g_moved = 0, g_stopped = 0;

TEST_F(PlanetMath, AutoRotateMovesEveryFrameAndNeverStops)
{
    g_moved = g_stopped = 0;
    scene_->onCameraMoved = [](void*, PlanetScene*) { ++g_moved; };
    scene_->onCameraStopped = [](void*, PlanetScene*) { ++g_stopped; };
    scene_->autoRotate = true;
    const float before = Azimuth();
    for (int frame = 0; frame < 5; ++frame)
        scene_->Update();
    EXPECT_EQ(g_moved, 5);
    EXPECT_EQ(g_stopped, 0);
    // Five frames turn the camera by -0.1 degree in all, which is 0.02 a frame at this step.
    EXPECT_NEAR(Azimuth(), before - 0.1f, 0.001f);
    // An animation that ends fires "stopped" once, on the frame after.
    scene_->autoRotate = false;
    // 200 takes two frames; the remaining ones show that "stopped" does not fire again.
    scene_->RotateTo(20, 0, 200);
    for (int frame = 0; frame < 5; ++frame)
        scene_->Update();
    EXPECT_EQ(g_stopped, 1);
}

TEST_F(PlanetMath, RightClickTurnsTheClickedPlaceOnlyOnAMesh)
{
    EXPECT_EQ(scene_->OnRightButton(160, 120, 2), nullptr); // no mesh in this scene
    EarthPlanetScene earth;
    PlacePixels(earth, 0, 0, 320, 240);
    earth.RotateTo(0, 0, 0);
    ASSERT_EQ(earth.Meshes().size(), 1u);
    EXPECT_EQ(earth.OnRightButton(2, 2, 2), nullptr);
    EXPECT_FALSE(earth.azimuthAnim.running);
    // Ten pixels right of the middle, so the clicked place is off centre and there is something to
    // turn.
    ASSERT_EQ(earth.OnRightButton(170, 120, 2), &earth);
    EXPECT_TRUE(earth.azimuthAnim.running);
    // The thin calls of the browser's globe.
    gfx::D3DXVECTOR3 hit;
    // The third argument limits the ray's length: the globe's surface is nearer than 10 but
    // farther than 0.5 from the eye.
    EXPECT_TRUE(earth.PickRay(160, 120, 10.0f, nullptr, nullptr, &hit));
    EXPECT_FALSE(earth.PickRay(160, 120, 0.5f, nullptr, nullptr, nullptr));
    EXPECT_FALSE(earth.PickRay(2, 2, 10.0f, nullptr, nullptr, nullptr));
    float x = 0, y = 0;
    EXPECT_TRUE(earth.Project(gfx::D3DXVECTOR3(0, 0, 0), &x, &y));
    EXPECT_NEAR(x, 160, 1);
    EXPECT_NEAR(y, 120, 1);
    EXPECT_FALSE(earth.Project(gfx::D3DXVECTOR3(10, 0, 0), nullptr, nullptr)); // behind the eye
}

} // namespace
