/*
 * Runs the ring of morph choices that opens around one flimb. Open places the ring and moves the
 * cursor to its centre; HitTest feeds mouse positions to OnMouseMove, which finds the slot under
 * the cursor, and OnLeftButton turns the chosen slot into an order through NoteFlimbSelected. A
 * choice, Escape, leaving the ring or the loss of the flimb closes it. target_ holds the flimb's
 * id, or -1 while closed, and is looked up afresh by the methods that need the flimb, so no
 * pointer is kept between calls.
 */
#include "hud/FlimbsBelt.h"

#include "app/KeyBindings.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "game/GameController.h"
#include "gui/GuiClock.h"
#include "gui/PrimContainer.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "hud/BeltWorld.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "media/SpriteSheet.h"
#include "platform/input/ScanCodes.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kBeltPi = std::numbers::pi_v<float>;
constexpr uint8_t kFlagLive = 4;
constexpr uint8_t kFlagWalkLook = 0x80;
constexpr int kTangled = 20;
constexpr int kWalkType = 10;

float Radians(int degrees)
{
    return float(degrees) * kBeltPi / 180.0f;
}

// The label's distance factor: 1.6 at 0 and 180 degrees, 1.3 at 90 and 270, else 1.4.
float LabelFactor(int degrees)
{
    if (degrees == 0 || degrees == 180)
        return 1.6f;
    if (degrees == 90 || degrees == 270)
        return 1.3f;
    return 1.4f;
}

// Whole-number maths that drops the fraction: 125 at fade 200 gives 98.
uint8_t Scaled(int value, uint8_t fade)
{
    return uint8_t(value * fade / 255);
}

} // namespace

// Icon i belongs to row i of kBeltSlotTable. A sheet that fails to load, or a sprite it lacks,
// leaves null entries, so users of the array must test them; the result goes back through
// ReleaseBeltIcons.
BeltIcons LoadBeltIcons()
{
    BeltIcons icons{};
    if (XmlDocument document = XmlLoadFile(FlimbsBelt::kSheetFile)) {
        SpriteSheet sheet;
        SpriteSet set;
        if (SpriteSheet::Load(sheet, document.get(), "Graphics\\Belt") &&
            SpriteSheet::LoadAnimations("belt", sheet, document.get(), set) > 0)
            for (size_t i = 0; i < kBeltSlots; ++i)
                if (const SpriteAnimation* animation = set.Find(kBeltSlotTable[i].sprite))
                    icons[i] = SpriteSheet::GetAnimationImage(sheet, *animation);
    }
    return icons;
}

void ReleaseBeltIcons(BeltIcons& icons)
{
    // Taken by reference so that the caller's entries are cleared and cannot be released a second
    // time.
    for (AnimSurface*& icon : icons) {
        ImageCache::ReleaseImage(icon);
        icon = nullptr;
    }
}

int GroupMorphCount(int group, int type)
{
    if (const IBeltWorld* world = GetBeltWorld())
        return world->MorphCount(group, type);
    if (group < 0 || group >= 8 || type < 0 || type >= kActionCount)
        return kMorphNone;
    return Controller().groups[size_t(group)].uses[size_t(type)];
}

void DrawSheetFrame(const AnimSurface* image, int frameWidth, int frameHeight, int frame, float x, float y,
                    float hotX, float hotY, float rotation, uint8_t drawAlpha)
{
    if (!image || !image->bitmap || !image->bitmap->texture || frameWidth <= 0 || frameHeight <= 0)
        return;
    const int columns = std::max(1, image->imageWidth / frameWidth);
    const int count = std::max(1, columns * std::max(1, image->imageHeight / frameHeight));
    // A frame out of range is pulled to the nearest one: frame 5 of a 3-frame sheet draws frame 2.
    // The rotation passed on is in radians, about (hotX, hotY).
    frame = std::clamp(frame, 0, count - 1);
    const int sx = (frame % columns) * frameWidth, sy = (frame / columns) * frameHeight;
    const gfx::RECT source{sx, sy, sx + frameWidth, sy + frameHeight};
    const float s = GetUiScale();
    Draw2D::DrawTexturedQuad(image->bitmap->texture, &source, x, y, s, s, hotX, hotY, rotation,
                             WithAlpha(0xFFFFFFFF, drawAlpha));
}

