/*
 * Lays out a row of boss portraits that swell near the pointer and fade at the ends. The ribbon
 * builds one button per admitted level, and each button draws itself from the scale and alpha the
 * ribbon last gave it. Update advances the scroll and then lays the row out again; a hit test also
 * lays it out first, so presses meet the portraits where they stand. LayoutAt works from evenly
 * spaced nominal centres, which do not depend on the magnification, and then packs the magnified
 * buttons edge to edge. After progress changes, RefreshButtons renews pictures, pulses and tips.
 */
#include "frontend/planet/FlimbMasterRibbon.h"

#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/planet/CampaignProgress.h"
#include "app/LanguageTexts.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kRibbonFolder = "Graphics\\Menu\\Planet\\";
constexpr float kReflectionShare = 0.2f;
constexpr float kPortraitReflectionShare = 82.0f / 96.0f;

// Virtual coordinates run to 1000 over the screen, so this is its full height in pixels.
float ScreenHeightPixels() { return Primitive::ToPixelsY(1000.0f); }

uint32_t Argb(int a, int r, int g, int b)
{
    // Each channel is clamped before it is shifted, so that a value above 255 cannot spill into
    // its neighbour.
    return (uint32_t(std::clamp(a, 0, 255)) << 24) | (uint32_t(std::clamp(r, 0, 255)) << 16)
           | (uint32_t(std::clamp(g, 0, 255)) << 8) | uint32_t(std::clamp(b, 0, 255));
}

gfx::RECT FirstFrame(const AnimSurface* image) { return {0, 0, image->frameWidth, image->frameHeight}; }

bool Drawable(const AnimSurface* image)
{
    // The frame size is tested too, because Draw divides by the portrait's longer side.
    return image && image->bitmap && image->bitmap->texture && image->frameWidth > 0 && image->frameHeight > 0;
}

// The image upside down under the line y, fading from `alpha` at its top edge to nothing.
void DrawReflection(const AnimSurface* image, float x, float y, float scaleX, float scaleY, int alpha)
{
    if (!Drawable(image))
        return;
    const gfx::RECT source = FirstFrame(image);
    // The vanishing edge is white with no alpha rather than black, so the blend between the edges
    // fades without darkening.
    const gfx::D3DCOLOR top = Argb(alpha, 255, 255, 255), none = 0x00FFFFFFu;
    // The source's bottom row lands on y: its colours are the top edge's.
    const gfx::D3DCOLOR colours[4] = {none, none, top, top};
    // The negative Y scale turns the picture over, and the frame height passed with it brings the
    // bottom row to y.
    Draw2D::DrawTexturedQuad(image->bitmap->texture, &source, x, y, scaleX, -scaleY, 0.0f,
                             float(image->frameHeight), 0.0f, colours);
}

} // namespace

// ---- FlimbMasterRibbonButton

FlimbMasterRibbonButton::FlimbMasterRibbonButton(const FlimbMasterEntry* level) : level_(level)
{
    pulse_ = PingPongCounter{0, 0, 126, 15, 1, 1, 15, 0};
    text = level_ ? level_->bossName : std::string();
    frame_ = ImageCache::GetImage(kFrameImage);
    // The level is read when the button is pressed; without one, -1 stands in for the minimum
    // points.
    onClick = [this](Primitive*, Button*) { SelectFlimbMaster(level_ ? level_->minPoints : -1, level_); };
    SetScaleFactor(1.0f);
    Refresh();
}

FlimbMasterRibbonButton::~FlimbMasterRibbonButton()
{
    // Gives back the two images taken with GetImage; portrait_ is still null if there was no
    // level.
    ImageCache::ReleaseImage(portrait_);
    ImageCache::ReleaseImage(frame_);
}

