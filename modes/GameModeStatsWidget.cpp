/*
 * Draws one match figure as an optional icon plus right-aligned text, and a bar chart that
 * compares groups. A new text sets the pulse counter and re-lays out the widget; Update then steps
 * the pulse, and Draw turns its amount into a flash. The icon path is kept as a pattern, so a
 * change of group can build the real file name again. The bar chart replaces the base drawing: its
 * Update gathers per-group figures from the match world into arrays, and its Draw only reads those
 * arrays, so figures must be refreshed before they are drawn.
 */
#include "modes/GameModeStatsWidget.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "modes/CorralTheFlimbMode.h"
#include "modes/MatchWorld.h"

#include <algorithm>

namespace {

constexpr int kValueFont = 3;
constexpr int kMeasureFont = 4;
constexpr float kValuePointSize = 18.0f;
constexpr float kFontPointSize = 12.0f; // the point size of fonts 3 and 4
constexpr float kTextInset = 10.0f;     // design pixels inside the right edge

float GameStatsDesign(float pixels)
{
    return pixels * GetUiScale();
}

} // namespace

GameModeStatsWidget::GameModeStatsWidget(int group, const std::string& iconPath, uint32_t colour,
                                         const std::string& toolTip)
    : group_(group), colour_(colour), toolTip_(toolTip)
{
    deleteWhenClosed = 0; // the game mode owns its widgets
    // Design sizes are scaled to the interface first and then converted to virtual units, which
    // SetSize is given throughout this code.
    SetSize(ToVirtualX(GameStatsDesign(kDesignWidth)), ToVirtualY(GameStatsDesign(kDesignHeight)));
    SetIconPath(iconPath);
}

GameModeStatsWidget::~GameModeStatsWidget()
{
    ImageCache::ReleaseImage(icon_);
}

float GameModeStatsWidget::TextScale() const
{
    // 18 over 12 gives 1.5, so at an interface scale of 2 the text is drawn at 3 times the font's
    // own size.
    return kValuePointSize / kFontPointSize * GetUiScale();
}

void GameModeStatsWidget::SetValue(int32_t value)
{
    value_ = value;
    SetText(StringPrintf("%d", value));
}

void GameModeStatsWidget::SetText(const std::string& text)
{
    // The first text passes even when it equals the initial empty string, so the widget gets laid
    // out once; it sets no pulse.
    if (!firstValue_ && text == valueText_)
        return;
    if (!firstValue_)
        pulsesLeft_ = 1;
    firstValue_ = false;
    valueText_ = text;
    Relayout();
}

void GameModeStatsWidget::SetIconPath(const std::string& path)
{
    // The pattern is stored untouched because RefreshLabel feeds it back here; storing the
    // replaced name would lose the placeholder for the next group.
    iconPattern_ = path;
    ImageCache::ReleaseImage(icon_);
    icon_ = nullptr;
    iconName_.clear();
    if (path.empty())
        return;
    iconName_ = path;
    // Only the first placeholder is replaced; 13 is the length of "{group-label}", so the two must
    // change together.
    const size_t at = iconName_.find("{group-label}");
    if (at != std::string::npos)
        iconName_.replace(at, 13, CurrentMatchWorld().GroupLabel(group_));
    icon_ = ImageCache::GetImage(iconName_);
}

void GameModeStatsWidget::SetGroup(int group)
{
    // The group must be set before the reload, since SetIconPath reads group_ to find the label.
    group_ = group;
    RefreshLabel();
}

void GameModeStatsWidget::RefreshLabel()
{
    if (!iconPattern_.empty())
        SetIconPath(iconPattern_);
}

