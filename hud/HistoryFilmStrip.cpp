/*
 * Shows recently ordered flimbs as a row of small pictures and turns clicks and keys into
 * selections and pins. Update closes gaps by sliding pictures to their slots, while a picture's
 * Draw both paints it and advances its fade and flash, so a picture that is not drawn does not
 * fade. The live pictures are collected anew from the strip's children on each use, and their
 * order gives the slot numbers and what the cursor points at. A picture owns its animator although
 * the strip holds it as a child, which makes the order of destruction matter.
 */
#include "hud/HistoryFilmStrip.h"

#include "gui/Animators.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "gui/WindowList.h"
#include "hud/HudWindow.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "session/SessionServices.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFilmStripFolder = "Graphics\\HUD\\InGame";
// The bit in a flimb's flags without which FindFlimb treats the flimb as gone.
constexpr uint8_t kFilmStripFlagLive = 4;
// A fade step needs more than this many milliseconds and takes one level of alpha, so going from
// 255 to 0 takes 255 steps, about 4.3 seconds at the least.
constexpr uint32_t kFadeStepMs = 16;
// The flimb flag that keeps a Mold flimb's flash running: its type is fresh.
constexpr uint8_t kMoldFlashFlag = kFlimbFreshType;

// Walk, Fall, Doppel and Nova are the ordinary states a picture fades out in.
bool Ordinary(int type)
{
    return type == kWalk || type == kFall || type == kDoppel || type == kNova;
}

void DrawFlimbFrame(const AnimSurface* sheet, int frame, float x, float y, float scaleX, float scaleY, uint32_t colour)
{
    // The frame sizes are divisors below, so a sheet without them is not drawn.
    if (!sheet || !sheet->bitmap || !sheet->bitmap->texture || sheet->frameWidth <= 0 || sheet->frameHeight <= 0 ||
        sheet->imageWidth <= 0)
        return;
    // Frames lie in rows from the top left. With a sheet 128 wide and frames 32 by 32 there are 4
    // columns, so frame 6 is column 2 of row 1 and its source starts at (64, 32).
    const int columns = std::max(1, sheet->imageWidth / sheet->frameWidth);
    frame = std::clamp(frame, 0, std::max(0, sheet->frameCount - 1));
    const int sx = (frame % columns) * sheet->frameWidth, sy = (frame / columns) * sheet->frameHeight;
    const gfx::RECT source{sx, sy, sx + sheet->frameWidth, sy + sheet->frameHeight};
    Draw2D::DrawTexturedQuad(sheet->bitmap->texture, &source, x, y, scaleX, scaleY, float(sheet->hotspotX),
                             float(sheet->hotspotY), 0.0f, colour);
}

} // namespace

// ---- HistoryFlimb

HistoryFlimb::HistoryFlimb(int32_t flimbId, bool pinned)
    : flimbId_(flimbId), pinned_(pinned), created_(CurrentUpdateCounter())
{
    if (pinned_)
        pin_ = ImageCache::GetImageFromParts(kFilmStripFolder, "pin.png");
    // Starts the fade clock at creation, so that the first step is not measured from zero.
    lastClock_ = GuiNow();
}

HistoryFlimb::~HistoryFlimb()
{
    // The animator is marked not to be deleted on closing, so this is the place that frees it.
    delete animator_;
    ImageCache::ReleaseImage(pin_);
}

Flimb* HistoryFlimb::FindFlimb() const
{
    Flimb* flimb = FindFlimbById(flimbId_);
    return flimb && (flimb->flags & kFilmStripFlagLive) ? flimb : nullptr;
}

void HistoryFlimb::TogglePin()
{
    pinned_ = !pinned_;
    // The image is fetched on the first pin and kept through unpinning, so repeated toggles take
    // one reference for the destructor's one release.
    if (pinned_ && !pin_)
        pin_ = ImageCache::GetImageFromParts(kFilmStripFolder, "pin.png");
}

