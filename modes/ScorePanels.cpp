/*
 * Builds and paints the score displays of a match: a card with one group's counts, a meter bar per
 * group, and the windows that hold them or show a mode's instructions. SavedMeterScoreWindow
 * creates a card for the local group and a row for each group with players. Its meters take their
 * figures from the current MatchWorld in Refresh and paint them in Draw, while the window's own
 * timer renews the player names. Child controls are laid out once in the constructors; images
 * painted by hand are placed from rect at each drawing. The card and the meters release their
 * cached images when destroyed.
 */
#include "modes/ScorePanels.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "gui/GuiClock.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "modes/GameMode.h"
#include "modes/MatchWorld.h"
#include "modes/ModeServices.h"
#include "modes/MultiverseMatchMode.h"
#include "world/AnimationSpec.h"

#include <algorithm>
#include <cmath>

namespace {

// Layout sizes are design pixels. DesignX and DesignY scale them and convert them to the virtual
// units that SetPosition and SetSize take; Pixels only scales, for drawing next to rect. Mixing
// the two would misplace things.
float DesignX(float pixels)
{
    return Primitive::ToVirtualX(pixels * GetUiScale());
}

float DesignY(float pixels)
{
    return Primitive::ToVirtualY(pixels * GetUiScale());
}

float Pixels(float design)
{
    return design * GetUiScale();
}

std::string ImageOfGroup(const char* stem, int group)
{
    return std::string(kScoreImageFolder) + stem + CurrentMatchWorld().GroupLabel(group) + ".png";
}

void SizeAsScorePanel(Primitive& panel)
{
    panel.SetSize(DesignX(kScorePanelDesignWidth), DesignY(kScorePanelDesignHeight));
}

Label* AddText(PrimContainer& parent, const std::string& text, int font, float scale, float x, float y)
{
    auto* label = new Label(font, 0xFFFFFFFF, kLabelLeft, text);
    label->SetScale(scale);
    // The fit comes after the scale, so that the label's size matches the text as it will be
    // shown.
    label->FitToText();
    label->SetPosition(x, y);
    parent.AddChild(label);
    return label;
}

constexpr float kMargin = 24.0f;      // design pixels inside the panel
constexpr float kCardWidth = 150.0f;
constexpr float kCardRow = 13.0f;
constexpr float kCardRowSpacing = 2.0f;
constexpr float kMeterInset = 22.0f;
constexpr float kMeterWidth = 300.0f;
constexpr float kMeterHeight = 14.0f;
constexpr float kRowGap = 25.0f;
constexpr float kRowsTop = 110.0f;

} // namespace

// ---- ScoreCard ---------------------------------------------------------------------------

ScoreCard::ScoreCard(int group) : group_(group)
{
    background_ = ImageCache::GetImage(ImageOfGroup("card_", group));
    // Groups 0, 2, 4 and 6 get the badge; for the others no image is loaded and Draw leaves it
    // out.
    if (group >= 0 && group < kGroupCount && group % 2 == 0)
        scoreImage_ = ImageCache::GetImage(std::string(kScoreImageFolder) + "score.png");
    static const char* const captions[3] = {"Out", "Stored", "Lost"};
    static const char* const icons[3] = {"out.png", "stored.png", "lost.png"};
    const float rowTop = 8.0f;
    for (size_t i = 0; i < 3; ++i) {
        icons_[i] = ImageCache::GetImage(std::string(kScoreImageFolder) + icons[i]);
        // Rows are 13 high with 2 between them, so they start at 8, 23 and 38. Draw repeats this
        // spacing for the icons, and a change here must be made there too.
        const float y = DesignY(rowTop + float(i) * (kCardRow + kCardRowSpacing));
        auto* caption = new SimpleLabel(0, 0xFFFFFFFF, kLabelLeft, TranslateText(captions[i]));
        caption->SetScale(0.7f);
        caption->SetPosition(DesignX(26.0f), y);
        caption->SetSize(DesignX(70.0f), DesignY(kCardRow));
        AddChild(caption);
        auto* value = new SimpleLabel(3, 0xFFFFFFFF, kLabelRight, "0");
        value->SetScale(0.7f);
        value->SetPosition(DesignX(96.0f), y);
        value->SetSize(DesignX(44.0f), DesignY(kCardRow));
        AddChild(value);
        valueLabels_[i] = value;
    }
    SetSize(DesignX(kCardWidth), DesignY(rowTop * 2 + 3 * kCardRow + 2 * kCardRowSpacing));
    // Replaces the placeholder zeros with real counts before the card is first shown.
    Update();
}

