/*
 * Flies a boarded flimb about in a ring that burns fuel. Update boards a flimb when the ring is
 * empty; otherwise it ejects the rider, bursts an empty tank or moves the ring pixel by pixel.
 * Keys never move it directly: they fill the requested move, Save writes that pair out, and Load
 * stores what arrives as the active move that Update obeys. Every game thus acts on the same
 * state.
 */
#include "traps/HoverTrap.h"

#include "app/Log.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/GameHooks.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/DeviceDrawing.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/ParticleEmitters.h"
#include "world/StateHash.h"
#include "world/TrapDraw.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

const TrapKindRegistration kHoverTrapRegistration(HoverTrap::kKind, [] { return std::unique_ptr<Trap>(new HoverTrap); });

constexpr int32_t kHoverBoardInsetX = 4, kHoverBoardInsetY = 2;
constexpr uint32_t kRangeColour = 0x88FF4444u;
constexpr uint32_t kGaugeColour = 0xFF60E0FFu;

bool MayBoard(const Flimb& flimb)
{
    // Quiet-ending and steered flimbs are refused whatever their type; after that just the listed
    // types may board.
    if (flimb.attributes & (kAttrQuietEnd | kAttrSteered))
        return false;
    switch (flimb.type) {
    case kWalk:
    case kMold:
    case kPuff:
    case kSpin:
    case kFall:
        return true;
    default:
        return false;
    }
}

int32_t Sign(int32_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// An edge mode that wraps: neither open (0) nor a wall (1).
bool Wraps(int32_t mode)
{
    return mode != TileStore::kEdgeOpen && mode != TileStore::kEdgeWall;
}

} // namespace

HoverTrap::HoverTrap() : MannedDevice(kKind, true)
{
    animating = 1;
}

HoverTrap::~HoverTrap()
{
    // Called with its class name because a destructor does not dispatch to a derived override. The
    // sheets belong to this class, so they are released before the base part is destroyed.
    HoverTrap::ReleaseGraphics();
}

void HoverTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const HoverTrap&>(source);
    // The copy takes over the rider and the motion too; the sheet pointers are not copied here.
    startX = other.startX;
    startY = other.startY;
    rider = other.rider;
    activeMoveX = other.activeMoveX;
    activeMoveY = other.activeMoveY;
    requestedMoveX = other.requestedMoveX;
    requestedMoveY = other.requestedMoveY;
    fuel = other.fuel;
    fuelLeft = other.fuelLeft;
    respawn = other.respawn;
    doEject = other.doEject;
    speed = other.speed;
}

void HoverTrap::ResetRuntime()
{
    MannedDevice::ResetRuntime();
    // The pointers are forgotten, not released. LoadGraphics loads a sheet only where its pointer
    // is null, so it will fetch all five again after this.
    dotSheet = glowSheet = barSheet = ringBackSheet = ringFrontSheet = nullptr;
}

void HoverTrap::Activate(Flimb*) {}

void HoverTrap::Release()
{
    // Leaving stops the ring but keeps the remaining fuel, so the next rider continues with what
    // is left.
    activeMoveX = activeMoveY = 0;
    Flimb* leaving = rider;
    if (leaving) {
        // Only a flimb still in the riding pose is set walking. One that has changed to another
        // type meanwhile keeps that type.
        if (leaving->type == kEntangle && leaving->anim == 3)
            leaving->SetType(kWalk);
        FireEvent(1, leaving, false);
    }
    rider = nullptr;
    doEject = 0;
}

void HoverTrap::Burst()
{
    // The pieces are spawned before the position is reset, so they appear where the ring burst and
    // not at its start.
    if (sprite)
        SpawnFromFrame(*sprite, frame, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)),
                       scale_x, scale_y, 0x808080u, nullptr);
    if (respawn) {
        fuelLeft = fuel;
        x = static_cast<float>(startX);
        y = static_cast<float>(startY);
        AddTrapToDrawList(this);
    } else {
        alive = 0;
    }
}

