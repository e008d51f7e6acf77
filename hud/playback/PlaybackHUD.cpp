/*
 * Runs the replay screen: a game view over the full 1000 by 1000 units, the control panel sliding
 * in at the bottom, and a counts bar painted straight onto the top. Mouse input goes to the panel
 * first and then to the ordinary container handling. Update picks the tip for the icon under the
 * pointer and frames a newly loaded level; Draw paints the children and then the bar.
 * CountsBarTypeAt, DrawCountsBar and DrawCountsBarCells each compute the same cell layout, so a
 * change to one must be made in the other two.
 */
#include "hud/playback/PlaybackHUD.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GuiDevice.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "gui/WindowList.h"
#include "hud/BeltWorld.h"
#include "hud/HudGame.h"
#include "hud/playback/PlaybackActions.h"
#include "hud/playback/PlaybackVCR.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "game/GameController.h"
#include "platform/input/ScanCodes.h"
#include "world/Landscape.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr int kCountedTypes = 11; // the flimb types 0 .. 10 that a group can be given
constexpr uint8_t kCountAlpha = 200;
constexpr uint8_t kNoneAlpha = 100;
// More than any level: the view limits it to the zoom that shows the whole level.
constexpr float kWholeLevelZoom = 1.0e6f;

// The first row of the belt's slot table whose flimb type is `type` (its icon), or -1.
int BeltRowOfType(int type)
{
    // The type is compared with the low four bits of a row's code, so a code of 0x23 matches type
    // 3. Later rows of the same type are ignored, and callers must handle -1 before using the row
    // as an index.
    for (size_t row = 0; row < kBeltSlotTable.size(); ++row)
        if ((kBeltSlotTable[row].code & 0x0F) == type)
            return int(row);
    return -1;
}

} // namespace

// The inner max keeps the upper bound at 0 or more, so an icon that reports no frames still gives
// frame 0. With 12 frames, a count of 3 gives frame 3, alpha 200 and a number; a count of 200
// gives frame 11, alpha 100 and no number.
CountsBarCell CountsBarCellFor(int count, int frames)
{
    CountsBarCell cell;
    cell.frame = std::clamp(count, 0, std::max(1, frames) - 1);
    cell.alpha = count == kMorphNotAllowed ? kNoneAlpha : kCountAlpha;
    cell.showNumber = count != kMorphNotAllowed && count != kMorphUnlimited;
    return cell;
}

PlaybackHUD::PlaybackHUD()
{
    SetName(kName);
    containerFlags |= kContainerWindow | kContainerTransparent;
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);

    std::unique_ptr<Primitive> view = MakeHudGameView();
    viewPanel_ = view.get();
    view_ = dynamic_cast<HudGameView*>(viewPanel_);
    viewPanel_->SetName("MOUSEPORT");
    viewPanel_->SetPosition(0.0f, 0.0f);
    viewPanel_->SetSize(1000.0f, 1000.0f);
    AddChild(view.release());
    if (view_)
        view_->SetViewRect(0.0f, 0.0f, float(GetScreenWidth()), float(GetScreenHeight()));

    vcr_ = new PlaybackVCR;
    // Starts at the collapsed height, so that SetCollapsed(false) below has a way to slide up.
    vcr_->SetPosition(500.0f - vcr_->GetSizeVirtual().x / 2.0f, PlaybackVCR::kCollapsedY);
    AddChild(vcr_);
    vcr_->SetCollapsed(false);

    icons_ = LoadBeltIcons();
    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;
    AddChild(toolTip_);
}

PlaybackHUD::~PlaybackHUD()
{
    ReleaseBeltIcons(icons_);
}

float PlaybackHUD::TurnedAngle(float angle, int direction)
{
    // Going left, the limit is -1 and not 0, so that a tiny negative rounding error near angle 0
    // is not taken for a full quarter: pi / 2 - pi / 2 stays about 0, while 0 - pi / 2 is about
    // -1.57 and becomes 3 pi / 2.
    if (direction < 0) {
        const float turned = angle - kHalfPi;
        return turned < -1.0f ? kThreeHalfPi : turned;
    }
    const float turned = angle + kHalfPi;
    // A whisker below 2 pi is 2 pi that the float steps did not quite reach.
    return turned >= kTwoPi - 1e-4f ? 0.0f : turned;
}