FlimbsBelt::FlimbsBelt()
{
    SetName(kName);
    SetPosition(0.0f, 0.0f);
    // The centre lies 500 units in from each edge, which is what PlaceAtTarget subtracts to put
    // the ring on its point. A change of size has to change both.
    SetSize(1000.0f, 1000.0f);
    visible = 0;
    excludeFromBounds = 1;
    icons_ = LoadBeltIcons();
    wedge_ = ImageCache::GetImage(kWedgeImage);
    divider_ = ImageCache::GetImage(kDividerImage);
    overlay_ = ImageCache::GetImage(kOverlayImage);
}

FlimbsBelt::~FlimbsBelt()
{
    ReleaseBeltIcons(icons_);
    for (AnimSurface* image : {wedge_, divider_, overlay_})
        ImageCache::ReleaseImage(image);
}

const AnimSurface* FlimbsBelt::IconForCode(int code) const
{
    for (size_t i = 0; i < kBeltSlotTable.size(); ++i)
        if (kBeltSlotTable[i].code == code)
            return icons_[i];
    return nullptr;
}

int FlimbsBelt::IconCount() const
{
    return int(std::count_if(icons_.begin(), icons_.end(), [](const AnimSurface* icon) { return icon != nullptr; }));
}

// Null both while the belt is closed and when the flimb no longer exists, so callers must test the
// result.
Flimb* FlimbsBelt::TargetFlimb() const
{
    return target_ >= 0 ? FindFlimbById(target_) : nullptr;
}


bool FlimbsBelt::OffersAChoice(const Flimb& flimb)
{
    for (const BeltSlot& slot : kBeltSlotTable) {
        // The low four bits of a code are the morph type. Gulp up and gulp down share a type and
        // differ in the rest of the code, so availability is asked with the whole code.
        const int type = slot.code & 15;
        if (BeltSlotAvailable(GroupMorphCount(flimb.group, type), flimb.type, slot.code) && !NotAllowed(flimb, type))
            return true;
    }
    return false;
}

std::vector<FlimbsBelt::SlotSpot> FlimbsBelt::SlotSpots() const
{
    std::vector<SlotSpot> spots;
    const Flimb* flimb = TargetFlimb();
    if (!flimb || !visible)
        return spots;
    // The same rounded radius as in Draw, so the spots fall on the icons. Angles run clockwise,
    // because y grows downwards: 0 is to the right of the centre and 90 below it.
    const float R = std::round(93.0f * GetUiScale());
    for (const BeltSlot& slot : kBeltSlotTable) {
        const float angle = Radians(slot.degrees);
        const int type = slot.code & 15;
        const bool available = BeltSlotAvailable(GroupMorphCount(flimb->group, type), flimb->type, slot.code) &&
                               !NotAllowed(*flimb, type);
        spots.push_back({slot.sprite, centre_.x + std::cos(angle) * R, centre_.y + std::sin(angle) * R, available});
    }
    return spots;
}

bool FlimbsBelt::NotAllowed(const Flimb& flimb, int type)
{
    // A tangled flimb with the walk look is judged by the walk type's row.
    const int flimbType = flimb.type == kTangled && (flimb.flags & kFlagWalkLook) ? kWalkType : flimb.type;
    const IBeltWorld* world = GetBeltWorld();
    const uint8_t* row = world ? world->MorphPermissionRow(flimbType) : nullptr;
    // No row means nothing is refused here, whereas FlimbActionButton greys its button in that
    // case.
    if (!row)
        return false;
    // The type's morphs disabled, the type locked, or no change into the slot's type.
    return row[0] == 0 || row[2] != 0 || 4 + type >= kMorphPermissionRowBytes || row[4 + type] == 0;
}

