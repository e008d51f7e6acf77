/*
 * Runs a morph button as a small state machine fed by the belt world. Update turns the group's
 * count into a wanted state and lets StepFlip move the flip frames towards it; Draw then paints
 * either the flip sheet or the full face with picture, count and overlays. The picture is made by
 * the first draw that needs it and dropped when the group or the belt world changes. The flip and
 * the sprite animation share frame_ and timer_, so frame_ changes its meaning when the button
 * becomes shown.
 */
#include "hud/FlimbActionButton.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "hud/BeltWorld.h"
#include "hud/GameBeltWorld.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "world/Groups.h"

#include <algorithm>

namespace {

IBeltWorld* g_beltWorld = nullptr;

constexpr float kPi = 3.14159265358979f;
constexpr int kTypeCount = 12;
constexpr uint32_t kSpriteHoverInterval = 40;
constexpr uint8_t kUnavailableAlpha = 50;

// Draws the whole image (its first frame of frameW x frameH) scaled by s with its top-left
// at (x, y).
void DrawAt(const AnimSurface* image, float x, float y, float s, uint32_t colour)
{
    if (!image)
        return;
    const float w = float(image->imageWidth) * s, h = float(image->imageHeight) * s;
    DrawImageFrame(image, image->imageWidth, image->imageHeight, 0, FloatRect{x, y, x + w, y + h}, colour);
}

// The texture region of a frame of an image cut into frameW x frameH frames.
gfx::RECT ActionFrameRect(const AnimSurface* image, int frameW, int frameH, int frame)
{
    // Frames run left to right, then down: with 4 columns of 50 x 60 frames, frame 6 is column 2
    // of row 1, at (100, 60). The lower bounds of 1 keep both divisions away from zero.
    const int columns = std::max(1, image->imageWidth / std::max(1, frameW));
    const int x = (frame % columns) * frameW, y = (frame / columns) * frameH;
    return gfx::RECT{x, y, x + frameW, y + frameH};
}

} // namespace

void SetBeltWorld(IBeltWorld* world)
{
    g_beltWorld = world;
}

// Falls back to GameBeltWorld() while no world is set, so the result is not null.
IBeltWorld* GetBeltWorld()
{
    return g_beltWorld ? g_beltWorld : &GameBeltWorld();
}

// faceColour is declared before type_ and so is initialised first; it has to mask the argument
// itself, because type_ holds no value yet.
FlimbActionButton::FlimbActionButton(int group, int type, bool alternateLook)
    : GraphicButton(kFolder, "morph_button_base.png", 3), faceColour((type & 0x7F) == kWalk ? 0xFFAF6060u : 0xFF808080u),
      type_(type & 0x7F), alternate_(alternateLook), group_(group)
{
    const float s = GetUiScale();
    // The base image holds its frames side by side, so the button is one frame wide, not one image
    // wide.
    if (image && image->imageWidth > 0)
        SetSize(ToVirtualX(float(image->imageWidth / frames) * s), ToVirtualY(float(image->imageHeight) * s));
    flip_ = ImageCache::GetImageFromParts(kFolder, "morph_button_flip.png");
    if (flip_ && flip_->imageWidth > 0 && flip_->imageHeight > 0) {
        // The cell is 54 x 63, or less where the sheet itself is smaller: a 540 x 126 sheet gives
        // 2 rows of 10, so 20 frames. The test above rules out a zero cell size.
        flipWidth_ = std::min(kFlipMaxWidth, flip_->imageWidth);
        flipHeight_ = std::min(kFlipMaxHeight, flip_->imageHeight);
        flipFrames_ = std::max(1, (flip_->imageHeight / flipHeight_) * (flip_->imageWidth / flipWidth_));
    }
    overlay_ = ImageCache::GetImageFromParts(kFolder, "morph_button_overlay.png");
    unavailableUnder_ = ImageCache::GetImageFromParts(kFolder, "morph-button-not-aval-underlay.png");
    unavailableOver_ = ImageCache::GetImageFromParts(kFolder, "morph-button-not-aval-overlay.png");
    if (type_ == kGulp)
        glyph_ = ImageCache::GetImageFromParts(kFolder, "glup-glyph.png");
}

