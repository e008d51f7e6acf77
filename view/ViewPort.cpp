/*
 * Shows the shared landscape through a camera of its own. Several viewports can hold the same
 * landscape, so each input, update and draw call opens a Current scope that makes this view the
 * landscape's current one and puts the former back at the end. Draw also brackets its children
 * with the camera's Apply and Restore. The landscape is borrowed: the destructor detaches it and
 * does not delete it.
 */
#include "view/ViewPort.h"

#include "media/DXManager.h"
#include "world/Landscape.h"

#include <cmath>

namespace {

constexpr float kViewPortTwoPi = 2.0f * ViewPort::kPi;

} // namespace

float ReduceAngle(float angle)
{
    // An infinite angle would never leave the loops below, as subtracting from it changes nothing;
    // NaN would pass straight through.
    if (!std::isfinite(angle))
        return 0.0f;
    while (angle >= kViewPortTwoPi)
        angle -= kViewPortTwoPi;
    while (angle < 0.0f)
        angle += kViewPortTwoPi;
    return angle;
}

ViewPort::Current::Current(ViewPort* viewport)
{
    if (Landscape* land = Land()) {
        previous_ = land->MakeCurrent(viewport);
        // Kept apart from previous_, because a null previous view is a valid one to restore.
        made_ = true;
    }
}

ViewPort::Current::~Current()
{
    if (made_)
        if (Landscape* land = Land())
            land->MakeCurrent(previous_);
}

Landscape* ViewPort::Land()
{
    return GameLandscape();
}

ViewPort::ViewPort()
{
    camera.keepHorizontalExtent = true;
    // Falls back to 1024 x 768 while the screen size is not yet known.
    camera.SetProjection(static_cast<float>(DXManager::screenWidth > 0 ? DXManager::screenWidth : 1024),
                         static_cast<float>(DXManager::screenHeight > 0 ? DXManager::screenHeight : 768),
                         Camera::kDefaultNear, Camera::kDefaultFar);
    const float d0 = DefaultDistance();
    camera.LookAt(gfx::D3DXVECTOR3(100.0f, 100.0f, d0), gfx::D3DXVECTOR3(100.0f, 100.0f, 0.0f),
                  gfx::D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    if (Landscape* land = Land())
        AddChild(land);
}

ViewPort::~ViewPort()
{
    Landscape* land = Land();
    // Otherwise the landscape would go on pointing at a destroyed view; another view that is
    // current is left alone.
    if (land && land->CurrentView() == this)
        land->MakeCurrent(nullptr);
    // The landscape outlives its viewports: it leaves the list without being deleted.
    if (land && HasChild(land))
        RemoveChild(land, false);
}

float ViewPort::DefaultDistance() const
{
    // Dividing by tan(fov) cancels the field of view out of the zoom formula, so the starting zoom
    // is 1005 whatever the fov.
    return 1005.0f * std::tan(Camera::kQuarterPi) / std::tan(camera.fov);
}

Primitive* ViewPort::OnLeftButton(int x, int y, int phase)
{
    Current current(this);
    return PrimContainer::OnLeftButton(x, y, phase);
}

Primitive* ViewPort::OnRightButton(int x, int y, int phase)
{
    Current current(this);
    return PrimContainer::OnRightButton(x, y, phase);
}

Primitive* ViewPort::OnWheel(int delta)
{
    Current current(this);
    return PrimContainer::OnWheel(delta);
}

Primitive* ViewPort::HitTest(int x, int y)
{
    Current current(this);
    return PrimContainer::HitTest(x, y);
}

int ViewPort::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    Current current(this);
    return PrimContainer::OnKey(value, code, shift, device);
}

void ViewPort::Update()
{
    Current current(this);
    PrimContainer::Update();
}

void ViewPort::Draw()
{
    gfx::Device* device = DXManager::GetDevice();
    camera.Apply(device);
    {
        Current current(this);
        PrimContainer::Draw(); // the children, then the input delegate
    }
    camera.Restore(device);
}

void ViewPort::SetViewRect(float left, float top, float right, float bottom)
{
    // A rectangle with a NaN or infinite edge is ignored whole, and the last placement stays.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return;
    viewRect_ = FloatRect{left, top, right, bottom};
    absolutelyPlaced = 1;
    relX = left;
    relY = top;
    hAlign = kAlignLeft;
    vAlign = kAlignTop;
    rect = viewRect_;
    camera.SetScreenOrigin(left, top);
    camera.SetProjection(right - left, bottom - top, Camera::kDefaultNear, Camera::kDefaultFar);
    UpdateAbsolutePosition();
}

float ViewPort::GetRotation() const
{
    // Reports the angle the view is turning towards, not the one reached so far.
    return ReduceAngle(targetRotation);
}