void HistoryFlimb::Select()
{
    // The flimb may have gone since the picture was last updated; then neither the selection nor
    // the view changes.
    Flimb* flimb = FindFlimb();
    if (!flimb)
        return;
    WorldState& world = World();
    // The old selection is unhighlighted and the new one highlighted; a flimb already
    // selected stays as it is.
    if (world.selected != flimb) {
        if (world.selected)
            SendHighlight(world.selected->id, false);
        SendHighlight(flimb->id, true);
        world.selected = flimb;
    }
    if (HudGameView* view = FindHudGameView()) {
        const FloatRect r = view->VisibleRect();
        // The zoom is the visible height scaled by 1005 over the screen height: a visible height
        // of 540 on a screen 1080 high gives 502.5. ZoomNominal uses the same formula.
        view->LookAt((r.bottom - r.top) * 1005.0f / float(GetScreenHeight()), float(flimb->x), float(flimb->y));
        if (Primitive* panel = view->Panel())
            SetKeyboardFocus(panel);
    }
    lastClick_ = GuiNow();
}

Primitive* HistoryFlimb::OnLeftButton(int x, int y, int phase)
{
    if (!PointInRect(x, y))
        return nullptr;
    if (phase == kPhaseDown)
        Select();
    // Other phases inside the picture are claimed as well, though only the press acts.
    return this;
}

Primitive* HistoryFlimb::OnRightButton(int x, int y, int phase)
{
    if (!PointInRect(x, y))
        return nullptr;
    if (phase == kPhaseDown) {
        TogglePin();
        // Starting halfway gives a short flash: the counter runs from 12 to 24, and Draw uses
        // black on the seven even values and grey on the six odd ones. StepFade may end it sooner.
        flashCounter_ = kFlashLength / 2;
        flashColour_ = 0xFF000000;
    }
    return this;
}

void HistoryFlimb::SlideTo(float x)
{
    // Update asks again on each pass while the picture is out of place; restarting a slide already
    // heading there would keep resetting its 1500 ms.
    if (slideTarget_ == x && animator_ && animator_->IsRunning())
        return;
    if (!animator_) {
        // The animator is added beside the picture, not inside it, so without a parent container
        // there is no slide.
        auto* strip = dynamic_cast<PrimContainer*>(parent);
        if (!strip)
            return;
        animator_ = new AnimatePosition(this);
        animator_->deleteWhenClosed = 0; // the picture deletes it
        strip->AddChild(animator_);
    }
    slideTarget_ = x;
    animator_->Start(x, GetPositionVirtual().y, HistoryFilmStrip::kSlideMs);
}

void HistoryFlimb::Update()
{
    if (!FindFlimb())
        Deactivate();
}

// Advances the fade by at most one level per call, however long the gap since the last step, so a
// slow frame does not make a picture jump. Pinning, or a type that is not ordinary, brings the
// alpha straight back to 255 at the next step.
void HistoryFlimb::StepFade(const Flimb& flimb)
{
    const uint32_t now = GuiNow();
    if (now - lastClock_ <= kFadeStepMs)
        return;
    lastClock_ = now;
    if (!pinned_ && Ordinary(flimb.type))
        pictureAlpha_ = pictureAlpha_ > 0 ? uint8_t(pictureAlpha_ - 1) : 0;
    else
        pictureAlpha_ = 255;
    // A counter of -1 means that no flash is running.
    if (flimb.type == kMold && !(flimb.flags & kMoldFlashFlag))
        flashCounter_ = -1;
    if (CurrentUpdateCounter() > created_ + 5 && flimb.type == kWalk && lastType_ != kWalk && lastType_ != kFall)
        flashCounter_ = -1;
    lastType_ = flimb.type;
}

