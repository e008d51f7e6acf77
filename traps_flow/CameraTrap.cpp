/*
 * Turns an event into a move of the camera. Activate only raises a flag; the next Update of an
 * enabled trap clears it, moves the view through ApplyView unless a recording is playing, and
 * fires event 0. Rolling is separate: it runs in each enabled Update of its mode and turns the
 * game view, whereas ApplyView and CurrentViewAsCamera work on the settings view. Either view can
 * be null, so each use tests it first.
 */
#include "traps_flow/CameraTrap.h"

#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "gui/EditBox.h"
#include "media/Draw2D.h"
#include "traps/EditorOnlyDraw.h"
#include "traps_flow/CameraView.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/StateHash.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cmath>

namespace {

const TrapKindRegistration kCameraTrapRegistration(CameraTrap::kKind, [] { return std::unique_ptr<Trap>(new CameraTrap); });

constexpr float kCameraPi = 3.1415927f;
constexpr uint32_t kDestinationLineColour = 0xFFFFFF00u;

} // namespace

// The reverse of ViewAngleDegrees, which takes 90 off again. A view at 270 degrees gives 360,
// stored as 0, and ViewAngleDegrees turns 0 back into 270. Without a view the outputs stay
// untouched.
bool CurrentViewAsCamera(int32_t& x, int32_t& y, float& zoom, float& minRollDegrees)
{
    const std::unique_ptr<CameraView> view = CameraSettingsView();
    if (!view)
        return false;
    x = TruncToInt(view->X());
    y = TruncToInt(view->Y());
    zoom = view->Zoom();
    float degrees = view->Rotation() * 180.0f / kCameraPi + 90.0f;
    if (degrees >= 360.0f)
        degrees = 0.0f;
    minRollDegrees = degrees;
    return true;
}

CameraTrap::CameraTrap() : Trap(kKind) {}

// The running state goes along too, so a copy carries on in mid-roll and keeps a pending trigger.
// The cast relies on the source being a CameraTrap.
void CameraTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const CameraTrap&>(source);
    cameraMode = other.cameraMode;
    minRoll = other.minRoll;
    maxRoll = other.maxRoll;
    destX = other.destX;
    destY = other.destY;
    destZoom = other.destZoom;
    transitionTime = other.transitionTime;
    roll = other.roll;
    rollingUp = other.rollingUp;
    triggered = other.triggered;
    group = other.group;
}

// A min roll of 180 gives 90 degrees; 0 gives -90, which becomes 270.
float CameraTrap::ViewAngleDegrees() const
{
    const float angle = minRoll - 90.0f;
    return angle <= 0.0f ? 270.0f : angle;
}

void CameraTrap::ApplyView() const
{
    const std::unique_ptr<CameraView> view = CameraSettingsView();
    if (!view)
        return;
    // Roll and Rotate have no case here, so a trigger in those modes moves nothing, though Update
    // still fires the event.
    switch (cameraMode) {
    case kGoto:
        view->PanTo(destX, destY, kMoveMs, true);
        break;
    case kZoom:
        view->SetZoom(destZoom, kMoveMs);
        break;
    case kView:
    case kInitialView:
    case kPreInitialView: {
        // A transition time of 0 is passed on as -1, the value for a move at once.
        const int time = transitionTime == 0 ? -1 : transitionTime;
        view->SetRotation(ViewAngleDegrees() * kCameraPi / 180.0f, time, destZoom);
        // A rotation at once leaves the zoom alone: the view takes it at once too.
        if (time == -1)
            view->SetZoom(destZoom, -1);
        view->PanTo(destX, destY, time, false);
        break;
    }
    default: break;
    }
}

void CameraTrap::Update()
{
    if (!enabled)
        return;
    // The limits are compared with roll directly, so in this mode they are radians, while the view
    // modes read min roll as degrees. Between the limits the direction is kept; roll can pass a
    // limit by a step before it turns.
    if (cameraMode == kRoll) {
        if (minRoll >= roll)
            rollingUp = 1;
        else if (maxRoll <= roll)
            rollingUp = 0;
        roll += rollingUp ? kRollSpeed : -kRollSpeed;
        // The view is this game's own: rolling it changes nothing of the game.
        if (const std::unique_ptr<CameraView> view = CameraGameView())
            view->SetRotation(roll, -1, -1.0f);
    }
    if (!triggered)
        return;
    // Cleared before the event fires, so that a trigger the event sends back to this trap stays
    // pending for the next Update.
    triggered = 0;
    if (!IsPlaybackRunning())
        ApplyView();
    FireEvent(0, nullptr, false);
}

// Several triggers before the next Update count as one, and a trigger on a disabled trap waits
// until it is enabled.
void CameraTrap::Activate(Flimb* /*by*/)
{
    triggered = 1;
}

void CameraTrap::Draw()
{
    // The icon is drawn opaque and grey whatever the level has set; the trap's own alpha and tint
    // are put back afterwards.
    const uint8_t keptAlpha = alpha;
    const uint32_t keptTint = tint;
    alpha = 255;
    tint = 0x808080u;
    DrawInEditorOnly(*this);
    alpha = keptAlpha;
    tint = keptTint;
}

bool CameraTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (draw) {
        float fromX = static_cast<float>(RoundToInt(x)), fromY = static_cast<float>(RoundToInt(y));
        float toX = static_cast<float>(destX), toY = static_cast<float>(destY);
        WorldToScreen(fromX, fromY);
        WorldToScreen(toX, toY);
        Draw2D::DrawLine(fromX, fromY, toX, toY, kDestinationLineColour);
    }
    return linked;
}

// The roll position, its direction, a pending trigger and the group are running state and are not
// written. Tag spelling, including the mixed case, must match Load.
void CameraTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    XmlAddChildFloat(node, "min_roll", minRoll);
    XmlAddChildFloat(node, "max_roll", maxRoll);
    AppendKindChild(node, "destx", destX);
    AppendKindChild(node, "desty", destY);
    AppendKindChild(node, "transition_time", transitionTime);
    AppendKindChild(node, "camera_mode", cameraMode);
    XmlAddChildFloat(node, "destZoom", destZoom);
}

void CameraTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    minRoll = XmlGetTagFloat(node, "min_roll", defaults, minRoll);
    maxRoll = XmlGetTagFloat(node, "max_roll", defaults, maxRoll);
    destX = XmlGetTagInt(node, "destx", defaults, destX);
    destY = XmlGetTagInt(node, "desty", defaults, destY);
    transitionTime = XmlGetTagInt(node, "transition_time", defaults, transitionTime);
    cameraMode = XmlGetTagInt(node, "camera_mode", defaults, cameraMode);
    destZoom = XmlGetTagFloat(node, "destZoom", defaults, destZoom);
}

void CameraTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(cameraMode);
    hasher.Add(minRoll);
    hasher.Add(maxRoll);
    hasher.Add(destX);
    hasher.Add(destY);
    hasher.Add(destZoom);
    hasher.Add(transitionTime);
    hasher.Add(roll);
    hasher.Add(rollingUp);
    hasher.Add(triggered);
    hasher.Add(group);
}
