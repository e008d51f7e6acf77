/*
 * Steers a camera around a globe and turns mouse input into camera goals. RotateTo, SetZoom and
 * MoveTargetTo either place the camera at once or start a glide from its present state; Update
 * advances the running glides, copies their values into the camera and then tells the listeners.
 * Presses are tested by casting a ray against a unit sphere scaled to the current body, and a drag
 * keeps issuing short RotateTo glides, so mouse and program movements share the same animations
 * and a new goal replaces the old one.
 */
#include "gui/PlanetScene.h"

#include "gui/GuiClock.h"
#include "media/DXManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlanetPi = 3.14159265358979f;
constexpr float kDegToRad = kPlanetPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPlanetPi;
// Both are radians: 45 degrees for the whole globe and a 22.5 degree span for the zoom.
constexpr float kWholeGlobeFov = 0.7853982f;
constexpr float kZoomRange = 0.3926991f;

// Brings a radian difference into [-pi, pi].
float WrapRadians(float r)
{
    if (!std::isfinite(r))
        return 0.0f;
    r = std::remainder(r, 2.0f * kPlanetPi);
    return r;
}

} // namespace

PlanetScene::PlanetScene()
{
    SetName("PLANET_SCENE");
    // Without a device the sphere stays empty and PickBody reports no hit, so the globe takes no
    // presses.
    if (gfx::Device* device = DXManager::GetDevice())
        gfx::D3DXCreateSphere(device, 1.0f, 20, 20, pickSphere_.out(), nullptr);
}

PlanetScene::~PlanetScene() = default;

// An index outside the array gives the nearest valid body, so callers needn't check it.
const PlanetScene::Body& PlanetScene::BodyAt(int index) const
{
    return bodies[size_t(std::clamp(index, 0, int(bodies.size()) - 1))];
}

float PlanetScene::WrapDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    // Modular, so that any value wraps in one step; the result lies in [-180, 180].
    float d = std::fmod(degrees, 360.0f);
    // For example 270 becomes -90 and -190 becomes 170, while exactly 180 or -180 stays as it is.
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

void PlanetScene::RotateTo(float azimuth, float elevation, float duration)
{
    azimuth = WrapDegrees(azimuth);
    elevation = std::isfinite(elevation) ? std::clamp(elevation, -90.0f, 90.0f) : 0.0f;
    const float az = azimuth * kDegToRad, el = elevation * kDegToRad;
    // Written as a negated comparison so that a NaN duration also places the camera at once. The
    // glides are stopped too, or the next Update would overwrite the angles just set.
    if (!(duration > 0.0f)) {
        camera.SetAzimuth(az);
        camera.SetElevation(el);
        for (AcceleratedTransform* t : {&azimuthAnim, &elevationAnim}) {
            t->running = false;
            t->time = t->startTime;
        }
        return;
    }
    // The goal is given relative to the present angle so that the glide takes the short way round:
    // from 170 to -170 degrees the difference of -340 wraps to +20, and the glide runs to 190. A
    // running glide passes on its present rate, which has to be read before SetValues replaces its
    // values.
    auto aim = [&](AcceleratedTransform& t, float present, float goal) {
        const float rate = t.running ? t.Rate(t.time) : 0.0f;
        t.SetValues(present, present + WrapRadians(goal - present), rate);
        t.Set(duration, 0.0f);
        t.Start();
    };
    aim(azimuthAnim, camera.GetAzimuth(), az);
    aim(elevationAnim, camera.GetElevation(), el);
}

void PlanetScene::SetZoom(float zoom, float duration, int body)
{
    const float divisor = BodyAt(body).fovDivisor > 0.0f ? BodyAt(body).fovDivisor : 1.0f;
    zoomDivisor = divisor;
    // With a divisor of 1, zoom 1 gives 45 degrees, zoom 0 gives 22.5 and zoom 0.5 gives 33.75. A
    // body with a larger divisor gets a proportionally narrower view.
    const float goal = (kWholeGlobeFov - (1.0f - zoom) * kZoomRange) / divisor;
    if (!(duration > 0.0f)) {
        camera.SetFieldOfView(goal);
        fovAnim.running = false;
        fovAnim.time = fovAnim.startTime;
        fovAnim.SetValues(goal, goal, 0.0f);
        fovAnim.value = goal;
        return;
    }
    const float rate = fovAnim.running ? fovAnim.Rate(fovAnim.time) : 0.0f;
    fovAnim.SetValues(camera.fov, goal, rate);
    fovAnim.Set(duration, 0.0f);
    fovAnim.Start();
}

