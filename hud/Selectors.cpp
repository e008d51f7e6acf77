/*
 * Builds the two picker windows with their picture buttons and runs their slide in and out. An
 * Open function makes the window, whose constructor turns the unlocked items into buttons and
 * passes them to Lay; ShowOverHud then places it, starts the slide and hands it to the HUD's
 * layer. Lay must come before ShowOverHud, which works out the starting place from the window's
 * height. The ways of dismissing a window meet in Close, which uses the slide child again and
 * deactivates the window when the movement ends.
 */
#include "hud/Selectors.h"

#include "app/LanguageTexts.h"
#include "gui/Animators.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/GuiClock.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "gui/WindowList.h"
#include "hud/BeltWorld.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "platform/input/ScanCodes.h"
#include "session/SessionServices.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

constexpr const char* kSelectorsFolder = "Graphics\\HUD\\InGame";
constexpr int kPerRow = 4;
constexpr uint8_t kSelectorsFlagLive = 4;
constexpr uint32_t kSlideMs = 300;

// Looks the id up again on every call. The window can therefore keep an id instead of a pointer,
// and gets null once the flimb is gone or its live bit is clear.
Flimb* LiveFlimb(int32_t id)
{
    Flimb* flimb = FindFlimbById(id);
    return flimb && (flimb->flags & kSelectorsFlagLive) ? flimb : nullptr;
}

// Climbs the parents to the nearest selector window. A null button, or one outside any selector,
// closes nothing.
void CloseWindowOf(Button* button)
{
    for (Primitive* walk = button ? button->parent : nullptr; walk; walk = walk->parent)
        if (auto* window = dynamic_cast<SelectorWindow*>(walk)) {
            window->Close();
            return;
        }
}

// The type's morphs locked in the permission table.
bool TypeLocked(int type)
{
    // Without a world or a row for the type, the type counts as unlocked.
    const IBeltWorld* world = GetBeltWorld();
    const uint8_t* row = world ? world->MorphPermissionRow(type) : nullptr;
    return row && row[2] != 0;
}

} // namespace

// ---- Buttons

DecorationButton::DecorationButton(int group, const std::string& decoration)
    : GraphicButton(kSelectorsFolder, "morph_button_base.png", 3), decoration_(decoration), group_(group)
{
    // Both images come from the cache and are given back in the destructor. With an empty
    // decoration the animation stays null, and Update and Draw allow for that.
    overlay_ = ImageCache::GetImageFromParts(kSelectorsFolder, "morph_button_overlay.png");
    animation_ = decoration.empty() ? nullptr : AnimationSpec::LoadDecoration(decoration, kWalk, 0);
}

DecorationButton::~DecorationButton()
{
    ImageCache::ReleaseImage(overlay_);
    ImageCache::ReleaseImage(animation_);
}

void DecorationButton::Update()
{
    GraphicButton::Update();
    const int frames = animation_ ? std::max(1, animation_->frameCount) : 1;
    // Rests only when the button is not hovered and the animation is at frame 0. If the mouse
    // leaves at frame 5, the remaining frames still play, so the picture does not jump back.
    if (state != kButtonHover && frame_ == 0) {
        timer_ = 0;
        return;
    }
    timer_ += GuiFrameElapsed();
    // One frame at most per update: with 100 ms elapsed the frame moves once, 62 ms remain and are
    // cut to 38, and the next update steps again at once. A long pause therefore does not make the
    // picture skip frames.
    if (timer_ >= kFrameMs) {
        timer_ -= kFrameMs;
        if (timer_ > kFrameMs) // at most one step stays pending
            timer_ = kFrameMs;
        frame_ = frame_ + 1 >= frames ? 0 : frame_ + 1;
    }
}