FlimbActionButton::~FlimbActionButton()
{
    ReleasePicture();
    for (AnimSurface* held : {flip_, overlay_, unavailableUnder_, unavailableOver_, glyph_})
        ImageCache::ReleaseImage(held);
}

void FlimbActionButton::SetGroup(int newGroup)
{
    group_ = newGroup;
    ReleasePicture();
}

void FlimbActionButton::ReleasePicture()
{
    // A belt picture is handed back to the image cache, while a sprite belongs to the belt world
    // and is merely forgotten. pictureIsSprite_ must be read here, before it is reset.
    if (picture_ && !pictureIsSprite_)
        ImageCache::ReleaseImage(picture_);
    picture_ = nullptr;
    pictureIsSprite_ = false;
    spriteWorld_ = nullptr;
}

Primitive* FlimbActionButton::OnLeftButton(int x, int y, int phase)
{
    // While hidden or closing, the click is not taken, and the state goes back to normal so that
    // no hover or pressed look is left over.
    if (show_ != Show::Opening && show_ != Show::Shown) {
        state = kButtonNormal;
        return nullptr;
    }
    return GraphicButton::OnLeftButton(x, y, phase);
}

FlimbActionButton::Show FlimbActionButton::WantedState() const
{
    const IBeltWorld* world = GetBeltWorld();
    if (!counting || !world)
        return Show::Hidden;
    // A group with no uses left hides the button, as does counting being off, whatever the count.
    const int count = world->MorphCount(group_, type_);
    Show wanted = count == kMorphCountNone || count <= 0 ? Show::Hidden : Show::Shown;
    // A gulp button also stays up at count 0 while the selected flimb is itself of the gulp type.
    if (type_ == kGulp)
        if (const std::optional<SelectedFlimb> selected = world->Selected(); selected && selected->type == kGulp)
            wanted = Show::Shown;
    return wanted;
}

bool FlimbActionButton::WorkOutNotAllowed() const
{
    const IBeltWorld* world = GetBeltWorld();
    const std::optional<SelectedFlimb> selected = world ? world->Selected() : std::nullopt;
    // With no flimb selected there is nothing to refuse, so the button is not greyed.
    if (!selected)
        return false;
    if (!world->ModeLetsSelectedAct())
        return true;
    // Type 20 with bit 0x80 set is judged by the walk type's row.
    const int type = selected->type == 20 && (selected->flags & 0x80) ? kWalk : selected->type;
    const uint8_t* row = world->MorphPermissionRow(type);
    // Byte 0 at zero or byte 2 set bars every morph, and the bytes from 4 on hold one permission
    // per target type, so gulp (4) reads byte 8. The range test keeps that read inside the row; a
    // missing row bars the morph.
    if (!row || row[0] == 0 || row[2] != 0 || type_ < 0 || 4 + type_ >= kMorphPermissionRowBytes)
        return true;
    return row[4 + type_] == 0;
}

void FlimbActionButton::Update()
{
    GraphicButton::Update();
    target_ = WantedState();
    // Worked out only while shown, so during a flip the last answer stands. StepFlip runs
    // afterwards: the update that completes the opening still carries the old answer until the
    // next one.
    if (show_ == Show::Shown)
        notAllowed_ = WorkOutNotAllowed();
    StepFlip();
}

void FlimbActionButton::StepFlip()
{
    const uint32_t now = GuiNow();
    // A short sheet turns Shown at its last frame, never beyond it.
    const int openFrame = std::min(kOpenFrame, flipFrames_ - 1);
    switch (show_) {
    case Show::Hidden:
        if (target_ == Show::Shown) {
            show_ = Show::Opening;
            frame_ = 0;
            timer_ = now;
            interval_ = kFlipInterval;
        }
        break;
    case Show::Shown:
        // Closing starts at the sheet's last frame although opening ends at frame 12: a 20-frame
        // sheet opens through 0 to 12 and closes from 19 down to 0.
        if (target_ == Show::Hidden) {
            show_ = Show::Closing;
            frame_ = flipFrames_ - 1;
            timer_ = now;
            interval_ = kFlipInterval;
        }
        break;
    // Turning round keeps frame_ and timer_, so the flip goes back from where it is without a
    // jump.
    case Show::Opening: // turned round from the present frame
        if (target_ == Show::Hidden)
            show_ = Show::Closing;
        break;
    case Show::Closing:
        if (target_ == Show::Shown)
            show_ = Show::Opening;
        break;
    }
    // Moving timer_ on by whole intervals keeps the remainder: after 70 ms at 30 ms a frame, two
    // steps are made and 10 ms carry over.
    while ((show_ == Show::Opening || show_ == Show::Closing) && now - timer_ >= interval_) {
        timer_ += interval_;
        if (show_ == Show::Opening) {
            // A closing flip turned round beyond the open frame, say at 17, is pulled to 12 and
            // becomes shown at its next step.
            frame_ = std::min(frame_ + 1, openFrame);
            if (frame_ >= openFrame) {
                show_ = Show::Shown;
                // From here frame_ counts frames of the picture, no longer of the flip sheet.
                frame_ = idleFrame_;
                if (const IBeltWorld* world = GetBeltWorld())
                    WriteLog("Belt button %s shown for group %d (%d left)\n", world->TypeName(type_).c_str(), group_,
                             world->MorphCount(group_, type_));
            }
        } else if (--frame_ < 0) {
            show_ = Show::Hidden;
            frame_ = 0;
        }
    }
}