ScoreCard::~ScoreCard()
{
    ImageCache::ReleaseImage(background_);
    ImageCache::ReleaseImage(scoreImage_);
    for (AnimSurface* icon : icons_)
        ImageCache::ReleaseImage(icon);
}

void ScoreCard::Update()
{
    const MatchWorld& world = CurrentMatchWorld();
    const bool real = group_ >= 0 && group_ < kGroupCount;
    // The order must follow the captions Out, Stored and Lost, since labels are filled by index.
    // For a group outside 0 to 7 the first and last counts are 0 and the world is not asked for
    // them.
    values_ = {StringPrintf("%d", real ? world.Tally(group_).total : 0),
               StringPrintf("%d", MatchFigures::Waiting(world, group_)),
               StringPrintf("%d", real ? int(world.GroupStats(group_).lost) : 0)};
    for (size_t i = 0; i < 3; ++i)
        if (valueLabels_[i])
            valueLabels_[i]->SetText(values_[i]);
    PrimContainer::Update();
}

void ScoreCard::Draw()
{
    // Returning here also skips the base class Draw, so the captions and values disappear together
    // with the background.
    if (!visible || !highlight)
        return;
    if (background_)
        DrawImageFrame(background_, background_->frameWidth, background_->frameHeight, 0, rect,
                       WithAlpha(0xFFFFFFFFu, alpha));
    const float rowTop = rect.top + Pixels(8.0f);
    for (size_t i = 0; i < 3; ++i) {
        if (!icons_[i])
            continue;
        // The same 8 and 15 spacing as in the constructor, but measured in screen pixels from
        // rect, which keeps each icon level with its caption.
        const float top = rowTop + float(i) * Pixels(kCardRow + kCardRowSpacing);
        const FloatRect dest{rect.left + Pixels(8.0f), top, rect.left + Pixels(8.0f + kCardRow), top + Pixels(kCardRow)};
        DrawImageFrame(icons_[i], icons_[i]->frameWidth, icons_[i]->frameHeight, 0, dest, WithAlpha(0xFFFFFFFFu, alpha));
    }
    if (scoreImage_) {
        // A badge on the card's top-right corner, clear of the values.
        const FloatRect dest{rect.right - Pixels(12.0f), rect.top - Pixels(8.0f), rect.right + Pixels(6.0f),
                             rect.top + Pixels(10.0f)};
        DrawImageFrame(scoreImage_, scoreImage_->frameWidth, scoreImage_->frameHeight, 0, dest,
                       WithAlpha(0xFFFFFFFFu, alpha));
    }
    PrimContainer::Draw();
}

// ---- ScoreMeter --------------------------------------------------------------------------