void DecorationButton::Draw()
{
    GraphicButton::Draw();
    const float s = GetUiScale();
    // The decoration's hotspot goes to the middle of the button, 8 scaled pixels above its lower
    // edge.
    const float cx = (rect.left + rect.right) / 2.0f, y = rect.bottom - 8.0f * s;
    if (animation_ && animation_->bitmap && animation_->bitmap->texture && animation_->frameWidth > 0) {
        // Frames lie in a grid, row by row. An image 256 wide with frames 64 wide has 4 columns,
        // so frame 6 is cut from column 2 of row 1. The frame width was checked above, as it is
        // the divisor.
        const int columns = std::max(1, animation_->imageWidth / animation_->frameWidth);
        const int f = std::clamp(frame_, 0, std::max(0, animation_->frameCount - 1));
        const int sx = (f % columns) * animation_->frameWidth, sy = (f / columns) * animation_->frameHeight;
        const gfx::RECT source{sx, sy, sx + animation_->frameWidth, sy + animation_->frameHeight};
        const uint32_t colour = group_ >= 0 && group_ < 8 ? 0xFFFFFFFF : 0xFFFFFFFF;
        Draw2D::DrawTexturedQuad(animation_->bitmap->texture, &source, cx, y, 0.75f * s, 0.75f * s,
                                 float(animation_->hotspotX), float(animation_->hotspotY), 0.0f,
                                 WithAlpha(colour, alpha));
    }
    // Drawn last, over the picture, and left out while the button is pressed.
    if (overlay_ && state != kButtonPressed)
        DrawImageFrame(overlay_, overlay_->imageWidth, overlay_->imageHeight, 0, rect, WithAlpha(0xFFFFFFFF, alpha));
}

StampButton::StampButton(const std::string& stampImage)
    : GraphicButton(kSelectorsFolder, "morph_button_base.png", 3), path_(stampImage)
{
    overlay_ = ImageCache::GetImageFromParts(kSelectorsFolder, "morph_button_overlay.png");
    stamp_ = stampImage.empty() ? nullptr : ImageCache::GetImage(stampImage);
    // The tighter side decides, so the whole stamp fits the frame with its proportions kept: 200
    // by 100 in a frame of 80 by 80 gives min(0.4, 0.8) = 0.4, times the UI scale. The size tests
    // prevent a division by zero; when they fail, the scale stays 1.
    if (stamp_ && image && stamp_->imageWidth > 0 && stamp_->imageHeight > 0)
        stampScale_ = std::min(float(image->frameWidth) / float(stamp_->imageWidth),
                               float(image->frameHeight) / float(stamp_->imageHeight)) *
                      GetUiScale();
}

StampButton::~StampButton()
{
    ImageCache::ReleaseImage(stamp_);
    ImageCache::ReleaseImage(overlay_);
}

void StampButton::Draw()
{
    GraphicButton::Draw();
    if (stamp_ && stamp_->bitmap && stamp_->bitmap->texture) {
        const gfx::RECT whole{0, 0, stamp_->imageWidth, stamp_->imageHeight};
        // The middle of the stamp is the anchor and lands on the middle of the button.
        Draw2D::DrawTexturedQuad(stamp_->bitmap->texture, &whole, (rect.left + rect.right) / 2.0f,
                                 (rect.top + rect.bottom) / 2.0f, stampScale_, stampScale_,
                                 float(stamp_->imageWidth) / 2.0f, float(stamp_->imageHeight) / 2.0f, 0.0f,
                                 WithAlpha(0xFFFFFFFF, alpha));
    }
    if (overlay_ && state != kButtonPressed)
        DrawImageFrame(overlay_, overlay_->imageWidth, overlay_->imageHeight, 0, rect, WithAlpha(0xFFFFFFFF, alpha));
}

// ---- The windows

SelectorWindow::SelectorWindow(const std::string& name, const std::string& title) : title_(title)
{
    SetName(name.c_str());
}