bool HoverTrap::TryStep(int32_t dx, int32_t dy)
{
    // The box is stretched towards the step, so the test covers the old place and the new one. A
    // step of 1 to the right turns a box from 100 to 140 into one from 100 to 141. Any hit refuses
    // the step and leaves the ring where it was.
    gfx::RECT area = Trap::GetBounds();
    if (dx > 0)
        area.right += dx;
    else
        area.left += dx;
    if (dy > 0)
        area.bottom += dy;
    else
        area.top += dy;
    const Landscape* land = GameLandscape();
    if (!land)
        return false;
    if (land->HitTestRect(false, false, area.left, area.top, area.right, area.bottom))
        return false;
    int32_t nx = RoundToInt(x) + dx, ny = RoundToInt(y) + dy;
    const int32_t width = land->Width(), height = land->Height();
    // At most one axis wraps in a step, x before y. On a wrapping land 1000 wide, a step to 1000
    // lands on 0 and a step to -1 lands on 999.
    bool wrappedX = false;
    if (nx < 0 && Wraps(land->edgeModes[TileStore::kEdgeLeft])) {
        nx += width;
        wrappedX = true;
    } else if (nx > width - 1 && Wraps(land->edgeModes[TileStore::kEdgeRight])) {
        nx -= width;
        wrappedX = true;
    }
    if (!wrappedX) {
        if (ny < 0 && Wraps(land->edgeModes[TileStore::kEdgeTop]))
            ny += height;
        else if (ny > height - 1 && Wraps(land->edgeModes[TileStore::kEdgeBottom]))
            ny -= height;
    }
    x = static_cast<float>(nx);
    y = static_cast<float>(ny);
    // The rider moves with each single step, so the two never come apart within an update.
    if (rider)
        PlaceRider(*rider, nx, ny);
    AddTrapToDrawList(this);
    return true;
}

void HoverTrap::Update()
{
    if (!rider) {
        // An empty ring animates at half the rate of a ridden one.
        if (World().clock.updateCounter % 2 == 0)
            AdvanceFrame(ringBackSheet);
        BoardFirst(kHoverBoardInsetX, kHoverBoardInsetY, MayBoard);
        ExpireCooldowns(kReboardDelay);
        return;
    }
    // Besides an eject request, any change of the rider's type or pose ends the ride, since
    // something else has then taken hold of the flimb.
    if (doEject || rider->type != kEntangle || rider->anim != 3) {
        Release();
        return;
    }
    AdvanceFrame(ringBackSheet);
    // Checked before moving, so the ring bursts on the update after the one that used the last
    // unit. The rider is released first; otherwise a respawning ring would jump to its start with
    // the flimb still aboard.
    if (fuelLeft <= 0) {
        Release();
        Burst();
        return;
    }
    if (activeMoveX != 0 || activeMoveY != 0) {
        bool moved = false;
        // Only the sign of the active move counts; the distance comes from speed. With speed 4 and
        // a move of (4, -4), four rounds each try one pixel right and one pixel up. The axes are
        // tried apart, so a ring blocked on one still slides along the other.
        for (int32_t i = 0; i < speed; ++i) {
            if (activeMoveX != 0 && TryStep(Sign(activeMoveX), 0))
                moved = true;
            if (activeMoveY != 0 && TryStep(0, Sign(activeMoveY)))
                moved = true;
        }
        // One unit pays for an update with any movement, however far it went. Pushing against a
        // wall costs nothing.
        if (moved)
            --fuelLeft;
    }
    if (!rider)
        return;
    // Cleared at each ridden update, so the flight does not add to the fall distance the flimb has
    // when it gets off.
    rider->fallDistance = 0;
    rider->counter = 0;
    if (!rider->InWorld())
        rider = nullptr;
}

void HoverTrap::DrawnPosition(float& px, float& py) const
{
    px = static_cast<float>(RoundToInt(x));
    py = static_cast<float>(RoundToInt(y));
    // On odd frames of a moving ring the picture is pushed ahead by half the way from the rider's
    // previous position: ring at 110, previous x 100, drawn at 115.
    if (rider && (activeMoveX != 0 || activeMoveY != 0) && (frame & 1)) {
        px += 0.5f * (px - static_cast<float>(rider->prevX));
        py += 0.5f * (py - static_cast<float>(rider->prevY));
    }
}