void FlimbMasterRibbonButton::Refresh()
{
    if (!level_)
        return;
    // Goes by the totals alone, so the console variable "god" does not uncover a portrait here.
    unlocked_ = FlimbMasterOpenByTotals(*level_);
    // The old picture is given back before the next is taken, so repeated refreshes hold one
    // portrait at a time.
    ImageCache::ReleaseImage(portrait_);
    portrait_ = ImageCache::GetImage(unlocked_ ? level_->image : level_->silhouette);
    pulse_ = PingPongCounter{0, 0, 126, 15, 1, 1, 15, 0};
    // -1 pulses without end, for a FlimbMaster who is open but whose intro has not been viewed; 0
    // leaves the frame still.
    pulse_.bouncesLeft = unlocked_ && !FlimbMasterIntroSeen(*level_) ? -1 : 0;
}

void FlimbMasterRibbonButton::SetScaleFactor(float k)
{
    scaleFactor_ = k;
    // At k = 1 the frame is drawn pixel for pixel on a screen 768 pixels high, and at twice its
    // size on one of 1536.
    const float s = k / 768.0f * ScreenHeightPixels();
    if (frame_ && frame_->bitmap) {
        frame_->bitmap->scaleX = s;
        frame_->bitmap->scaleY = s;
    }
    const float w = frame_ ? float(frame_->frameWidth) : 0.0f, h = frame_ ? float(frame_->frameHeight) : 0.0f;
    Primitive::SetSize(ToVirtualX(w * s), ToVirtualY(h * s));
}

uint8_t FlimbMasterRibbonButton::SetFlag(uint8_t value, int)
{
    alpha_ = value;
    return value;
}

bool FlimbMasterRibbonButton::GetSize(float* width, float* height)
{
    // The frame's own size, without the scale factor that SetScaleFactor applies.
    const float w = frame_ ? float(frame_->frameWidth) : 0.0f, h = frame_ ? float(frame_->frameHeight) : 0.0f;
    if (width)
        *width = ToVirtualX(w);
    if (height)
        *height = ToVirtualY(h);
    return true;
}

void FlimbMasterRibbonButton::Update()
{
    Button::Update();
    if (pulse_.bouncesLeft < 0) {
        // Pulsing for ever: the counter bounces while it has bounces left.
        pulse_.bouncesLeft = 1;
        pulse_.Step();
        // One bounce is lent for the step and -1 put back, so the endless pulse does not run down.
        pulse_.bouncesLeft = -1;
    } else {
        pulse_.Step();
    }
}

int FlimbMasterRibbonButton::PortraitReflectionAlpha(uint8_t alpha)
{
    // A full alpha of 255 gives 43.56, rounded to 44.
    return int(std::lround(float(alpha) / 255.0f * kReflectionShare * kPortraitReflectionShare * 255.0f));
}

int FlimbMasterRibbonButton::FrameReflectionAlpha(uint8_t alpha)
{
    // A full alpha of 255 gives 51, a little stronger than the portrait's 44.
    return int(std::lround(float(alpha) / 255.0f * kReflectionShare * 255.0f));
}

void FlimbMasterRibbonButton::Draw()
{
    if (!visible || alpha_ == 0)
        return;
    const float k = scaleFactor_;
    const float ui = GetUiScale();
    const float s = k / 768.0f * ScreenHeightPixels();
    if (Drawable(frame_)) {
        const gfx::RECT source = FirstFrame(frame_);
        // Only green follows the pulse: at 0 the tint is an even grey of 127, and a pulse of 100
        // lifts green to 227.
        Draw2D::DrawTexturedQuad(frame_->bitmap->texture, &source, rect.left, rect.top, s, s, 0.0f, 0.0f, 0.0f,
                                 Argb(alpha_, 127, 127 + pulse_.value, 127));
    }
    float portraitScale = 0.0f;
    const float inset = 13.75f * ui * k;
    if (Drawable(portrait_)) {
        const float square = 96.5f * ui * k;
        // The longer side is fitted to the square, so the picture keeps its proportions: with ui
        // and k at 1, a portrait of 193 by 100 is drawn at 0.5.
        portraitScale = square / float(std::max(portrait_->frameWidth, portrait_->frameHeight));
        const gfx::RECT source = FirstFrame(portrait_);
        Draw2D::DrawTexturedQuad(portrait_->bitmap->texture, &source, rect.left + inset, rect.top + inset,
                                 portraitScale, portraitScale, 0.0f, 0.0f, 0.0f, Argb(alpha_, 255, 255, 255));
    }
    const float height = rect.bottom - rect.top;
    DrawReflection(portrait_, rect.left + 14.0f * ui * k, rect.bottom + 15.0f * ui * k + height * 0.5f - height,
                   portraitScale, portraitScale, PortraitReflectionAlpha(alpha_));
    // Drawn after the portrait's reflection and so over it, the reverse of the upright pair.
    DrawReflection(frame_, rect.left, rect.bottom, s, s, FrameReflectionAlpha(alpha_));
}