void GameModeStatsWidget::Relayout()
{
    const float scale = TextScale();
    float textWidth = std::max(WidgetTextWidth(kMeasureFont, valueText_, scale),
                               WidgetTextWidth(kMeasureFont, "HH", scale));
    // Measuring as many "H" as there are characters keeps the width steady while digits change:
    // "7" and "10" both get at least the width of "HH", "1234" at least that of "HHHH".
    textWidth = std::max(textWidth, WidgetTextWidth(kMeasureFont, std::string(valueText_.size(), 'H'), scale));
    float iconWidth = 0.0f;
    // The icon is fitted to the widget's height with its proportions kept: a 64 by 32 frame in a
    // height of 27 takes a width of 54. The height test also prevents a division by zero.
    if (icon_ && icon_->frameHeight > 0)
        iconWidth = float(icon_->frameWidth) * (rect.bottom - rect.top) / float(icon_->frameHeight);
    SetSize(ToVirtualX(iconWidth + textWidth + GameStatsDesign(kTextInset)), kKeepCoordinate);
}

void GameModeStatsWidget::StepPulse()
{
    // Both conditions are needed: the counter reaches 0 at the peak, and the amount must still
    // fade out after that.
    if (pulsesLeft_ <= 0 && pulseAmount_ <= 0)
        return;
    pulseAmount_ += pulseStep_;
    // One pulse from rest runs 60, 120, 180, 200, 140, 80, 20, 0, which is eight updates. The
    // pulse is counted off at the top, so a text that changes during the fade sets the counter
    // again and the amount climbs once more after reaching 0.
    if (pulseAmount_ > kPulseTop) {
        pulseAmount_ = kPulseTop;
        pulseStep_ = -kPulseStep;
        --pulsesLeft_;
    } else if (pulseAmount_ < 0) {
        pulseAmount_ = 0;
        pulseStep_ = kPulseStep;
    }
}

void GameModeStatsWidget::Update()
{
    blinkTimer_ = (blinkTimer_ + GuiFrameElapsed()) % kBlinkPeriod;
    StepPulse();
}

void GameModeStatsWidget::Draw()
{
    if (!visible || !highlight)
        return;
    // The band goes first so that the icon and text lie on top of it. The clamp keeps the alpha
    // within 0 to 160; a shade of 0.5 gives 80.
    if (shade_ > 0.0f)
        Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom,
                               WithAlpha(0xFF000000u, uint8_t(std::clamp(shade_, 0.0f, 1.0f) * 160.0f)));
    const float height = rect.bottom - rect.top;
    if (icon_ && icon_->frameHeight > 0) {
        const float width = float(icon_->frameWidth) * height / float(icon_->frameHeight);
        const FloatRect dest{rect.left, rect.top, rect.left + width, rect.bottom};
        DrawImageFrame(icon_, icon_->frameWidth, icon_->frameHeight, 0, dest, WithAlpha(0xFFFFFFFFu, alpha));
        // The flash is a second copy of the icon whose strength follows both the pulse and the
        // widget's alpha.
        if (pulseAmount_ > 0)
            DrawImageFrame(icon_, icon_->frameWidth, icon_->frameHeight, 0, dest,
                           WithAlpha(0xFFFFFFFFu, uint8_t(pulseAmount_ * alpha / 255)));
    }
    // The whole widget also gets a white wash, at most 200 / 4 = 50 in alpha.
    if (pulseAmount_ > 0)
        Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom,
                               WithAlpha(0xFFFFFFFFu, uint8_t(pulseAmount_ / 4)));
    // The colour's own alpha is multiplied by the widget's: 0xCC (204) at a widget alpha of 128
    // gives 102.
    const uint8_t shown = uint8_t(((colour_ >> 24) * alpha) / 255);
    DrawWidgetText(kValueFont, rect.right - GameStatsDesign(kTextInset), (rect.top + rect.bottom) / 2.0f, TextScale(),
                   WithAlpha(colour_, shown), valueText_, kTextRight | kTextVCentre);
}

CorralModeStatsWidget::CorralModeStatsWidget(CorralTheFlimbMode* mode)
    : GameModeStatsWidget(0, std::string()), mode_(mode)
{
    // Only the width changes here; the height set by the base constructor stays.
    SetSize(ToVirtualX(GameStatsDesign(kDesignBarWidth)), kKeepCoordinate);
}