WorldSheetDraw HoverTrap::Look() const
{
    WorldSheetDraw how;
    how.frame = frame;
    how.degrees = rotation;
    how.scaleX = scale_x;
    how.scaleY = scale_y;
    how.alpha = alpha;
    return how;
}

void HoverTrap::DrawBack()
{
    float px = 0.0f, py = 0.0f;
    DrawnPosition(px, py);
    WorldSheetDraw how = Look();
    how.tint = tint;
    DrawWorldSheet(ringBackSheet, px, py, how);
    // The frame number runs over the back ring's sheet, so the base sprite is drawn with its own
    // frame 0.
    how.frame = 0;
    DrawWorldSheet(sprite, px, py, how);
}

void HoverTrap::Draw()
{
    float px = 0.0f, py = 0.0f;
    DrawnPosition(px, py);
    if (sprite && barSheet) {
        // The gauge sits 10 pixels inside the sprite's edge, on the left for a positive x scale
        // and on the right for a mirrored ring. A 60 pixel frame puts it 20 from the centre.
        const int32_t side = sprite->frameWidth / 2 - 10;
        const float barX = px + static_cast<float>(scale_x > 0.0f ? -side : side);
        WorldSheetDraw plain;
        DrawWorldSheet(barSheet, barX, py, plain);
        DrawWorldSheet(dotSheet, barX, py - static_cast<float>(barSheet->frameHeight) / 2.0f, plain);
        // Multiplied before dividing to keep the integer precision. A bar 43 high with 50 of 200
        // units left gives 40 * 50 / 200, a column of 10. A tank of 0 skips the division.
        const int32_t column = fuel > 0 ? (barSheet->frameHeight - 3) * std::clamp(fuelLeft, 0, fuel) / fuel : 0;
        const float outward = scale_x > 0.0f ? -2.0f : 2.0f;
        const float bottom = py + static_cast<float>(barSheet->frameHeight) / 2.0f - 1.0f;
        DrawWorldBox(barX + outward - 1.0f, bottom - static_cast<float>(column), barX + outward + 1.0f, bottom,
                     kGaugeColour);
    }
    DrawWorldSheet(ringFrontSheet, px, py, Look());
}

bool HoverTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (draw && LevelEditorOpen() && RangeRadius() > 0) {
        float cx = static_cast<float>(RoundToInt(x)), cy = static_cast<float>(RoundToInt(y));
        WorldToScreen(cx, cy);
        Draw2D::DrawCircle(static_cast<float>(RangeRadius()) * CurrentViewScale(), cx, cy, kRangeColour);
    }
    return linked;
}

void HoverTrap::SendMove(int32_t moveX, int32_t moveY)
{
    // The requested pair remembers which directions are held here; it does not move the ring until
    // it comes back through Load.
    requestedMoveX = moveX;
    requestedMoveY = moveY;
    SendState(0, -1);
}

bool HoverTrap::OnDeviceKey(int action, int code, IInputDevice& device)
{
    if (PlaybackPaused() || !RiderTakesLocalOrders(false))
        return false;
    if (code == kDeviceKeyLeft || code == kDeviceKeyRight || code == kDeviceKeyUp || code == kDeviceKeyDown) {
        // A repeat is swallowed, because the request sent at the press still holds.
        if (action == kKeyRepeated)
            return true;
        // Each key changes its own axis and keeps the other. At speed 3, pressing right sends (3,
        // 0), then pressing up sends (3, -3), and releasing right sends (0, -3).
        const int32_t step = IsKeyPress(action) ? speed : 0;
        if (code == kDeviceKeyLeft)
            SendMove(-step, requestedMoveY);
        else if (code == kDeviceKeyRight)
            SendMove(step, requestedMoveY);
        else if (code == kDeviceKeyUp)
            SendMove(requestedMoveX, -step);
        else
            SendMove(requestedMoveX, step);
        return true;
    }
    if (KeyBoundTo("TrapExit", code, device)) {
        if (IsKeyPress(action)) {
            // Raised only while the state is sent. The rider leaves when Load sets the flag from
            // the arriving state and Update sees it.
            doEject = 1;
            SendState(0, -1);
            doEject = 0;
        }
        return true;
    }
    return false;
}