void HistoryFlimb::Draw()
{
    Flimb* flimb = FindFlimb();
    if (!flimb || !visible)
        return;
    StepFade(*flimb);
    // Tested after the step, so the picture gives up its place in the same call in which its alpha
    // reaches 0.
    if (pictureAlpha_ == 0) {
        Deactivate();
        return;
    }
    const float s = GetUiScale();
    const float base = 0.75f * s;
    // A walking flimb shows its group's walk sheet, mirrored the other way when that is the
    // sheet it already shows.
    const AnimSurface* sheet = flimb->animation;
    bool mirrored = flimb->walkSpeed < 0;
    if (flimb->type == kWalk) {
        const AnimSurface* walk = AnimationSpec::GetGroupAnimation(flimb->group, kWalk, 2, false);
        if (walk) {
            if (walk == sheet)
                mirrored = !mirrored;
            sheet = walk;
        }
    }
    const float x = rect.left + 25.0f * s;
    // Combines the picture's own fade with the control's alpha: 128 and 128 give 16384 / 255 = 64.
    const uint8_t drawAlpha = uint8_t(uint32_t(pictureAlpha_) * alpha / 255);
    // The selected flimb is first drawn in white, slightly larger and 2 units lower, so that the
    // normal picture on top leaves a white rim around it.
    if (World().selected == flimb)
        DrawFlimbFrame(sheet, flimb->frame, x, rect.bottom - 12.0f * s, (mirrored ? -1.0f : 1.0f) * 1.12f * base,
                       1.24f * base, WithAlpha(0xFFFFFFFF, drawAlpha));
    const bool flashing = flashCounter_ >= 0 && flashCounter_ % 2 == 0;
    DrawFlimbFrame(sheet, flimb->frame, x, rect.bottom - 14.0f * s, (mirrored ? -1.0f : 1.0f) * base, base,
                   WithAlpha(flashing ? flashColour_ : kGreyColour, drawAlpha));
    // Drawing moves the flash on, so its length is counted in draws and not in milliseconds.
    if (flashCounter_ >= 0 && ++flashCounter_ >= kFlashLength) {
        flashCounter_ = -1;
        flashColour_ = kGreyColour;
    }
    if (pinned_ && pin_) {
        const float w = float(pin_->imageWidth) * s;
        DrawImageFrame(pin_, pin_->imageWidth, pin_->imageHeight, 0,
                       FloatRect{rect.right - 2.0f * s - w, rect.top + 8.0f * s, rect.right - 2.0f * s,
                                 rect.top + 8.0f * s + float(pin_->imageHeight) * s},
                       WithAlpha(0xFFFFFFFF, alpha));
    }
}

// ---- HistoryFilmStrip

HistoryFilmStrip::HistoryFilmStrip() : slot_(Primitive::ToVirtualX(50.0f * GetUiScale()))
{
    SetName(kName);
    containerFlags |= kContainerTransparent;
    base_ = ImageCache::GetImageFromParts(kFilmStripFolder, "history_filmstrip_base.png");
    overlay_ = ImageCache::GetImageFromParts(kFilmStripFolder, "history_filmstrip_overlay.png");
    float w = 0.0f, h = 0.0f;
    // Needs base_ to be loaded already, since the strip takes its size from that image.
    GetSize(&w, &h);
    SetSize(w, h);
}

HistoryFilmStrip::~HistoryFilmStrip()
{
    // The pictures delete their animators, which are children too: take those out first.
    for (Primitive* child : CopyChildList())
        if (dynamic_cast<AnimatePosition*>(child))
            RemoveChild(child, false);
    ImageCache::ReleaseImage(base_);
    ImageCache::ReleaseImage(overlay_);
}

std::vector<HistoryFlimb*> HistoryFilmStrip::Pictures() const
{
    // The animators are children of the strip too; the cast leaves them out, and the active test
    // drops pictures that have faded or lost their flimb.
    std::vector<HistoryFlimb*> pictures;
    for (Primitive* child : Children())
        if (auto* picture = dynamic_cast<HistoryFlimb*>(child); picture && picture->active)
            pictures.push_back(picture);
    return pictures;
}

HistoryFlimb* HistoryFilmStrip::PictureOf(int32_t flimbId) const
{
    for (HistoryFlimb* picture : Pictures())
        if (picture->FlimbId() == flimbId)
            return picture;
    return nullptr;
}

void HistoryFilmStrip::AddFlimb(int32_t flimbId, bool pin)
{
    const std::vector<HistoryFlimb*> pictures = Pictures();
    if (HistoryFlimb* shown = PictureOf(flimbId)) {
        if (pin)
            shown->TogglePin();
        return;
    }
    // Only live pictures count towards the limit: a deactivated one has freed its place.
    if (int(pictures.size()) >= kLimit)
        return;
    const int count = int(pictures.size());
    // The cursor moves to the new picture, whose index equals the old count; with three shown it
    // becomes 3, at x = 3 * slot_.
    cursor_ = count;
    auto* picture = new HistoryFlimb(flimbId, pin);
    picture->SetPosition(slot_ * float(count), 0.0f);
    picture->SetSize(slot_, GetSizeVirtual().y);
    picture->tabStop = 1;
    AddChild(picture);
}