int PlaybackHUD::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // Releases (value 0) and repeats of a held key are not presses, so holding Space does not flip
    // between play and pause; both go on to the base class.
    const bool press = value != 0 && value != kPressRepeating;
    if (press && code == kKeySpace) {
        PlaybackActions::PlayPause();
        return 1;
    }
    // Escape leaves the replay as the panel's exit does (the console, when open, takes it).
    if (press && code == kKeyEscape && !FindOpenWindow("Console")) {
        PlaybackActions::LeavePlayback();
        return 1;
    }
    if (press && (code == kTurnLeftKey || code == kTurnRightKey)) {
        if (view_)
            view_->SetRotation(TurnedAngle(view_->Rotation(), code == kTurnLeftKey ? -1 : 1), kTurnMs);
        return 1;
    }
    return PrimContainer::OnKey(value, code, shift, device);
}

Primitive* PlaybackHUD::OnLeftButton(int x, int y, int phase)
{
    if (vcr_ && vcr_->visible && vcr_->enabled)
        if (Primitive* taker = vcr_->OnLeftButton(x, y, phase))
            return taker;
    return PrimContainer::OnLeftButton(x, y, phase);
}

Primitive* PlaybackHUD::OnRightButton(int x, int y, int phase)
{
    if (vcr_ && vcr_->visible && vcr_->enabled)
        if (Primitive* taker = vcr_->OnRightButton(x, y, phase))
            return taker;
    return PrimContainer::OnRightButton(x, y, phase);
}

Primitive* PlaybackHUD::HitTest(int x, int y)
{
    // A hit on the panel's bare body does not count here, only one on a control in it; otherwise
    // the base class decides what lies under the pointer.
    if (vcr_ && vcr_->visible && vcr_->enabled)
        if (Primitive* hit = vcr_->HitTest(x, y); hit && hit != vcr_)
            return hit;
    return PrimContainer::HitTest(x, y);
}

int PlaybackHUD::CountsBarTypeAt(int x, int y)
{
    const float s = GetUiScale();
    const float middle = float(GetScreenWidth()) / 2.0f;
    if (float(y) < 0.0f || float(y) >= 50.0f * s)
        return -1;
    // Each icon is centred on its cell, 50 design pixels wide.
    const float fromFirst = float(x) - (middle - 250.0f * s - 25.0f * s);
    // On a 1024 pixel wide screen at scale 1 the first cell begins at 512 - 275 = 237, so x = 300
    // gives 63 / 50, floored to type 1, and x = 787 gives 11, which is past the last type.
    const int type = int(std::floor(fromFirst / (50.0f * s)));
    return fromFirst >= 0.0f && type < kCountedTypes ? type : -1;
}

void PlaybackHUD::Update()
{
    // The counts bar is drawn, not built of controls: the icon under the pointer names its
    // morph as the tip of the game view under it.
    std::string tip;
    if (!World().hideOverlays && GetHoverPrimitive() == viewPanel_) {
        int x = 0, y = 0;
        GetPointerPosition(&x, &y);
        const int type = CountsBarTypeAt(x, y);
        if (type >= 0 && BeltRowOfType(type) >= 0) {
            IBeltWorld* world = GetBeltWorld();
            tip = world ? world->TypeName(type) : std::string();
            if (!tip.empty() && GroupMorphCount(CurrentHudGame().LocalGroup(), type) == kMorphNotAllowed)
                tip += " (" + TranslateText("not in this level") + ")";
        }
    }
    // Set on each update even when empty, so the name goes away once the pointer leaves the icon
    // or the overlays are hidden.
    toolTip_->SetTip(viewPanel_, tip);
    PrimContainer::Update();
    // Each level the replay loads is first shown whole, centred.
    const Landscape* land = GameLandscape();
    const std::string level = Controller().levelFile;
    // A landscape without a size leaves framedLevel_ as it was, so the next update tries again.
    // Once framed, the same file name is left alone and the view is not moved again.
    if (!view_ || !land || land->Width() <= 0 || land->Height() <= 0 || level == framedLevel_)
        return;
    framedLevel_ = level;
    view_->LookAt(kWholeLevelZoom, float(land->Width()) / 2.0f, float(land->Height()) / 2.0f);
}