std::string FlimbActionButton::GetText()
{
    const IBeltWorld* world = GetBeltWorld();
    // kMorphCountUnshown stands in for the count in the other states, so they end in the same
    // empty text as a count that has no number to show.
    const int count = world && show_ == Show::Shown ? world->MorphCount(group_, type_) : kMorphCountUnshown;
    return count < kMorphCountUnshown ? StringPrintf("%d", count) : std::string();
}

void FlimbActionButton::MakePicture()
{
    IBeltWorld* world = GetBeltWorld();
    if (!world || type_ < 0 || type_ >= kTypeCount)
        return;
    const FlimbDisplayRow row = world->DisplayRow(type_, alternate_);
    offsetX_ = row.xOffset;
    offsetY_ = row.yOffset;
    angle_ = row.angle;
    // There are two sources with different owners: a still belt picture from the image cache, or
    // the world's animated sprite for this type, group and look.
    if (row.beltPicture) {
        picture_ = ImageCache::GetImage(StringPrintf("Graphics\\Belt\\belt_%s_on.png", world->TypeName(type_).c_str()));
        pictureIsSprite_ = false;
        idleFrame_ = 0;
    } else {
        picture_ = world->FlimbSprite(type_, group_, alternate_);
        pictureIsSprite_ = picture_ != nullptr;
        spriteWorld_ = world;
        // The row's idle frame is held inside the sprite: 9 in an 8-frame sprite becomes 7.
        // StepSprite runs until it meets this frame, so one out of range would never be reached.
        idleFrame_ = picture_ ? std::clamp(row.idleFrame, 0, std::max(0, picture_->frameCount - 1)) : 0;
        frame_ = idleFrame_;
        timer_ = GuiNow();
    }
}

void FlimbActionButton::StepSprite()
{
    const int frames = std::max(1, picture_->frameCount);
    const bool hover = state == kButtonHover;
    // It plays back to its idle frame, and plays on while hovered over an allowed morph.
    const auto playing = [&] { return frame_ != idleFrame_ || (hover && !notAllowed_); };
    const uint32_t interval = hover ? kSpriteHoverInterval : kFlipInterval;
    const uint32_t now = GuiNow();
    // A long gap between draws makes at most frames + 1 steps, so the loop stays short however far
    // the clock has moved.
    for (int steps = 0; playing() && now - timer_ >= interval && steps <= frames; ++steps) {
        timer_ += interval;
        frame_ = frame_ + 1 >= frames ? 0 : frame_ + 1;
    }
    // At rest the timer follows the clock, so the next hover waits a full interval before its
    // first step. After a long gap this also drops the time not caught up.
    if (!playing() || now - timer_ >= interval)
        timer_ = now;
}