void DrawStander(int group, int frame, float x, float y, float fallbackRadius, uint8_t shownAlpha)
{
    const AnimSurface* stander = AnimationSpec::GetGroupStander(group);
    if (!stander || stander->frameWidth <= 0 || stander->frameHeight <= 0) {
        // No sheet: the group's colour marks the place.
        Draw2D::DrawFilledCircle(fallbackRadius, x, y - fallbackRadius,
                                 WithAlpha(CurrentMatchWorld().GroupColour(group), shownAlpha));
        return;
    }
    const float scale = kStanderScale * GetUiScale();
    // x and y say where the sheet's hotspot lands, not its corner. The hotspot is scaled with the
    // image, so the figure stays on its spot at any interface scale.
    const float left = x - float(stander->hotspotX) * scale, top = y - float(stander->hotspotY) * scale;
    // At least one frame is assumed, because the modulo below would otherwise divide by zero.
    // Callers can let their frame counter grow past the end of the sheet.
    const int frames = std::max(1, ImageFrameCount(stander, stander->frameWidth, stander->frameHeight));
    DrawImageFrame(stander, stander->frameWidth, stander->frameHeight, frame % frames,
                   FloatRect{left, top, left + float(stander->frameWidth) * scale,
                             top + float(stander->frameHeight) * scale},
                   WithAlpha(0xFFFFFFFFu, shownAlpha));
}

ScoreMeter::ScoreMeter(int group, int modeIndex) : group(group), modeIndex_(modeIndex)
{
    // A meter loads the bars of all eight groups, not just its own, because flimbs saved from
    // other groups are painted in those groups' colours.
    for (int g = 0; g < kGroupCount; ++g)
        bars_[size_t(g)] = ImageCache::GetImage(ImageOfGroup("status_bar_", g));
}

ScoreMeter::~ScoreMeter()
{
    for (AnimSurface* bar : bars_)
        ImageCache::ReleaseImage(bar);
}

void ScoreMeter::Refresh()
{
    const MatchWorld& world = CurrentMatchWorld();
    if (modeIndex_ == 4) {
        // The race: the group's score against the most each group can still reach.
        current = predicted = maximum = waitingAll = 0;
        scaleMaximum = 100;
        const auto* race = dynamic_cast<const MultiverseMatchMode*>(CurrentGameMode());
        // Without a race to ask, the meter stays empty on a scale of 100.
        if (!race)
            return;
        for (int g = 0; g < kGroupCount; ++g) {
            if (!world.GroupStats(g).enabled)
                continue;
            waitingAll += world.CountUnreleased(g, false) * world.HighestFlimbValue();
            // The scale is the highest score an enabled group can still reach, with 100 as the
            // floor. Each meter works out the same value, so the bars of different groups can be
            // compared by length.
            scaleMaximum = std::max(scaleMaximum, race->Potential(g));
        }
        if (group >= 0 && group < kGroupCount) {
            current = predicted = race->scores[size_t(group)];
            maximum = race->Potential(group);
        }
        return;
    }
    if (modeIndex_ != 0) {
        current = predicted = maximum = waitingAll = 0;
        scaleMaximum = 100;
        return;
    }
    waitingAll = 0;
    for (int g = 0; g < kGroupCount; ++g)
        if (world.GroupStats(g).enabled)
            waitingAll += MatchFigures::Waiting(world, g);
    current = MatchFigures::Saved(world, group);
    const int tallied = MatchFigures::Present(world, group >= 0 && group < kGroupCount ? group : kAllGroups);
    // The prediction supposes that the group saves what it already has on the field and in
    // waiting, and steals nothing.
    predicted = current + tallied + MatchFigures::Waiting(world, group);
    scaleMaximum = 100;
    maximum = 0;
    const int32_t presentAll = MatchFigures::Present(world, kAllGroups);
    for (int g = 0; g < kGroupCount; ++g) {
        if (!world.GroupStats(g).enabled)
            continue;
        // Stealing is allowed, so a group could still save the flimbs of all groups. Say two
        // groups have saved 30 and 10, and each has 20 present and 40 waiting. The first then has
        // current 30, predicted 30 + 20 + 40 = 90 and maximum 30 + 40 + 80 = 150; the second's
        // maximum is 130, and both meters use a scale of 150.
        const int32_t potential = MatchFigures::Saved(world, g) + presentAll + waitingAll;
        scaleMaximum = std::max(scaleMaximum, potential);
        if (g == group)
            maximum = potential;
    }
}