void PlanetScene::MoveTargetTo(float x, float y, float z, float duration)
{
    // One bad coordinate drops the whole request, leaving the target and any running glide
    // untouched.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    if (!(duration > 0.0f)) {
        camera.SetTarget(x, y, z);
        lookAtAnim.running = false;
        lookAtAnim.time = lookAtAnim.startTime;
        return;
    }
    const gfx::D3DXVECTOR3 from = camera.target;
    const float goal[3] = {x, y, z};
    const float start[3] = {from.x, from.y, from.z};
    // The axes share the clock of lookAtAnim, so each rate is taken at that common time.
    for (int k = 0; k < 3; ++k) {
        AcceleratedTransform& axis = lookAtAnim.axes[k];
        const float rate = lookAtAnim.running ? axis.Rate(lookAtAnim.time) : 0.0f;
        axis.SetValues(start[k], goal[k], rate);
    }
    lookAtAnim.Set(duration, 0.0f);
    lookAtAnim.Start();
}

// Takes a world point. Elevation is the distance from the body's centre, not the height above its
// surface: centre + (0, 1, 0) gives longitude 90, latitude 0 and elevation 1000.
// LatLongElevToPoint is the inverse.
PlanetScene::LatLongElev PlanetScene::PointToLatLongElev(int body, const gfx::D3DXVECTOR3& point) const
{
    const gfx::D3DXVECTOR3 d = point - BodyAt(body).centre;
    LatLongElev out;
    out.longitude = std::atan2(d.y, d.x) * kRadToDeg;
    out.latitude = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kRadToDeg;
    out.elevation = gfx::D3DXVec3Length(&d) * 1000.0f;
    return out;
}

gfx::D3DXVECTOR3 PlanetScene::LatLongElevToPoint(int body, float longitude, float latitude, float elevation) const
{
    const float r = elevation / 1000.0f;
    const float lat = latitude * kDegToRad, lon = longitude * kDegToRad;
    return BodyAt(body).centre
           + gfx::D3DXVECTOR3(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)) * r;
}

void PlanetScene::GetCameraAngles(float* azimuth, float* elevation) const
{
    if (azimuth)
        *azimuth = camera.GetAzimuth() * kRadToDeg;
    if (elevation)
        *elevation = camera.GetElevation() * kRadToDeg;
}

bool PlanetScene::PickBody(int x, int y, gfx::D3DXVECTOR3* point)
{
    if (!pickSphere_)
        return false;
    SyncCamera();
    gfx::D3DXVECTOR3 origin, direction;
    camera.ScreenToWorldRay(float(x), float(y), &origin, &direction);
    const Body& body = bodies[size_t(std::clamp(currentBody, 0, 4))];
    const float radius = body.pickRadius > 0.0f ? body.pickRadius : 1.0f;
    // Moves the ray into the space of the unit sphere. Origin and direction are scaled alike, so
    // dist remains valid along the local ray. With radius 2, a ray from 10 units out on +x towards
    // the centre starts at 5 with step -0.5; dist is about 8 and the point about (1, 0, 0).
    const gfx::D3DXVECTOR3 localOrigin = (origin - body.centre) * (1.0f / radius);
    const gfx::D3DXVECTOR3 localDirection = direction * (1.0f / radius);
    bool hit = false;
    float dist = 0.0f;
    gfx::D3DXIntersect(pickSphere_.get(), &localOrigin, &localDirection, &hit, nullptr, nullptr, nullptr, &dist,
                       nullptr, nullptr);
    if (hit && point)
        *point = localOrigin + localDirection * dist;
    return hit;
}

// Also records the hover state from which GetCursorName answers, so the cursor follows the latest
// hit test.
Primitive* PlanetScene::HitTest(int x, int y)
{
    if (!interactive) {
        hovering = false;
        return nullptr;
    }
    hovering = TakesPressAt(x, y);
    return hovering ? this : nullptr;
}

bool PlanetScene::TakesPressAt(int x, int y)
{
    return interactive && PickBody(x, y, nullptr);
}

std::string PlanetScene::GetCursorName() { return hovering ? "hand" : "regular"; }

Primitive* PlanetScene::OnRightButton(int x, int y, int phase)
{
    if (!interactive || phase != 2)
        return nullptr;
    gfx::D3DXVECTOR3 point;
    if (!TakesPressAt(x, y) || !Pick(x, y, &point))
        return nullptr;
    const LatLongElev l = PointToLatLongElev(currentBody, point);
    // Longitude serves as azimuth and latitude as elevation, which brings the clicked place to
    // face the viewer in 1.5 seconds.
    RotateTo(l.longitude, l.latitude, 1500.0f);
    return this;
}