bool FlimbsBelt::Touchscreen() const
{
    int32_t value = 0;
    // A setting that is absent or not a number counts as off.
    return ParseInt(CurrentHudGame().ProfileSetting("touchscreen"), value) && value != 0;
}

void FlimbsBelt::PlaceAtTarget(const Flimb& flimb)
{
    HudGameView* view = FindHudGameView();
    if (!view)
        return;
    int32_t x = flimb.x, y = flimb.y;
    // The offset is given in the frame of the flimb's own gravity, so it turns with the flimb, and
    // it grows with the flimb's scale.
    OffsetByDirection(flimb.gravity, x, y, 0, int32_t(std::lround(-20.0f * flimb.scale)));
    FloatPoint point = view->WorldToScreen(float(x), float(y));
    const FloatRect visibleRect = view->VisibleRect();
    const float r = 110.0f * GetUiScale();
    // std::clamp needs low <= high, which fails when the view is narrower than the ring; the
    // middle is taken then. At scale 1 in a view from 0 to 800, x = 30 becomes 110; in one from 0
    // to 200 the limits are 110 and 90, and x becomes 100.
    const auto clampAxis = [](float value, float low, float high) {
        return low <= high ? std::clamp(value, low, high) : (low + high) / 2.0f;
    };
    point.x = clampAxis(point.x, visibleRect.left + r, visibleRect.right - r);
    point.y = clampAxis(point.y, visibleRect.top + r, visibleRect.bottom - r);
    centre_ = point;
    // centre_ stays in screen pixels for drawing and hit tests, while the position is set in
    // virtual units.
    SetPosition(ToVirtualX(point.x) - 500.0f, ToVirtualY(point.y) - 500.0f);
}

void FlimbsBelt::Open(int32_t flimbId)
{
    target_ = flimbId;
    // Negative values mean that there is no cursor position to restore.
    saved_ = {-1.0f, -1.0f};
    fade_ = 0;
    pointer_ = BeltPointer{};
    hoverStart_ = 0;
    lastFadeTick_ = 0;
    fadeOut_ = false;
    dwell_ = kDwellMs;
    keyText_.clear();
    int32_t followSetting = 0;
    follow_ = ParseInt(CurrentHudGame().ProfileSetting("belt_follow"), followSetting) && followSetting != 0;
    visible = 1;
    if (const Flimb* flimb = TargetFlimb())
        PlaceAtTarget(*flimb);
    // Run at once to turn away a flimb that is gone, not live or tangled: it clears target_, and
    // the cursor is then left untouched.
    Update();
    if (visible && target_ >= 0) {
        HudGame& game = CurrentHudGame();
        int x = 0, y = 0;
        game.CursorPosition(x, y);
        // Kept for Hide to restore, and used by OnLeftButton to measure how far the cursor has
        // moved since opening. It must be read before the cursor is moved to the centre.
        saved_ = {float(x), float(y)};
        game.SetCursorPosition(int(std::lround(centre_.x)), int(std::lround(centre_.y)));
        pointer_.drag = true;
        WriteLog("Belt opened for flimb %d at (%d, %d)\n", target_, int(std::lround(centre_.x)),
                 int(std::lround(centre_.y)));
    }
}

void FlimbsBelt::Hide()
{
    visible = 0;
    target_ = -1;
    // Read again instead of using follow_, which Update may have switched off since the belt
    // opened.
    int32_t followSetting = 0;
    const bool followOption =
        ParseInt(CurrentHudGame().ProfileSetting("belt_follow"), followSetting) && followSetting != 0;
    if (saved_.x >= 0.0f && saved_.y >= 0.0f && !followOption)
        CurrentHudGame().SetCursorPosition(int(std::lround(saved_.x)), int(std::lround(saved_.y)));
    // Cleared so that a second Hide does not move the cursor again.
    saved_ = {-1.0f, -1.0f};
}