// ---- FlimbMasterRibbon

namespace {

std::vector<const FlimbMasterEntry*> GlobalBosses()
{
    // The pointers are borrowed from the global list and kept by the buttons, so its entries must
    // outlive the ribbon.
    std::vector<const FlimbMasterEntry*> levels;
    for (const auto& entry : FlimbMasterLevelList::Global().Entries())
        levels.push_back(entry.get());
    return levels;
}

} // namespace

FlimbMasterRibbon::FlimbMasterRibbon() : FlimbMasterRibbon(GlobalBosses()) {}

FlimbMasterRibbon::FlimbMasterRibbon(const std::vector<const FlimbMasterEntry*>& levels)
{
    SetName("ribbon");
    rowY_ = ToVirtualY(153.0f * GetUiScale());
    auto* glow = new ScreenImage(std::string(kRibbonFolder) + "ribbon-glow2.png");
    glow->SetPosition(0.0f, 0.0f);
    glow->SetSize(1000.0f, 390.0f);
    // Disabled, the glow is scenery and does not take the pointer from the portraits.
    glow->enabled = 0;
    AddChild(glow);
    SetSize(1000.0f, 390.0f);
    for (const FlimbMasterEntry* entry : levels) {
        // Decided once, at building: a hidden level that opens later is not added by
        // RefreshButtons and needs a new ribbon.
        if (!entry || entry->fromUserLevels || (entry->hidden && !FlimbMasterOpenByTotals(*entry)))
            continue;
        auto* button = new FlimbMasterRibbonButton(entry);
        button->SetScaleFactor(kFarScale);
        button->SetPosition(100.0f, rowY_);
        AddChild(button);
        buttons_.push_back(button);
    }
    count_ = int(buttons_.size());
    // This width becomes the spacing of the nominal centres; with no buttons it stays 0, which the
    // layout guards against.
    if (!buttons_.empty())
        buttonWidth_ = buttons_.front()->GetSizeVirtual().x;
    // With eleven portraits or fewer no arrows are made, and both arrow pointers stay null.
    if (count_ <= kMaxVisible) {
        visibleCount_ = count_;
    } else {
        visibleCount_ = kMaxVisible;
        const auto makeArrow = [this](const char* file, int step) {
            auto* arrow = new GraphicButton("Graphics\\Menu\\Planet", file, 3);
            arrow->onClick = [this, step](Primitive*, Button*) { ScrollBy(step); };
            AddChild(arrow);
            return arrow;
        };
        leftArrow_ = makeArrow("ribbon-left-arrow.png", -1);
        rightArrow_ = makeArrow("ribbon-right-arrow.png", +1);
        const FloatPoint l = leftArrow_->GetSizeVirtual(), r = rightArrow_->GetSizeVirtual();
        leftArrow_->SetPosition(0.0f, rowY_ - l.y * 0.5f);
        rightArrow_->SetPosition(1000.0f - r.x, rowY_ - r.y * 0.5f);
    }
    toolTip_ = new FlimbsToolTip(250.0f);
    // The tip must not widen the ribbon's bounds when it appears.
    toolTip_->excludeFromBounds = 1;
    AddChild(toolTip_);
    RefreshTips();
    // visibleCount_ must be settled before this, since HalfVisible derives from it.
    scrollPosition_ = scrollTarget_ = HalfVisible();
    // A step below the lower end cannot move the row, but it sets the arrows: with 15 portraits
    // the target stays at 5.5, the left arrow hides and the right one shows.
    ScrollBy(-1);
}