void SelectorWindow::Lay(std::vector<std::unique_ptr<GraphicButton>> buttons, const std::string& fillerImage)
{
    // Counted before the fillers are added, so ItemCount gives the real choices only.
    items_ = int(buttons.size());
    FlimbsLayoutEngine layout(this);
    const float m = DesignUnitsX(3.0f), mv = DesignUnitsY(3.0f);
    layout.SetMargins(m, mv, m, mv);
    layout.SetSpacing(m, mv);
    // Empty buttons fill the last row.
    while (buttons.empty() ? false : buttons.size() % kPerRow != 0) {
        // Six buttons get two fillers to make 8; an empty list gets none. Fillers are disabled, so
        // they only complete the grid.
        auto filler = std::make_unique<GraphicButton>(kSelectorsFolder, fillerImage, 3);
        filler->enabled = 0;
        buttons.push_back(std::move(filler));
    }
    auto heading = std::make_unique<SimpleLabel>(0, 0xFFFFFFFF, kLabelLeft, title_);
    heading->SetScale(0.8f);
    heading->FitToText();
    heading->SetPosition(m, mv);
    const float headingHeight = heading->GetSizeVirtual().y;
    // Collects the furthest reach of the heading and of every row, for the window's width at the
    // end.
    float right = m + heading->GetSizeVirtual().x + m;
    AddChild(heading.release());
    float x = m, y = mv + headingHeight + mv, rowHeight = 0.0f;
    int column = 0;
    for (auto& button : buttons) {
        const FloatPoint size = button->GetSizeVirtual();
        button->SetPosition(x, y);
        x += size.x + m;
        right = std::max(right, x);
        rowHeight = std::max(rowHeight, size.y);
        // After the fourth button the next row starts below the tallest button of this one.
        if (++column == kPerRow) {
            column = 0;
            x = m;
            y += rowHeight + mv;
            rowHeight = 0.0f;
        }
        AddChild(button.release());
    }
    if (column != 0)
        y += rowHeight + mv;
    layout.SetOrigin(m, y);
    cancel_ = layout.AddButton(TranslateText("Cancel"), "cancel", -1);
    cancel_->onClick = [this](Primitive*, Button*) { Close(); };
    layout.Finish();
    float w = 0.0f, h = 0.0f;
    GetSize(&w, &h);
    // The larger width wins, so neither a long title nor a wide row sticks out when the part laid
    // out for "Cancel" is narrower.
    SetSize(std::max(w, right), h + mv);
}

Primitive* SelectorWindow::OnLeftButton(int x, int y, int phase)
{
    if (!PointInRect(x, y)) {
        // Only the press closes. Other phases outside the window are ignored and, like the press,
        // not taken.
        if (phase == kPhaseDown)
            Close();
        return nullptr;
    }
    return FlimbsWindow5::OnLeftButton(x, y, phase);
}

Primitive* SelectorWindow::OnRightButton(int x, int y, int phase)
{
    if (!PointInRect(x, y)) {
        if (phase == kPhaseDown)
            Close();
        return nullptr;
    }
    return FlimbsWindow5::OnRightButton(x, y, phase);
}

int SelectorWindow::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // An Escape event with value 0 does not close the window; it goes on to the base class.
    if (value != 0 && code == kKeyEscape) {
        Close();
        return 1;
    }
    return FlimbsWindow5::OnKey(value, code, shift, device);
}

void SelectorWindow::Close()
{
    // This is the child that ShowOverHud added. A window that was never shown has none and goes
    // away without a slide.
    auto* slide = dynamic_cast<AnimatePosition*>(FindChild("ANIMATE_POS"));
    if (!slide) {
        Deactivate();
        return;
    }
    // `enabled` doubles as the mark of a running close: it is cleared below, so a second call
    // cannot start the slide again.
    if (!enabled)
        return; // already on its way down
    // No more input at once; seen sliding down, then closed.
    enabled = 0;
    const FloatRect r = GetScreenRect();
    // No end action is set, which leaves the removal to onFinished once the slide is over.
    slide->endAction = AnimEndAction::None;
    slide->onFinished = [](Primitive* target, Primitive*) {
        if (target)
            target->Deactivate();
    };
    slide->Start(GetPositionVirtual().x, r.bottom - r.top + r.top + 50.0f, kSlideMs);
}

