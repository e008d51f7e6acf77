/*
 * Moves the eye around its target by azimuth and elevation, and converts between screen pixels and
 * the world. The angles are not stored: they are derived from eye and target on each call, so they
 * stay right after other methods have moved either.
 */
#include "media/Camera.h"

#include <algorithm>
#include <cmath>

namespace {
// The elevation stops this far (radians) short of straight above or below the target.
constexpr float kPoleMargin = 1.0e-4f;
constexpr float kHalfPi = 1.57079632679f;
} // namespace

void Camera::SetFieldOfView(float radians)
{
    if (!(radians > 0.0f) || !(radians < 3.14159f))
        return;
    // Sets both angles directly, passing by the aspect formula of SetProjection. With
    // keepHorizontalExtent on, the next SetProjection replaces this value.
    fov = radians;
    verticalField = radians;
    gfx::D3DXMatrixPerspectiveFovLH(&projection, verticalField, aspect, nearZ, farZ);
}

void Camera::SetAzimuth(float radians)
{
    const float dx = eye.x - target.x, dy = eye.y - target.y;
    // An eye straight above or below the target has r = 0, so no azimuth can move it.
    const float r = std::sqrt(dx * dx + dy * dy);
    eye.x = target.x + r * std::cos(radians);
    eye.y = target.y + r * std::sin(radians);
    RebuildView();
}

void Camera::SetElevation(float radians)
{
    const float e = std::clamp(radians, -kHalfPi + kPoleMargin, kHalfPi - kPoleMargin);
    // Distance and azimuth are read before the eye is overwritten because both derive from it. The
    // clamp keeps cos e above 0, so the azimuth can still be read back from the new position.
    const float d = EyeDistance();
    const float az = GetAzimuth();
    eye = target + gfx::D3DXVECTOR3(std::cos(e) * std::cos(az), std::cos(e) * std::sin(az), std::sin(e)) * d;
    RebuildView();
}

float Camera::GetAzimuth() const { return std::atan2(eye.y - target.y, eye.x - target.x); }

float Camera::GetElevation() const
{
    const float dx = eye.x - target.x, dy = eye.y - target.y;
    return std::atan2(eye.z - target.z, std::sqrt(dx * dx + dy * dy));
}

void Camera::StepEyeTowardsTarget(float p)
{
    // A p of 0.25 at distance 1000 leaves 750. At 1 the eye sits on the target, and beyond 1 it
    // passes it.
    eye = eye + (target - eye) * p;
    RebuildView();
}

void Camera::ScreenToWorldRay(float x, float y, gfx::D3DXVECTOR3* origin, gfx::D3DXVECTOR3* direction) const
{
    gfx::D3DVIEWPORT9 vp;
    vp.X = 0;
    vp.Y = 0;
    // The viewport starts at 0 because the screen origin is taken off x and y below. A view
    // narrower than a pixel counts as one pixel, so the size is never 0.
    vp.Width = uint32_t(std::max(1.0f, viewWidth));
    vp.Height = uint32_t(std::max(1.0f, viewHeight));
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    gfx::D3DXMATRIX identity;
    gfx::D3DXMatrixIdentity(&identity);
    gfx::ComputePickRay(x - originX, y - originY, vp, projection, view, identity, origin, direction);
}

gfx::D3DXVECTOR3 Camera::ProjectWithDepth(const gfx::D3DXVECTOR3& point, float* clipW) const
{
    const gfx::D3DXMATRIX viewProjection = view * projection;
    gfx::D3DXVECTOR4 clip;
    gfx::D3DXVec3Transform(&clip, &point, &viewProjection);
    // Written before the zero test, so the caller learns of w = 0 even when no position can be
    // worked out.
    if (clipW)
        *clipW = clip.w;
    if (clip.w == 0.0f)
        return {};
    return {originX + (1.0f + clip.x / clip.w) * viewWidth * 0.5f, originY + (1.0f - clip.y / clip.w) * viewHeight * 0.5f,
            clip.z / clip.w};
}