void FlimbsBelt::Update()
{
    if (target_ < 0)
        return;
    const Flimb* flimb = TargetFlimb();
    // Closes directly and not through Hide, so the cursor stays where the player has it.
    if (!flimb || !(flimb->flags & kFlagLive) || flimb->type == kTangled) {
        visible = 0;
        target_ = -1;
        return;
    }
    // The ring follows the flimb until a slot has been chosen. Scrolling or a touchscreen ends the
    // following for the rest of this opening, after one last placement.
    if (follow_ && pointer_.chosen == kBeltNoChoice) {
        PlaceAtTarget(*flimb);
        const HudGameView* view = FindHudGameView();
        if ((view && view->IsScrolling()) || Touchscreen())
            follow_ = false;
    }
}

Primitive* FlimbsBelt::HitTest(int x, int y)
{
    if (target_ < 0 || !visible)
        return nullptr;
    // The hit test doubles as the mouse-move handler. Moving outside the ring hides the belt from
    // within this call, hence the second test of target_.
    OnMouseMove(x, y);
    return target_ >= 0 ? this : nullptr;
}

void FlimbsBelt::OnMouseMove(int x, int y)
{
    const Flimb* flimb = TargetFlimb();
    if (!flimb || !PointInRect(x, y))
        return;
    const float s = GetUiScale();
    const BeltRadii radii = BeltRadiiFor(s, pointer_.drag, Touchscreen());
    const int dx = x - int(std::lround(centre_.x)), dy = y - int(std::lround(centre_.y));
    const float distance = std::sqrt(float(dx * dx + dy * dy));
    switch (BeltZoneAt(distance, radii)) {
    case BeltZone::Outside: Hide(); return;
    // The middle clears the hover and stops the fading, but leaves chosen alone: the last slot
    // passed over stays chosen.
    case BeltZone::Dead:
        dwell_ = kDwellMs;
        fadeOut_ = false;
        pointer_.hovered = kBeltNoHover;
        return;
    case BeltZone::Ring: break;
    }
    const int sector = BeltSector(dx, dy);
    const uint8_t code = kBeltSectorCodes[size_t(sector)];
    // An empty slot is treated like the middle: no hover, and the dwell starts afresh.
    if (!BeltSlotAvailable(GroupMorphCount(flimb->group, code & 15), flimb->type, code)) {
        dwell_ = kDwellMs;
        pointer_.hovered = kBeltNoHover;
        fadeOut_ = false;
        return;
    }
    const uint32_t now = GuiNow();
    // The key name and the start time change only with the slot, so small moves inside one slot do
    // not restart the dwell.
    if (code != pointer_.hovered) {
        // Sector 1 is gulp up, which has its own key; its type name would give the key of gulp
        // down.
        keyText_ = KeyNameForAction(sector == 1 ? "GulpUp" : FlimbTypeName(code & 15));
        if (keyText_.empty())
            keyText_ = "??";
        hoverStart_ = now;
    }
    pointer_.hovered = pointer_.chosen = code;
    // After resting on one slot for longer than the dwell, the ring begins to fade so that the
    // play beneath can be seen.
    if (now - hoverStart_ > dwell_)
        fadeOut_ = true;
}