bool SelectorWindow::ShowOverHud()
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    // Fails before the window is changed or added, so the caller still owns it.
    if (!layer)
        return false;
    // The middle of the 1000-unit width, used when the HUD has no "decoration" button.
    float x = 500.0f;
    if (Primitive* button = hud->TopContainer()->FindChild("decoration")) {
        const FloatRect r = button->GetScreenRect();
        x = (r.left + r.right) / 2.0f;
    }
    const float bottom = HudGameViewBottom();
    hAlign = kAlignHCentre;
    vAlign = kAlignBottom;
    SetMargins(8.0f, 8.0f, 8.0f, 8.0f);
    // The position is that of the lower edge. With the view's bottom at 800 and a height of 200,
    // the window starts at 1000, its top just touching the view's bottom, and slides up to 800.
    SetPosition(x, bottom + GetSizeVirtual().y);
    auto slide = std::make_unique<AnimatePosition>(this);
    slide->Start(x, bottom, kSlideMs);
    AddChild(slide.release());
    // The layer now holds the window, so a caller must release its own pointer when this returns
    // true.
    layer->AddChild(this);
    return true;
}

DecorationsSelectorWindow::DecorationsSelectorWindow(int32_t flimbId)
    : SelectorWindow("Decorations", TranslateText("Decorations")), flimbId_(flimbId)
{
    const Flimb* flimb = LiveFlimb(flimbId);
    const int group = flimb ? flimb->group : 0;
    std::vector<std::unique_ptr<GraphicButton>> buttons;
    for (const UnlockedItem& item : CurrentHudGame().UnlockedItems("Decoration")) {
        auto button = std::make_unique<DecorationButton>(group, item.path);
        button->secondId = -1;
        // The handler needs its own copy of the path, because `item` ends with this pass of the
        // loop.
        const std::string decoration = item.path;
        button->onClick = [this, decoration](Primitive*, Button* clicked) {
            // Looked up at the click, not at opening: if the flimb has gone in between, nothing is
            // sent and the window still closes.
            if (const Flimb* target = LiveFlimb(flimbId_))
                SendDecoration(0, target->id, decoration);
            CloseWindowOf(clicked);
        };
        buttons.push_back(std::move(button));
    }
    Lay(std::move(buttons), "morph_button_base.png");
}

void DecorationsSelectorWindow::Update()
{
    SelectorWindow::Update();
    const Flimb* flimb = LiveFlimb(flimbId_);
    // `enabled` is already 0 during the slide out, so Close is not called on each further frame.
    // The null test must stay ahead of the read of the type.
    if (enabled && (!flimb || TypeLocked(flimb->type)))
        Close();
}

StampSelectorWindow::StampSelectorWindow() : SelectorWindow("Stamps", TranslateText("Stamps"))
{
    std::vector<std::unique_ptr<GraphicButton>> buttons;
    for (const UnlockedItem& item : CurrentHudGame().UnlockedItems("Stamp")) {
        auto button = std::make_unique<StampButton>(item.path);
        button->secondId = -1;
        const std::string stamp = item.path;
        button->onClick = [stamp](Primitive*, Button* clicked) {
            // The choice only changes the game view's current stamp. Without a view it is dropped,
            // and the window closes all the same.
            if (HudGameView* view = FindHudGameView())
                view->SetCurrentStamp(stamp);
            CloseWindowOf(clicked);
        };
        buttons.push_back(std::move(button));
    }
    Lay(std::move(buttons), "morph_button_base.png");
}

void OpenDecorationSelector(Primitive*)
{
    HudWindow* hud = FindHud();
    const Flimb* selected = World().selected;
    // The name must match the one the window's constructor sets. While a window of that name is
    // still found, even one sliding out, no second one opens.
    if (!hud || !selected || hud->TopContainer()->FindChild("Decorations"))
        return;
    auto window = std::make_unique<DecorationsSelectorWindow>(selected->id);
    // Released only on success; otherwise the unique_ptr deletes the window here.
    if (window->ShowOverHud())
        window.release();
}

void OpenStampSelector(Primitive*)
{
    HudWindow* hud = FindHud();
    // Unlike the decoration selector, this one needs no selected flimb.
    if (!hud || hud->TopContainer()->FindChild("Stamps"))
        return;
    auto window = std::make_unique<StampSelectorWindow>();
    if (window->ShowOverHud())
        window.release();
}