Primitive* PlanetScene::OnLeftButton(int x, int y, int phase)
{
    if (!interactive)
        return nullptr;
    const gfx::D3DXVECTOR3 centre = BodyAt(currentBody).centre;
    if (phase == 2) {
        gfx::D3DXVECTOR3 hit;
        if (!TakesPressAt(x, y) || !PickBody(x, y, &hit))
            return nullptr;
        // The hit is in pick radius units, but the drag uses only longitude and latitude, which
        // depend on the direction from the centre and not on the length.
        grabPoint = centre + hit;
        dragging = true;
        regrab = false;
        return this;
    }
    if (phase == 0) {
        dragging = false;
        return nullptr;
    }
    if (!dragging)
        return nullptr;
    gfx::D3DXVECTOR3 hit;
    float azimuth = 0.0f, elevation = 0.0f;
    if (PickBody(x, y, &hit)) {
        const gfx::D3DXVECTOR3 p = centre + hit;
        // Coming back onto the globe takes a fresh grab point. Keeping the old one would make the
        // globe jump by the whole way travelled outside.
        if (regrab) {
            grabPoint = p;
            regrab = false;
        }
        const LatLongElev a = PointToLatLongElev(currentBody, grabPoint);
        const LatLongElev b = PointToLatLongElev(currentBody, p);
        float az = 0.0f, el = 0.0f;
        GetCameraAngles(&az, &el);
        // Turns the camera against the pointer's movement over the surface, to bring the grabbed
        // place back under it. Grabbed at longitude 30 with the pointer now over 40, a camera at 0
        // aims for -10. A jump across the 180 degree line is harmless, as RotateTo wraps the
        // result.
        azimuth = az - (b.longitude - a.longitude);
        elevation = el - (b.latitude - a.latitude);
        lastMouseX = x;
        lastMouseY = y;
        dragAzimuth = int(azimuth);
        dragElevation = int(elevation);
    } else {
        // Off the globe there is no surface point to compare, so the drag goes on at one degree
        // per three pixels, counted from the pixel and goal of the last held step on the globe: 30
        // pixels add 10 degrees.
        azimuth = float(dragAzimuth + (x - lastMouseX) / 3);
        elevation = float(dragElevation + (y - lastMouseY) / 3);
        regrab = true;
    }
    // Dragging stops 60 degrees from the equator, although RotateTo itself allows 90.
    RotateTo(azimuth, std::clamp(elevation, -60.0f, 60.0f), 250.0f);
    return this;
}

void PlanetScene::Update()
{
    const float elapsed = float(GuiFrameElapsed());
    bool ran = false;
    // Reports true on the step that reaches the end as well, so the final value still gets to the
    // camera; the next frame then counts as idle.
    auto step = [&](auto& t) {
        if (!t.running || t.time == t.endTime)
            return false;
        t.Advance(-elapsed);
        return true;
    };
    if (step(azimuthAnim)) {
        camera.SetAzimuth(azimuthAnim.value);
        ran = true;
    }
    if (step(elevationAnim)) {
        camera.SetElevation(elevationAnim.value);
        ran = true;
    }
    if (step(fovAnim)) {
        camera.SetFieldOfView(fovAnim.value);
        ran = true;
    }
    if (step(lookAtAnim)) {
        camera.SetTarget(lookAtAnim.value.x, lookAtAnim.value.y, lookAtAnim.value.z);
        ran = true;
    }
    bool moved = ran;
    if (ran)
        cameraAnimating = true;
    // Turns by 0.02 degrees per call whatever the elapsed time, and only in frames without a
    // glide. It raises onCameraMoved but never marks the camera as animating, so it causes no stop
    // callback.
    if (!ran && autoRotate) {
        float az = 0.0f;
        GetCameraAngles(&az, nullptr);
        camera.SetAzimuth((az - 0.02f) * kDegToRad);
        moved = true;
    }
    Animated3dScene::Update();
    if (moved && onCameraMoved)
        onCameraMoved(nullptr, this);
    // Fires once, in the first frame without a glide after one has run. The flag is cleared before
    // the callback.
    if (cameraAnimating && !ran) {
        cameraAnimating = false;
        if (onCameraStopped)
            onCameraStopped(nullptr, this);
    }
}