void HistoryFilmStrip::SelectAt(int index)
{
    const std::vector<HistoryFlimb*> pictures = Pictures();
    if (index >= 0 && index < int(pictures.size()))
        pictures[size_t(index)]->Select();
}

void HistoryFilmStrip::Next(bool pressed)
{
    if (!pressed)
        return;
    const int count = int(Pictures().size());
    // Wraps at the end: with three pictures, 2 goes to 0. An empty strip also gives 0, which
    // SelectAt ignores.
    cursor_ = cursor_ + 1 >= count ? 0 : cursor_ + 1;
    SelectAt(cursor_);
}

void HistoryFilmStrip::Previous(bool pressed)
{
    if (!pressed)
        return;
    const int count = int(Pictures().size());
    // Wraps at the start: with three pictures, 0 goes to 2. With none it gives -1, which SelectAt
    // rejects.
    cursor_ = cursor_ - 1 < 0 ? count - 1 : cursor_ - 1;
    SelectAt(cursor_);
}

void HistoryFilmStrip::PinSelected(bool pressed)
{
    // Goes through AddFlimb, so the key adds a pinned picture when there is none and toggles the
    // pin when there is one.
    if (pressed && World().selected)
        AddFlimb(World().selected->id, true);
}

void HistoryFilmStrip::Update()
{
    // Runs first so that pictures deactivated here are left out of the numbering below. If the
    // second of three goes, the third gets index 1 and slides from 2 * slot_ to slot_.
    PrimContainer::Update();
    int i = 0;
    for (HistoryFlimb* picture : Pictures()) {
        const float wanted = slot_ * float(i++);
        if (std::fabs(picture->GetPositionVirtual().x - wanted) > 0.001f)
            picture->SlideTo(wanted);
    }
}

void HistoryFilmStrip::Draw()
{
    if (!visible || !highlight)
        return;
    const float s = GetUiScale();
    const auto image = [&](const AnimSurface* surface) {
        if (surface)
            DrawImageFrame(surface, surface->imageWidth, surface->imageHeight, 0,
                           FloatRect{rect.left, rect.top, rect.left + float(surface->imageWidth) * s,
                                     rect.top + float(surface->imageHeight) * s},
                           WithAlpha(0xFFFFFFFF, alpha));
    };
    image(base_);
    PrimContainer::Draw();
    // Drawing the focused picture again puts it over its neighbours but still under the overlay.
    // StepFade's clock test keeps the second draw from counting as a further fade step.
    if (Primitive* focus = GetKeyboardFocus(); focus && focus->parent == this)
        focus->Draw();
    image(overlay_);
}

// Without a base image the size falls back to 350 by 60 design units, which is seven slots of 50.
bool HistoryFilmStrip::GetSize(float* width, float* height)
{
    const float s = GetUiScale();
    if (width)
        *width = ToVirtualX(base_ ? float(base_->imageWidth) * s : 350.0f * s);
    if (height)
        *height = ToVirtualY(base_ ? float(base_->imageHeight) * s : 60.0f * s);
    return true;
}

HistoryFilmStrip* FindHistoryStrip()
{
    // The window is found by name; the cast yields null should another kind of window carry it,
    // and the key actions then do nothing.
    return dynamic_cast<HistoryFilmStrip*>(FindOpenWindow(HistoryFilmStrip::kName));
}

void HistoryNextKey(bool pressed)
{
    if (HistoryFilmStrip* strip = FindHistoryStrip())
        strip->Next(pressed);
}

void HistoryPreviousKey(bool pressed)
{
    if (HistoryFilmStrip* strip = FindHistoryStrip())
        strip->Previous(pressed);
}

void HistoryPinKey(bool pressed)
{
    if (HistoryFilmStrip* strip = FindHistoryStrip())
        strip->PinSelected(pressed);
}