void CorralModeStatsWidget::Refresh()
{
    const MatchWorld& world = CurrentMatchWorld();
    for (int g = 0; g < kGroupCount; ++g) {
        inPlay_[size_t(g)] = MatchFigures::HasPlayers(world, g);
        saved_[size_t(g)] = MatchFigures::Saved(world, g);
        // A group without players keeps its last maxPossible_, although its saved_ has just been
        // updated.
        if (!inPlay_[size_t(g)])
            continue;
        // Everyone present, still waiting or already saved counts: 12 + 5 + 3 gives 20. Losses
        // lower this sum, but largestSeen_ only grows until ResetMaximum, so the bars shrink
        // instead of being rescaled.
        const int32_t possible = MatchFigures::Present(world, g) + MatchFigures::Waiting(world, g) + saved_[size_t(g)];
        maxPossible_[size_t(g)] = possible;
        largestSeen_ = std::max(largestSeen_, possible);
    }
    const int local = world.LocalGroup();
    // The local group may lie outside the arrays; the tooltip then shows zeros and Required isn't
    // asked.
    const bool localInRange = local >= 0 && local < kGroupCount;
    const int32_t saved = localInRange ? saved_[size_t(local)] : 0;
    const int32_t possible = localInRange ? maxPossible_[size_t(local)] : 0;
    const std::string beamed = TranslateText("Beamed ") + std::to_string(saved);
    // mode_ is tested for null before showMinimum is read, so the order of these conditions
    // matters.
    if (world.IsMultiplayerMatch() || !mode_ || !mode_->showMinimum)
        SetToolTipText(beamed + TranslateText(" and Group Max ") + std::to_string(possible));
    else
        SetToolTipText(beamed + TranslateText(", Min Save ") +
                       std::to_string(localInRange ? MatchFigures::Required(world, local) : 0) +
                       TranslateText(", and Max Possible ") + std::to_string(possible));
}

void CorralModeStatsWidget::Update()
{
    GameModeStatsWidget::Update();
    Refresh();
}

void CorralModeStatsWidget::Draw()
{
    if (!visible || !highlight)
        return;
    const MatchWorld& world = CurrentMatchWorld();
    const float left = rect.left + GameStatsDesign(4.0f), right = rect.right - GameStatsDesign(4.0f);
    const float top = rect.top + GameStatsDesign(4.0f), bottom = rect.bottom - GameStatsDesign(4.0f);
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom, WithAlpha(0xFF101018u, uint8_t(alpha * 0.6f)));
    Draw2D::DrawRectOutline(left, top, right, bottom, WithAlpha(0xFF707080u, alpha));
    // Pixels per flimb, shared by the groups so their bars compare directly. With 132 pixels
    // inside the outline and a largest figure of 20, one flimb is 6.6 pixels wide. Before any
    // figure is seen the scale is 0, which avoids dividing by zero.
    const float scale = largestSeen_ > 0 ? (right - left) / float(largestSeen_) : 0.0f;
    int lane = 0;
    int lanes = 0;
    // Lanes are counted first because the height is divided among groups in play only; with groups
    // 1 and 4 playing, each gets half.
    for (bool inPlay : inPlay_)
        lanes += inPlay ? 1 : 0;
    const float laneHeight = lanes > 0 ? (bottom - top) / float(lanes) : 0.0f;
    for (int g = 0; g < kGroupCount; ++g) {
        if (!inPlay_[size_t(g)])
            continue;
        const float y0 = top + laneHeight * float(lane), y1 = y0 + laneHeight;
        const uint32_t colour = world.GroupColour(g);
        // Saved so far, solid; what the group could still reach, faint.
        Draw2D::DrawFilledRect(left, y0, left + scale * float(maxPossible_[size_t(g)]), y1,
                               WithAlpha(colour, uint8_t(alpha / 4)));
        // Drawn after the faint bar, as it covers the left part of the same lane.
        Draw2D::DrawFilledRect(left, y0, left + scale * float(saved_[size_t(g)]), y1, WithAlpha(colour, alpha));
        // Advances only for groups drawn, so skipped groups leave no gap.
        ++lane;
    }
}