void ScoreMeter::Update()
{
    animationTimer_ += GuiFrameElapsed();
    // A long frame may cover several periods; the loop steps through each of them and keeps the
    // remainder, so the animation holds its pace.
    while (animationTimer_ >= kAnimationPeriod) {
        animationTimer_ -= kAnimationPeriod;
        ++animationFrame_;
    }
    Refresh();
}

void ScoreMeter::Draw()
{
    if (!visible || !highlight || scaleMaximum <= 0)
        return;
    const MatchWorld& world = CurrentMatchWorld();
    const float length = rect.right - rect.left;
    const float height = rect.bottom - rect.top;
    // Screen pixels per point of score. The check above on scaleMaximum keeps this from dividing
    // by zero.
    const float unit = length / float(scaleMaximum);
    auto bar = [&](int g, float from, float to, float top, float bottom, uint8_t barAlpha) {
        // Empty or reversed spans draw nothing, so callers need not check whether the prediction
        // or maximum exceeds what is already painted.
        if (to <= from)
            return;
        const FloatRect dest{rect.left + from, top, rect.left + to, bottom};
        const AnimSurface* image = g >= 0 && g < kGroupCount ? bars_[size_t(g)] : nullptr;
        // The segment's own opacity is multiplied by the meter's, so a fading window fades its
        // bars in step: 0x40 is 64, and at a meter alpha of 128 it becomes 32.
        const uint8_t shown = uint8_t(barAlpha * alpha / 255);
        if (image)
            DrawImageFrame(image, image->frameWidth, image->frameHeight, 0, dest, WithAlpha(0xFFFFFFFFu, shown));
        else
            Draw2D::DrawFilledRect(dest.left, dest.top, dest.right, dest.bottom, WithAlpha(world.GroupColour(g), shown));
    };
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom, WithAlpha(0xFF000000u, uint8_t(alpha / 3)));
    float end = 0.0f;
    if (modeIndex_ == 0) {
        // Saved flimbs, each in the colour of the group it came from.
        const GroupStatsBlock stats = group >= 0 && group < kGroupCount ? world.GroupStats(group) : GroupStatsBlock{};
        int32_t drawn = 0;
        // Each saved flimb gets a segment one unit wide, in the order of savedFrom, and the count
        // stops at current. If the list is shorter, say 3 entries for a current of 5, the bar
        // below fills 3 to 5 in the group's own colour.
        for (uint8_t from : stats.savedFrom) {
            if (drawn >= current)
                break;
            bar(from, unit * float(drawn), unit * float(drawn + 1), rect.top, rect.bottom, 0xFF);
            ++drawn;
        }
        if (drawn < current)
            bar(group, unit * float(drawn), unit * float(current), rect.top, rect.bottom, 0xFF);
        end = unit * float(current);
        // The prediction continues the solid part at a quarter of its opacity. The maximum then
        // goes on from there as a thin strip a quarter of the meter's height, so the three figures
        // can be told apart.
        bar(group, end, unit * float(predicted), rect.top, rect.bottom, 0x40);
        const float lowTop = rect.top + Pixels(6.0f);
        bar(group, unit * float(predicted), unit * float(maximum), lowTop, lowTop + height / 4.0f, 0x40);
    } else if (modeIndex_ == 4) {
        const float top = rect.top + Pixels(4.0f);
        end = unit * float(current);
        bar(group, 0.0f, end, top, top + height, 0xFF);
    }
    // The group's standing flimb at the end of the saved part, its feet on the bar's foot.
    DrawStander(group, animationFrame_, rect.left + end, rect.bottom, height * 0.5f, alpha);
}

// ---- SavedMeterScoreWindow ---------------------------------------------------------------

