/*
 * Keeps the editor's zoom within limits: the wheel's steps go through SetZoom, which clamps the
 * value before the base class applies it.
 */
#include "view/EditorViewPort.h"

#include "levelmodel/EditorViewHook.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>

EditorViewPort::EditorViewPort() = default;
EditorViewPort::~EditorViewPort() = default;

Primitive* EditorViewPort::OnWheel(int delta)
{
    const float zoom = GetZoom();
    SetZoom(delta > 0 ? zoom - 300.0f : zoom + 300.0f, 200);
    return this;
}

void EditorViewPort::SetZoom(float zoom, int duration)
{
    // With a fit zoom of 2000 the far limit is 2500. The closest zoom is applied last, so it wins
    // when the far limit lies below it.
    zoom = std::min(zoom, 1.25f * GetFitZoom(false));
    zoom = std::max(zoom, kClosestZoom);
    InteractiveVP::SetZoom(zoom, duration);
}

int EditorViewPort::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // Calling ViewPort directly skips InteractiveVP's handling of these two keys.
    if (!pageKeysZoom && (code == kKeyPageUp || code == kKeyPageDown))
        return ViewPort::OnKey(value, code, shift, device);
    return InteractiveVP::OnKey(value, code, shift, device);
}

namespace {

// The level editor's model reaches its view through this answer.
[[maybe_unused]] const bool kEditorViewBaseAnswered = [] {
    SetEditorViewBaseAnswer([](EditorViewPort* view) -> LandscapeViewport* { return view; });
    return true;
}();

} // namespace