void FlimbMasterRibbon::RefreshTips()
{
    // A portrait names its FlimbMaster once the player may meet it, as its window does.
    for (FlimbMasterRibbonButton* button : buttons_)
        toolTip_->SetTip(button, button->Unlocked() && button->Level() ? button->Level()->bossName
                                                                       : TranslateText("Unknown"));
}

void FlimbMasterRibbon::ScrollBy(int step)
{
    // The position is the middle of the shown stretch, counted in portraits: 15 portraits with 11
    // shown give 5.5 to 9.5. When all are shown both ends are equal and no step is accepted.
    const float low = HalfVisible(), high = float(count_) - HalfVisible();
    const float wanted = scrollTarget_ + float(step);
    scrollTarget_ = std::clamp(wanted, low, high);
    if (wanted >= low && wanted <= high) {
        // Starts from the present position rather than the old target, so a press during a scroll
        // carries on without a jump.
        scroll_.SetValues(scrollPosition_, scrollTarget_, 0.0f);
        scroll_.Set(float(kScrollMs), 0.0f);
        scroll_.Start();
    }
    // Judged by the target, so an arrow disappears as the last step begins, not when it ends.
    if (rightArrow_)
        rightArrow_->SetVisible(scrollTarget_ < high ? 1 : 0);
    if (leftArrow_)
        leftArrow_->SetVisible(scrollTarget_ > low ? 1 : 0);
}

void FlimbMasterRibbon::RefreshButtons()
{
    for (FlimbMasterRibbonButton* button : buttons_)
        button->Refresh();
    RefreshTips();
}

void FlimbMasterRibbon::Update()
{
    PrimContainer::Update();
    if (scroll_.running && !scroll_.AtEnd()) {
        const float value = scroll_.Advance(-float(GuiFrameElapsed()));
        // Stops the value at the target from whichever side it comes, so the row does not
        // overshoot.
        scrollPosition_ = scrollTarget_ >= scrollPosition_ ? std::min(value, scrollTarget_)
                                                           : std::max(value, scrollTarget_);
        if (scroll_.AtEnd())
            scrollPosition_ = scrollTarget_;
    }
    // Repeated on each update, because the pointer may have moved while the ribbon itself stood
    // still.
    UpdateAbsolutePosition();
}

Primitive* FlimbMasterRibbon::HitTest(int x, int y)
{
    // The layout uses the pointer's present position, not x and y.
    UpdateAbsolutePosition();
    return PrimContainer::HitTest(x, y);
}

bool FlimbMasterRibbon::GetSize(float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    PrimContainer::GetSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h - 130.0f;
    return true;
}

float FlimbMasterRibbon::NominalCentre(size_t i) const
{
    const FloatRect screen = GetScreenRect();
    const float c = (screen.left + screen.right) * 0.5f;
    // With 11 shown at position 5.5, f is 5: button 5 stands in the middle and button 0 five
    // widths to its left. Because of the floor, the nominal centres move by whole portraits while
    // the position slides.
    const float f = std::floor(scrollPosition_ - 0.5f);
    return c - (f - float(i)) * buttonWidth_;
}

void FlimbMasterRibbon::UpdateAbsolutePosition()
{
    // The first pass gives the screen rectangles that the layout reads, and the second carries the
    // new positions to the children. laying_ keeps the layout from entering itself if moving a
    // child leads back here.
    PrimContainer::UpdateAbsolutePosition();
    if (laying_)
        return;
    int px = 0, py = 0;
    GetPointerPosition(&px, &py);
    laying_ = true;
    LayoutAt(ToVirtualX(float(px)), ToVirtualY(float(py)));
    PrimContainer::UpdateAbsolutePosition();
    laying_ = false;
}