void PlaybackHUD::Draw()
{
    PrimContainer::Draw();
    if (!World().hideOverlays)
        DrawCountsBar();
}

void PlaybackHUD::DrawCountsBar()
{
    const int group = CurrentHudGame().LocalGroup();
    const float s = GetUiScale();
    const float middle = float(GetScreenWidth()) / 2.0f;
    uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &s, sizeof scaleBits);
    // The key lists what the picture depends on, so that a change makes the kept bar be drawn
    // anew. Screen width and height share one entry, 1024 by 768 giving 0x40000000300, and the
    // scale goes in as its exact bits.
    std::vector<uint64_t> key{uint64_t(GetScreenWidth()) << 32 | uint32_t(GetScreenHeight()), scaleBits,
                              uint64_t(reinterpret_cast<uintptr_t>(FontManager::GetFont(kCountFont)))};
    // What the bar and its cells may reach: the bar, each icon's frame and number, a pixel
    // more for the filtering.
    float left = middle - 275.0f * s, right = middle + 275.0f * s, bottom = 50.0f * s;
    for (int type = 0; type < kCountedTypes; ++type) {
        const int row = BeltRowOfType(type);
        const AnimSurface* icon = row >= 0 ? icons_[size_t(row)] : nullptr;
        const gfx::Texture* texture = icon && icon->bitmap ? icon->bitmap->texture : nullptr;
        const int count = GroupMorphCount(group, type);
        key.push_back(uint64_t(uint32_t(count)));
        key.push_back(uint64_t(reinterpret_cast<uintptr_t>(texture)));
        if (!icon)
            continue;
        // The address alone cannot tell a new texture from an old one freed at the same place, so
        // the serial and the generation, moved up 40 bits, join the key.
        if (texture)
            key.push_back(texture->Serial() ^ texture->Level(0)->Generation() << 40);
        const float x = middle - 250.0f * s + 50.0f * s * float(type), y = 30.0f * s;
        left = std::min(left, x - float(icon->hotspotX) * s);
        right = std::max(right, x + float(icon->frameWidth - icon->hotspotX) * s);
        bottom = std::max(bottom, y + float(icon->frameHeight - icon->hotspotY) * s);
        const float half = WidgetTextWidth(kCountFont, StringPrintf("%d", count), s) / 2.0f;
        left = std::min(left, x - half);
        right = std::max(right, x + half);
        bottom = std::max(bottom, 10.0f * s + WidgetLineHeight(kCountFont, s));
    }
    const gfx::RECT bounds{int32_t(std::floor(left)) - 2, 0, int32_t(std::ceil(right)) + 2,
                           int32_t(std::ceil(bottom)) + 2};
    countsBar_.Draw(bounds, key, [&] { DrawCountsBarCells(group); });
}

void PlaybackHUD::DrawCountsBarCells(int group) const
{
    const float s = GetUiScale();
    const float middle = float(GetScreenWidth()) / 2.0f;
    Draw2D::DrawFilledRect(middle - 275.0f * s, 0.0f, middle + 275.0f * s, 50.0f * s, 0xFF000000u);
    for (int type = 0; type < kCountedTypes; ++type) {
        const int row = BeltRowOfType(type);
        const AnimSurface* icon = row >= 0 ? icons_[size_t(row)] : nullptr;
        if (!icon)
            continue;
        // Type 5 falls exactly on the screen's middle, with five cells on either side: -250 + 50 *
        // 5 = 0.
        const float x = middle - 250.0f * s + 50.0f * s * float(type);
        const int count = GroupMorphCount(group, type);
        const CountsBarCell cell = CountsBarCellFor(count, icon->frameCount);
        DrawSheetFrame(icon, icon->frameWidth, icon->frameHeight, cell.frame, x, 30.0f * s, float(icon->hotspotX),
                       float(icon->hotspotY), 0.0f, cell.alpha);
        if (cell.showNumber)
            DrawWidgetText(kCountFont, x, 10.0f * s, s, 0xFFFFFFFFu, StringPrintf("%d", count),
                           kTextCentre | kTextVCentre);
    }
}

PlaybackHUD* FindPlaybackHUD()
{
    return dynamic_cast<PlaybackHUD*>(FindOpenWindow(PlaybackHUD::kName));
}