Primitive* FlimbsBelt::OnLeftButton(int x, int y, int phase)
{
    if (target_ < 0 || !visible)
        return nullptr;
    const float s = GetUiScale();
    const float dx = float(x) - centre_.x, dy = float(y) - centre_.y;
    // Without a saved position the distance is made huge, so the press counts as far from the
    // opening point.
    const float fromOpen = saved_.x >= 0.0f ? std::hypot(float(x) - saved_.x, float(y) - saved_.y) : 1e9f;
    // BeltButton works on pointer_ and answers in three parts: whether to give the order, whether
    // to close, and whether the click was used.
    const BeltButtonResult result =
        BeltButton(pointer_, phase, std::sqrt(dx * dx + dy * dy), 130.0f * s, Touchscreen(), fromOpen);
    // The flimb may have gone since the last update; the order is then dropped, though the belt
    // still closes or stays as the result says.
    if (result.request)
        if (Flimb* flimb = TargetFlimb()) {
            // Where the flimb's feet stand on the screen as it takes the order.
            FloatPoint feet{-1.0f, -1.0f};
            if (const HudGameView* view = FindHudGameView())
                feet = view->WorldToScreen(float(flimb->x), float(flimb->y));
            WriteLog("Belt: %s for flimb %d at (%d, %d)\n",
                     result.code == kBeltGulpUp ? "Gulp Up" : FlimbTypeName(result.code & 15), int(flimb->id),
                     int(std::lround(feet.x)), int(std::lround(feet.y)));
            // Gulp down and up are one type with the up flag (0 asks for the up variant).
            NoteFlimbSelected(result.code & 15, result.code == kBeltGulpUp ? 0 : 1, flimb);
        }
    // A locked belt clears the choice and the press, so that the old slot is not ordered again by
    // the next click.
    if (result.request && result.hide && locked_) {
        // Held open: the next press chooses again.
        pointer_.chosen = kBeltNoChoice;
        pointer_.pressed = false;
        pointer_.drag = false;
        fadeOut_ = false;
        return this;
    }
    if (result.hide)
        Hide();
    // An unused click returns null and so is not claimed by the belt.
    return result.consumed ? this : nullptr;
}

std::string FlimbsBelt::GetCursorName()
{
    return pointer_.hovered < kBeltNoHover ? "press" : "question";
}

int FlimbsBelt::OnKey(int value, int code, bool, IInputDevice&)
{
    if (value != 0 && code == kKeyEscape && target_ >= 0)
        Hide();
    return 0;
}