void FlimbMasterRibbon::LayoutAt(float mx, float my)
{
    if (buttons_.empty())
        return;
    const FloatRect screen = GetScreenRect();
    const float w = buttonWidth_;
    // How far from the middle a centre may lie and still be opaque: eleven portraits give 5
    // widths.
    const float band = float(visibleCount_) * w / 2.0f - w / 2.0f;
    std::vector<float> nominal(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        FlimbMasterRibbonButton* button = buttons_[i];
        nominal[i] = NominalCentre(i);
        const FloatRect at = button->GetScreenRect();
        const float dx = nominal[i] - mx, dy = (at.top + at.bottom) * 0.5f - my;
        // A bell curve over the distance to the pointer: 0.6 + 0.4 = 1.0 right under it, about
        // 0.84 one width away and close to 0.6 far off. A zero width would divide by zero, so it
        // takes 1.
        const float m = w == 0.0f ? 1.0f : kFarScale + 0.4f * std::exp(-(dx * dx + dy * dy) / (2.0f * w * w));
        button->SetScaleFactor(m);
        const float e = std::fabs(nominal[i] - 500.0f);
        int alpha = 255;
        if (e > band)
            alpha = w > 0.0f ? std::clamp(int((1.0f - (e - band) / w) * 255.0f), 0, 255) : 0;
        button->SetFlag(uint8_t(alpha), 0);
        // A portrait faded to nothing must not take presses.
        button->enabled = alpha == 0 ? 0 : 1;
    }
    // The anchor: the last shown button left of the pointer, else the first right of it.
    int left = -1, right = -1;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i]->visible)
            continue;
        // Nominal centres rise with the index, so the last match is the nearest on the left, while
        // the right side keeps its first.
        if (nominal[i] < mx)
            left = int(i);
        else if (right < 0)
            right = int(i);
    }
    const int anchor = left >= 0 ? left : (right >= 0 ? right : 0);
    float shift = 0.0f;
    if (left >= 0 && right >= 0 && nominal[size_t(right)] != nominal[size_t(left)]) {
        const float halfR = buttons_[size_t(right)]->GetSizeVirtual().x * 0.5f + 0.5f;
        const float halfL = buttons_[size_t(left)]->GetSizeVirtual().x * 0.5f + 0.5f;
        // Slides the anchor so that each neighbour stands near its nominal centre when the pointer
        // reaches it, and the row does not jump as the anchor changes. With centres 400 and 460,
        // half widths adding to 80 and the pointer at 430, the shift is 10 and the anchor goes to
        // 390.
        shift = -(1.0f - (halfR + halfL) / (nominal[size_t(right)] - nominal[size_t(left)]))
                * (mx - nominal[size_t(left)]);
    }
    const auto place = [&](size_t i, float centreX) {
        const FloatPoint size = buttons_[i]->GetSizeVirtual();
        // Centres are in screen coordinates but positions are relative to the ribbon, so its left
        // edge is taken off.
        buttons_[i]->SetPosition(centreX - size.x * 0.5f - screen.left, rowY_ - size.y * 0.5f);
    };
    const float anchorX = nominal[size_t(anchor)] - shift;
    place(size_t(anchor), anchorX);
    const float anchorHalf = buttons_[size_t(anchor)]->GetSizeVirtual().x * 0.5f;
    float edge = anchorX + anchorHalf;
    // Packs outwards from the anchor: with the edge at 430 and a half width of 25, the next centre
    // is 455 and the new edge 480. Buttons not visible take no room.
    for (size_t i = size_t(anchor) + 1; i < buttons_.size(); ++i) {
        if (!buttons_[i]->visible)
            continue;
        const float half = buttons_[i]->GetSizeVirtual().x * 0.5f;
        place(i, edge + half);
        edge += 2.0f * half;
    }
    edge = anchorX - anchorHalf;
    // A signed index, because the loop ends by passing below 0.
    for (int i = anchor - 1; i >= 0; --i) {
        if (!buttons_[size_t(i)]->visible)
            continue;
        const float half = buttons_[size_t(i)]->GetSizeVirtual().x * 0.5f;
        place(size_t(i), edge - half);
        edge -= 2.0f * half;
    }
}