SavedMeterScoreWindow::SavedMeterScoreWindow(const GameMode& mode)
{
    containerFlags |= 1 | 4;
    SizeAsScorePanel(*this);
    const bool multiverse = mode.modeIndex == 4;
    const std::string help =
        multiverse ? TranslateText("Beam up your flimbs as quickly as you can. The bars below indicate the current\n"
                                   "and maximum scores for each group.")
                   : TranslateText("Beam up as many flimbs as you can.  Stealing is allowed.  The bars below\n"
                                   "indicate the current, predicted, and maximum scores for each group.");
    Label* helpLabel = AddText(*this, help, 0, 0.8f, DesignX(kMargin), DesignY(20.0f));
    float helpWidth = 0.0f, helpHeight = 0.0f;
    // The heading goes below the help text, whose height is measured because a translation may run
    // to a different number of lines.
    helpLabel->GetSize(&helpWidth, &helpHeight);
    AddText(*this, TranslateText(multiverse ? "Multiverse Match" : "Corral the Flimb"), 5, 1.0f, DesignX(kMargin),
            DesignY(20.0f) + helpHeight + 5.0f);

    const MatchWorld& world = CurrentMatchWorld();
    const int local = world.LocalGroup();
    card_ = new ScoreCard(local);
    card_->SetPosition(DesignX(kMargin), DesignY(kRowsTop));
    AddChild(card_);
    int row = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        // Groups without players get no row. The row counter is separate from g, so the rows close
        // up, while meters_ and groupLabels_ stay indexed by group and keep empty slots for the
        // groups left out.
        if (!MatchFigures::HasPlayers(world, g))
            continue;
        const float y = DesignY(kRowsTop + float(row) * kRowGap);
        auto* meter = new ScoreMeter(g, mode.modeIndex);
        meter->SetPosition(DesignX(kMargin + kCardWidth + kMeterInset), y);
        meter->SetSize(DesignX(kMeterWidth), DesignY(kMeterHeight));
        AddChild(meter);
        meters_[size_t(g)] = meter;
        auto* label = new SimpleLabel(0, 0xFFFFFFFF, kLabelLeft, std::string());
        label->SetScale(0.75f);
        label->SetPosition(DesignX(kMargin + kCardWidth + kMeterInset + kMeterWidth + 12.0f), y);
        // The label takes what is left of the panel. It starts at 24 + 150 + 22 + 300 + 12 = 508
        // and its width is the panel's minus 532, which leaves the same margin of 24 on the right.
        label->SetSize(DesignX(kScorePanelDesignWidth - (kMargin * 2 + kCardWidth + kMeterInset + kMeterWidth + 12.0f)),
                       DesignY(kMeterHeight + 4.0f));
        AddChild(label);
        groupLabels_[size_t(g)] = label;
        ++row;
    }
    RefreshScores();
}

void SavedMeterScoreWindow::SetTitle(const std::string& title)
{
    title_ = title;
}

std::string SavedMeterScoreWindow::PlayerListOf(int group)
{
    std::vector<MatchPlayer> players = CurrentMatchWorld().Players();
    // Sorting works on a local copy of the list, so the world's own order of players is untouched.
    std::stable_sort(players.begin(), players.end(),
                     [](const MatchPlayer& a, const MatchPlayer& b) { return a.number < b.number; });
    std::string list;
    for (const MatchPlayer& player : players) {
        // Spectators and numbers outside 0 to 15 are left out. Two players of a group come out as
        // "Ann(0), Bob(3)"; a group without any gives an empty string.
        if (player.group != group || player.spectator || player.number < 0 || player.number > 15)
            continue;
        if (!list.empty())
            list += ", ";
        list += player.name + "(" + std::to_string(player.number) + ")";
    }
    return list;
}

std::string SavedMeterScoreWindow::GroupLabelText(int group) const
{
    // The mask keeps the index within the eight slots, so 8 reads slot 0 and -1 reads slot 7. A
    // group without a row gives an empty string.
    SimpleLabel* label = groupLabels_[size_t(group & 7)];
    return label ? label->GetText() : std::string();
}