void FlimbsBelt::Draw()
{
    const Flimb* flimb = TargetFlimb();
    if (!flimb || !visible)
        return;
    const uint32_t now = GuiNow();
    // At most one fade step is made per draw. Fading in adds 13 while below 200, so 0 climbs to
    // 208 in 16 steps and cannot overflow the byte; fading out takes 5 while above 35, so 208 ends
    // at 33 and the ring stays faintly visible.
    if (now - lastFadeTick_ > 5) {
        lastFadeTick_ = now;
        if (fadeOut_) {
            if (fade_ > 35)
                fade_ = uint8_t(fade_ - 5);
        } else if (fade_ < 200) {
            fade_ = uint8_t(fade_ + 13);
        }
    }
    const float s = GetUiScale();
    const float cx = centre_.x, cy = centre_.y;

    const float dividerDistance = std::round(97.0f * s);
    // The four dividers sit on the diagonals, at 45, 135, 225 and 315 degrees. They are dimmer
    // than the wedges: at fade 208 the alpha is 155.
    for (int k = 0; k < 4; ++k) {
        const float angle = float(k) * kBeltPi / 2.0f + kBeltPi / 4.0f;
        if (divider_)
            DrawSheetFrame(divider_, divider_->imageWidth, divider_->imageHeight, 0, cx + std::cos(angle) * dividerDistance,
                      cy + std::sin(angle) * dividerDistance, float(divider_->imageWidth) / 2.0f,
                      float(divider_->imageHeight) / 2.0f, angle + (k % 2 == 0 ? kBeltPi : 0.0f),
                      uint8_t(float(fade_) / 255.0f * 191.0f));
    }

    const float R = std::round(93.0f * s);
    // The frame size is capped by the sheet; a missing sheet gives 0, which DrawSheetFrame
    // refuses.
    const int wedgeWidth = wedge_ ? std::min(kWedgeFrameWidth, wedge_->imageWidth) : 0;
    const int wedgeHeight = wedge_ ? std::min(kWedgeFrameHeight, wedge_->imageHeight) : 0;
    for (size_t i = 0; i < kBeltSlots; ++i) {
        const BeltSlot& slot = kBeltSlotTable[i];
        const float angle = Radians(slot.degrees);
        const int type = slot.code & 15;
        const int count = GroupMorphCount(flimb->group, type);
        const bool available = BeltSlotAvailable(count, flimb->type, slot.code);
        const bool notAllowed = NotAllowed(*flimb, type);
        const bool hovered = pointer_.hovered == slot.code;
        const bool chosen = pointer_.chosen == slot.code;
        // Frame 2 is pressed, 1 hovered and 0 at rest; an unavailable slot stays at 0.
        const int frame = hovered && available && pointer_.pressed ? 2 : (hovered && available ? 1 : 0);
        // An unavailable wedge starts from 75, which fade 208 brings to 61. The chosen slot skips
        // the fade and so stands out while the others dim.
        uint8_t wedgeAlpha = available ? 255 : 75;
        if (!chosen)
            wedgeAlpha = Scaled(wedgeAlpha, fade_);
        // The wedge points up unturned; the 2-D renderer turns clockwise on the screen, so the
        // wedge of a slot at `angle` (clockwise from the right) is turned by angle + pi / 2.
        DrawSheetFrame(wedge_, wedgeWidth, wedgeHeight, frame, cx, cy, float(kWedgeHotspotX), float(kWedgeHotspotY),
                  angle + kBeltPi / 2.0f, wedgeAlpha);
        // An unavailable slot gets its wedge but no icon, count or label.
        if (!available)
            continue;
        const float ix = cx + std::cos(angle) * R, iy = cy + std::sin(angle) * R;
        const uint8_t iconAlpha = chosen ? 255 : Scaled(255, fade_);
        if (const AnimSurface* icon = icons_[i]) {
            // The icon has one frame per group; a group beyond the last frame uses the last one.
            const int frames = std::max(1, icon->frameCount);
            DrawSheetFrame(icon, icon->frameWidth, icon->frameHeight, std::clamp(int(flimb->group), 0, frames - 1), ix, iy,
                      float(icon->hotspotX), float(icon->hotspotY), 0.0f, iconAlpha);
        }
        // keyText_ belongs to the hovered slot, so the label can be drawn for that one alone. The
        // count sits inside the icon ring at 0.75 R and the label outside it at 1.3 R or more.
        if (hovered) {
            if (BeltShowsCount(count))
                DrawWidgetText(3, cx + std::cos(angle) * 0.75f * R, cy + std::sin(angle) * 0.75f * R, s, 0xFFFFFFFF,
                               StringPrintf("%d", count), kTextCentre | kTextVCentre);
            const std::string name = slot.code == kBeltGulpUp ? "Gulp Up" : FlimbTypeName(type);
            const float f = LabelFactor(slot.degrees);
            DrawWidgetText(0, cx + std::cos(angle) * f * R, cy + std::sin(angle) * f * R, s, 0xFFFFFFFF,
                           name + " : " + keyText_, kTextCentre | kTextVCentre);
        }
        // A refused slot keeps its icon and gets this mark on top, which is why the mark is drawn
        // last.
        if (notAllowed && overlay_) {
            const float offset = std::round(10.0f * s);
            DrawSheetFrame(overlay_, overlay_->imageWidth, overlay_->imageHeight, 0, ix - offset, iy - offset,
                      float(overlay_->imageWidth) / 2.0f, float(overlay_->imageHeight) / 2.0f, 0.0f,
                      chosen ? 125 : Scaled(125, fade_));
        }
    }
}

FlimbsBelt* FindHudBelt(bool create)
{
    HudWindow* hud = FindHud();
    PrimContainer* top = hud ? hud->TopContainer() : nullptr;
    if (!top)
        return nullptr;
    // Existing children are searched before one is made, so repeated calls with create set give
    // back the same belt.
    for (Primitive* child : top->Children())
        if (auto* belt = dynamic_cast<FlimbsBelt*>(child))
            return belt;
    if (!create)
        return nullptr;
    auto* belt = new FlimbsBelt;
    // Offered input before the rest of the HUD.
    top->AddChild(belt, false);
    return belt;
}