void FlimbActionButton::Draw()
{
    if (!visible || !highlight)
        return;
    const float s = GetUiScale();
    const uint32_t white = WithAlpha(0xFFFFFFFFu, alpha);
    // The flip sheet stands in for the whole button here, even while hidden, when its frame 0 is
    // drawn.
    if (show_ != Show::Shown) {
        if (flip_ && flipWidth_ > 0) {
            const float x = rect.left - s, y = rect.top - 4.0f * s;
            DrawImageFrame(flip_, flipWidth_, flipHeight_, frame_,
                           FloatRect{x, y, x + float(flipWidth_) * s, y + float(flipHeight_) * s}, white);
        }
        return;
    }
    // The old world is compared by address and never called, and ReleasePicture leaves the sprite
    // itself alone, so this holds even if that world no longer exists.
    if (pictureIsSprite_ && spriteWorld_ != GetBeltWorld())
        ReleasePicture(); // its owner went away
    // A picture that could not be had is asked for again on the next draw.
    if (!picture_)
        MakePicture();

    // Copied on each full draw, since the owner may change faceColour at any time.
    tint = faceColour;
    GraphicButton::Draw();
    if (notAllowed_)
        DrawAt(unavailableUnder_, rect.left, rect.top, s, WithAlpha(0xFFFFFFFFu, kUnavailableAlpha));
    const float cx = (rect.left + rect.right) / 2.0f, cy = (rect.top + rect.bottom) / 2.0f;

    if (picture_ && pictureIsSprite_)
        StepSprite();
    // The alternate look mirrors the glyph with a negative scale; the pivot is the glyph's centre,
    // so it stays in place. A group out of range leaves it white.
    if (glyph_ && glyph_->bitmap) {
        const uint32_t tintColour = group_ >= 0 && group_ < kGroupCount ? kGroupColours[size_t(group_)] : 0xFFFFFFFFu;
        const gfx::RECT whole{0, 0, glyph_->imageWidth, glyph_->imageHeight};
        Draw2D::DrawTexturedQuad(glyph_->bitmap->texture, &whole, cx, rect.bottom - 7.0f * s, s,
                                 alternate_ ? -s : s, float(glyph_->imageWidth) / 2.0f,
                                 float(glyph_->imageHeight) / 2.0f, 0.0f, WithAlpha(tintColour, alpha));
    }
    if (picture_ && picture_->bitmap && picture_->bitmap->texture) {
        // The picture is slightly dimmer at rest: at alpha 128 it gets 245 * 128 / 255 = 122, and
        // 128 when hovered or pressed.
        const uint8_t pictureAlpha = uint8_t((uint32_t(state != kButtonNormal ? 255 : 245) * alpha) / 255);
        const float radians = angle_ * kPi / 180.0f;
        // A sprite turns about its hotspot and takes the display row's offsets; a belt picture
        // turns about its centre and takes just the angle.
        if (pictureIsSprite_) {
            const gfx::RECT source = ActionFrameRect(picture_, picture_->frameWidth, picture_->frameHeight, frame_);
            const float scale = 0.75f * s * ScreenImageScale();
            Draw2D::DrawTexturedQuad(picture_->bitmap->texture, &source, cx + s * (offsetX_ + 19.0f),
                                     cy + s * offsetY_, scale, scale, float(picture_->hotspotX),
                                     float(picture_->hotspotY), radians, WithAlpha(0xFFFFFFFFu, pictureAlpha));
        } else {
            const gfx::RECT whole{0, 0, picture_->imageWidth, picture_->imageHeight};
            Draw2D::DrawTexturedQuad(picture_->bitmap->texture, &whole, cx, cy, 0.75f * s, 0.75f * s,
                                     float(picture_->imageWidth) / 2.0f, float(picture_->imageHeight) / 2.0f, radians,
                                     WithAlpha(0xFFFFFFFFu, pictureAlpha));
        }
    }
    if (const std::string count = GetText(); !count.empty()) {
        const float scale = 0.8f * s;
        DrawWidgetText(0, rect.right - 3.0f * s, rect.bottom - 2.0f * s - WidgetLineHeight(0, scale), scale, white,
                       count, kTextRight);
    }
    // The larger refusal mark is added on hover or press; at rest the faint underlay alone shows
    // the refusal.
    if (notAllowed_ && state != kButtonNormal && unavailableOver_) {
        const float w = float(unavailableOver_->imageWidth) * 1.5f * s, h = float(unavailableOver_->imageHeight) * 1.5f * s;
        DrawImageFrame(unavailableOver_, unavailableOver_->imageWidth, unavailableOver_->imageHeight, 0,
                       FloatRect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}, white);
    }
    if (state != kButtonPressed)
        DrawAt(overlay_, rect.left, rect.top, s, white);
}