bool HoverTrap::TakeMotionForResend()
{
    if (activeMoveX == 0 && activeMoveY == 0)
        return false;
    // Only the requested pair is cleared. A state saved after this carries a stop, while the ring
    // keeps its active move until a Load replaces it.
    requestedMoveX = requestedMoveY = 0;
    return true;
}

void HoverTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    // The full tank is written, not the fuel left, so loading the whole trap fills it up.
    AppendKindChild(node, "fuel", fuel);
    AppendKindChild(node, "respawn", respawn);
    AppendKindChild(node, "speed", speed);
    AppendKindChild(node, "do_eject", doEject);
    AppendKindChild(node, "x_move", requestedMoveX);
    AppendKindChild(node, "y_move", requestedMoveY);
}

void HoverTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    if (!node)
        return;
    // Without bit 1 the node is a control request: just the eject flag and the move are taken, and
    // position, fuel and speed stay as they are.
    const bool whole = (mode & 1) != 0;
    int32_t tank = fuel, steps = speed;
    bool again = respawn != 0;
    if (whole) {
        Trap::Load(node, defaults, kTrapLoadAll);
        tank = XmlGetTagInt(node, "fuel", defaults, fuel);
        again = XmlGetTagBool(node, "respawn", defaults);
        steps = XmlGetTagInt(node, "speed", defaults, speed);
    }
    // Every value is read before any is kept: a request that fails leaves the device as it was.
    const bool eject = XmlGetTagBool(node, "do_eject", defaults);
    const int32_t moveX = XmlGetTagInt(node, "x_move", defaults, 0);
    const int32_t moveY = XmlGetTagInt(node, "y_move", defaults, 0);
    if (whole) {
        // Taken after the common load has set the position; a respawning ring returns here when it
        // bursts.
        startX = RoundToInt(x);
        startY = RoundToInt(y);
        fuel = fuelLeft = tank;
        respawn = again ? 1 : 0;
        // A loop count: a file's value outside 1..10 is taken to the nearest end.
        if (steps < kMinSpeed || steps > kMaxSpeed) {
            // A speed of 0 becomes 1 and 25 becomes 10. Below 1 the step loop in Update would
            // never run and the ring could not move.
            const int32_t kept = std::clamp(steps, kMinSpeed, kMaxSpeed);
            WriteLog("Hover trap %u: speed %d outside %d..%d; using %d\n", id, steps, kMinSpeed, kMaxSpeed, kept);
            steps = kept;
        }
        speed = steps;
    }
    doEject = eject ? 1 : 0;
    activeMoveX = moveX;
    activeMoveY = moveY;
    // On a stop the rider's previous position is set to the present one, so no trace of the last
    // step remains between them.
    if (moveX == 0 && moveY == 0 && rider) {
        rider->prevX = rider->x;
        rider->prevY = rider->y;
    }
    zorder = 0;
    flimborder = 0;
}

void HoverTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(dotSheet);
    ReleaseSheet(glowSheet);
    ReleaseSheet(barSheet);
    ReleaseSheet(ringBackSheet);
    ReleaseSheet(ringFrontSheet);
}

void HoverTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("base", kind);
    if (!dotSheet)
        dotSheet = LoadTrapSprites("dot", kind);
    if (!glowSheet)
        glowSheet = LoadTrapSprites("glow", kind);
    if (!barSheet)
        barSheet = LoadTrapSprites("bar", kind);
    if (!ringBackSheet)
        ringBackSheet = LoadTrapSprites("ring-back", kind);
    if (!ringFrontSheet)
        ringFrontSheet = LoadTrapSprites("ring-front", kind);
}

void HoverTrap::HashState(StateHasher& hasher) const
{
    // The requested move is left out: it belongs to the keys held in one game and may differ from
    // the others, while the active move must agree.
    hasher.Add(startX);
    hasher.Add(startY);
    hasher.Add(FlimbSlot(rider));
    hasher.Add(activeMoveX);
    hasher.Add(activeMoveY);
    hasher.Add(fuel);
    hasher.Add(fuelLeft);
    hasher.Add(respawn);
    hasher.Add(doEject);
    hasher.Add(speed);
}