void SavedMeterScoreWindow::RebuildLabels()
{
    for (int g = 0; g < kGroupCount; ++g)
        if (groupLabels_[size_t(g)])
            groupLabels_[size_t(g)]->SetText(PlayerListOf(g));
}

void SavedMeterScoreWindow::RefreshScores()
{
    RebuildLabels();
    for (ScoreMeter* meter : meters_)
        if (meter)
            meter->Refresh();
}

void SavedMeterScoreWindow::Update()
{
    FlimbsWindow5::Update();
    if (!timerEnabled_)
        return;
    elapsed_ += GuiFrameElapsed();
    // Only the names are renewed here; the meters refresh in their own Update. After a long frame
    // the loop runs once per missed period, and catchUp_ is true while another full period is
    // still due: 2.5 periods leave 1.5 with catchUp_ true, then 0.5 with it false.
    while (elapsed_ >= kRefreshPeriod) {
        elapsed_ -= kRefreshPeriod;
        catchUp_ = elapsed_ >= kRefreshPeriod;
        RebuildLabels();
    }
}

// ---- CaptureTheFlimbScore ----------------------------------------------------------------

CaptureTheFlimbScore::CaptureTheFlimbScore()
{
    containerFlags |= 1 | 4;
    SizeAsScorePanel(*this);
    AddText(*this, TranslateText("Capture the Flimb"), 5, 1.0f, DesignX(kMargin), DesignY(20.0f));
    AddText(*this, TranslateText("Lead the target flimb into your exit!"), 0, 0.8f, DesignX(kMargin), DesignY(70.0f));
}

void CaptureTheFlimbScore::Update()
{
    FlimbsWindow5::Update();
    animationTimer_ += GuiFrameElapsed();
    // The search for the nearest exit runs only when an animation step is due, not at each update.
    if (animationTimer_ < ScoreMeter::kAnimationPeriod)
        return;
    // The division counts the whole periods that have passed and the remainder stays in the timer,
    // which does in one go what the meter's loop does step by step.
    animationFrame_ += int(animationTimer_ / ScoreMeter::kAnimationPeriod);
    animationTimer_ %= ScoreMeter::kAnimationPeriod;
    const MatchWorld& world = CurrentMatchWorld();
    const std::vector<FlimbInfo> targets = world.SpecialFlimbs(kAllGroups);
    // With no target flimb in play, the group found last stays on show.
    if (targets.empty())
        return;
    const FlimbInfo& target = targets.front();
    double best = 9999999.0;
    for (const ExitInfo& exit : world.Exits()) {
        const double dx = double(exit.x) - target.x, dy = double(exit.y) - target.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        // The strict comparison lets the first of two equally distant exits win, so the figure
        // does not switch between them while the order of the exits stays the same.
        if (distance < best) {
            best = distance;
            shownGroup_ = exit.group;
        }
    }
}

void CaptureTheFlimbScore::Draw()
{
    // The window is painted first so that the figure stands on top of it. A negative shownGroup_
    // means no exit has been chosen yet, and nothing is added.
    FlimbsWindow5::Draw();
    if (!visible || !highlight || shownGroup_ < 0)
        return;
    // The standing flimb of the group whose exit is nearest to the target flimb.
    DrawStander(shownGroup_, animationFrame_, (rect.left + rect.right) / 2.0f, rect.top + Pixels(290.0f),
                Pixels(30.0f), alpha);
}

// ---- QuantumLoopScore --------------------------------------------------------------------

QuantumLoopScore::QuantumLoopScore()
{
    containerFlags |= 1 | 4;
    SizeAsScorePanel(*this);
    // This panel holds fixed instructions and no figures, so the text is set once here.
    AddText(*this,
            TranslateText("Control each group one at a time.  Your morph actions will be recorded and played\n"
                          "back when you choose a different group."),
            0, 0.8f, DesignX(kMargin), DesignY(20.0f));
}
