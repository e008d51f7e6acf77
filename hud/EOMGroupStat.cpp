/*
 * Builds one group's end-of-match statistics box and, frame by frame, uncovers a coloured history
 * bar along its bottom edge. The constructor does nearly all the work: it gathers the result's
 * rows, compares them by position with the profile's best stats, and from that comparison decides
 * ribbons, hints and the record message. Draw then advances a clock that turns elapsed
 * milliseconds into revealed steps, and ShownSegments cuts the controller's live samples to that
 * length. The comparison and history functions take their data as arguments and touch no widget,
 * so they can be called without a box.
 */
#include "hud/EOMGroupStat.h"

#include "app/LanguageTexts.h"
#include "app/PlayerProfile.h"
#include "game/GameController.h"
#include "gui/GuiClock.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/ToolTip.h"
#include "hud/EndOfMatchExpressions.h"
#include "hud/HudGame.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "media/Surface.h"
#include "modes/GameMode.h"
#include "modes/GameStat.h"
#include "modes/ModeServices.h"
#include "world/Groups.h"

#include <algorithm>

namespace {

constexpr float kCellWidth = 92.0f;
constexpr float kCellHeight = 64.0f;
// Also the least width of the box, so one without cells still has room for the picture and the
// player names.
constexpr float kPictureWidth = 70.0f;
constexpr float kBarHeight = 6.0f;
constexpr int kLocalMatchType = 1;

// A tie counts as good. Where lower is better and the record is 50, both 48 and 50 pass and 52
// does not. The two stats must be of the same kind, which the caller checks first.
bool AtLeastAsGood(const GameStat& current, const GameStat& best)
{
    return IsLowerBetter(current.kind) ? current.value <= best.value : current.value >= best.value;
}

} // namespace

// Walks both lists in step and stops at the first stat that is worse, missing or of another kind,
// unless an earlier one has already beaten the record. With higher values better, current 5, 7, 3
// against best 5, 6, 4 gives a tie, a win at index 1, and a worse third stat that still counts:
// compared is 3 and beatenAt is 1. Were the first stat worse, nothing would be compared at all.
RecordComparison CompareWithRecord(const std::vector<const GameStat*>& current, const std::vector<const GameStat*>& best)
{
    RecordComparison result;
    bool allEqual = !current.empty();
    for (size_t i = 0; i < current.size(); ++i) {
        const GameStat* stat = current[i];
        const GameStat* record = i < best.size() ? best[i] : nullptr;
        const bool sameKind = stat && record && stat->kind == record->kind;
        const bool good = sameKind && AtLeastAsGood(*stat, *record);
        // Any stat that leads to the break below has already made this false, so stopping early
        // cannot leave a false "all equal".
        allEqual = allEqual && sameKind && stat->value == record->value;
        if (good) {
            if (stat->value != record->value && !result.beaten) {
                result.beaten = true;
                result.beatenAt = int(i);
            }
            ++result.equalOrBetter;
        } else if (result.beaten) {
            // Once one stat has beaten the record, the later ones are counted whatever their value
            // or kind, so the ribbons run on without a gap.
            ++result.equalOrBetter;
        } else {
            break;
        }
        ++result.compared;
    }
    result.allEqual = allEqual;
    return result;
}

// The order of the tests matters: a beaten record wins over ties before it, and a full tie must be
// tested before the partial one, since it also has equalOrBetter above 0. The last message is
// reached when the very first stat fell short.
std::string RecordMessage(const RecordComparison& comparison, bool hasEarlierResult)
{
    if (!hasEarlierResult)
        return {};
    if (comparison.beaten)
        return TranslateText("Congratulations! You have set a new personal record!");
    if (comparison.allEqual)
        return TranslateText("You have equaled your personal best!");
    if (comparison.equalOrBetter > 0)
        return TranslateText("You have tied some of your best stats.");
    return TranslateText("Not bad, but you have done better..");
}

uint32_t HistoryScale(const std::array<GroupSamples, 8>& samples, const std::array<uint8_t, 8>& inUse)
{
    // The floor of 10 keeps the division in Draw away from zero and a short history short: 4 ticks
    // fill 40 percent of the bar. Counts are capped at the sample array's size.
    uint32_t scale = 10;
    for (size_t g = 0; g < samples.size(); ++g)
        if (inUse[g])
            scale = std::max(scale, std::min<uint32_t>(samples[g].count, uint32_t(samples[g].values.size())));
    return scale;
}

uint32_t HistoryRevealUnit(uint32_t scale)
{
    // Keeps long histories from taking longer to uncover. A scale of 100 takes 100 steps of 40 ms,
    // or 4 seconds; a scale of 250 reveals 3 ticks a step and is done after 84 steps, about 3.4
    // seconds.
    return scale <= 100 ? 1 : scale / 100 + 1;
}

// Each run lasts until the next one starts, and the last until the recorded ticks end. With starts
// 0, 30, 50, a count of 80 and 40 ticks revealed, the result is 0 to 30 and 30 to 40; the third
// run starts past the revealed part and ends the loop.
std::vector<HistorySegment> HistorySegments(const GroupSamples& samples, uint32_t revealed)
{
    std::vector<HistorySegment> segments;
    const uint32_t ticks = std::min<uint32_t>(samples.count, uint32_t(samples.values.size()));
    const auto& starts = samples.runStarts;
    uint32_t previousEnd = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        const uint32_t start = starts[k];
        // Starts must not go backwards. The first that does ends the list, and start below ticks
        // also keeps the read of values[start] inside the array.
        if (start >= ticks || start >= revealed || start < previousEnd)
            break;
        uint32_t end = k + 1 < starts.size() ? std::min(starts[k + 1], ticks) : ticks;
        end = std::min(end, revealed);
        if (end <= start)
            break;
        segments.push_back(HistorySegment{start, end - start, samples.values[start]});
        previousEnd = end;
    }
    return segments;
}

EOMGroupStat::EOMGroupStat(const GroupStats& result, bool showNames, uint32_t nameColour, bool compareRecord,
                           bool recordHints, bool showGroupPicture, bool showHistory)
    : group_(result.group)
{
    SetName(("EOMGroupStat_" + std::to_string(result.group)).c_str());
    const HudGame& game = CurrentHudGame();
    const std::string colourName = GroupColourName(group_);
    auto* tips = new ToolTip;
    tips_ = tips;
    float x = 0.0f;
    if (showGroupPicture) {
        auto* picture = new ScreenImage("Graphics\\Menu\\Eom\\antlers_" + colourName + ".png");
        picture->SetName("GROUP_PICTURE");
        picture->SetPosition(0.0f, 0.0f);
        picture->SetSize(kPictureWidth, kCellHeight);
        AddChild(picture);
        x = kPictureWidth + 6.0f;
    }
    const uint32_t valueColour = group_ == 4 ? 0xFF000000 : 0xFFFFFFFF;

    // Empty rows are left out, so an index here is a position among the rows present. The same
    // index picks the record, the ribbon and the hint below.
    std::vector<const GameStat*> stats;
    for (const auto& row : result.rows)
        if (row)
            stats.push_back(row.get());
    const int outcome = Controller().matchResult;
    GameStat ranking(kStatWorldRank, -1);
    if (!showGroupPicture && (outcome == 1 || outcome == 6))
        stats.push_back(&ranking);

    // The personal best of the level, in the result's order.
    std::vector<std::unique_ptr<GameStat>> bestOwned;
    // Plain pointers into bestOwned. They stay valid while that vector grows, because the stats
    // themselves are on the heap.
    std::vector<const GameStat*> best;
    bool hasEarlier = false;
    if (compareRecord || recordHints) {
        const std::string level = game.LevelName(true);
        if (auto node = CurrentProfile().GetLevelStatsNode(level, false))
            hasEarlier = node->nAttempts > 0 || node->nPasses > 0;
        for (const BestStat& entry : CurrentProfile().ReadBestStats(level)) {
            const int kind = StatKindFromName(entry.type);
            bestOwned.push_back(kind == kStatTime ? std::make_unique<TimeGameStat>(entry.value)
                                                  : std::make_unique<GameStat>(kind, entry.value));
            best.push_back(bestOwned.back().get());
        }
    }
    // Stays at its defaults when no comparison is asked for or no best stats exist: compared is 0,
    // so no cell gets a ribbon.
    RecordComparison comparison;
    if (compareRecord && !best.empty())
        comparison = CompareWithRecord(stats, best);

    for (size_t i = 0; i < stats.size(); ++i) {
        const GameStat& stat = *stats[i];
        auto* cell = new PrimContainer;
        cell->SetName(("STAT_" + std::to_string(stat.kind)).c_str());
        cell->SetPosition(x, 0.0f);
        cell->SetSize(kCellWidth, kCellHeight);
        auto* box = new ScreenImage("Graphics\\Menu\\Eom\\box_" + colourName + ".png");
        box->SetSize(kCellWidth, kCellHeight);
        cell->AddChild(box);
        if (showNames) {
            auto* name = new SimpleLabel(0, nameColour, kLabelCentre, stat.GetName());
            name->SetPosition(0.0f, 2.0f);
            name->SetSize(kCellWidth, 16.0f);
            cell->AddChild(name);
        }
        if (const StatKindInfo* info = FindStatKind(stat.kind)) {
            auto* icon = new ScreenImage(std::string(kStatIconFolder) + "\\" + info->icon);
            icon->SetName("ICON");
            icon->SetPosition(4.0f, 20.0f);
            icon->SetSize(28.0f, 28.0f);
            cell->AddChild(icon);
        }
        const bool rankingCell = stat.kind == kStatWorldRank && &stat == &ranking;
        // Without a statistics site no rank ever comes: the cell says so instead of waiting.
        const bool rankUnavailable = rankingCell && game.StatisticsSite().empty();
        auto* value = new SimpleLabel(0, valueColour, kLabelCentre,
                                      rankUnavailable ? TranslateText("n/a") : rankingCell ? std::string() : stat.GetValueText());
        value->SetPosition(30.0f, 24.0f);
        value->SetSize(kCellWidth - 32.0f, 22.0f);
        cell->AddChild(value);
        if (rankUnavailable)
            tips->SetTip(cell, TranslateText("The world rank is not available: no statistics site"));
        else if (rankingCell && group_ == game.LocalGroup()) {
            // Only the local group's cell gets the names and the throbber of a rank being fetched;
            // in another group's box the value stays blank.
            value->SetName("RANK");
            auto* throbber = new AnimScreenImage("Graphics\\Common\\throbber.png", 24, 24, 60);
            throbber->SetName("THROBBER");
            throbber->SetPosition(kCellWidth - 34.0f, 24.0f);
            throbber->SetSize(24.0f, 24.0f);
            cell->AddChild(throbber);
        }
        if (stat.kind == kStatQdots && stat.value == stat.extra)
            tips->SetTip(cell, TranslateText("You obtained all the QDOTS!"));
        if (recordHints) {
            // A cell inside the comparison, or without a best stat at its position, shows its own
            // value as the record. With recordHints but no compareRecord, compared is 0 and the
            // hints come from the best list as far as it reaches.
            const GameStat* record = int(i) < comparison.compared || i >= best.size() ? &stat : best[i];
            std::string hint = TranslateText("Personal Record") + ": " + record->GetValueText();
            if (stat.kind == kStatTime) {
                hint = TranslateText("Current Time: ") + stat.GetValueText() + "\n" + hint;
                GameMode* mode = CurrentGameMode();
                if (const int penalty = mode ? mode->FreezePenaltySeconds() : 0; penalty > 0)
                    hint += "\n" + TranslateText("Freeze Penalty: ") + std::to_string(penalty) + " seconds";
            }
            tips->SetTip(cell, hint);
        }
        AddChild(cell);
        // The first `compared` cells get ribbons. With compared 3 and beatenAt 1, the first ribbon
        // has tag 0 and the next two have tag 1.
        if (int(i) < comparison.compared) {
            auto* ribbon = new ScreenImage("Graphics\\Menu\\Eom\\Rank\\ribbon.png");
            ribbon->SetName(("STAT_ICON_" + std::to_string(stat.kind)).c_str());
            ribbon->SetPosition(x + kCellWidth - 18.0f, 0.0f);
            ribbon->SetSize(16.0f, 24.0f);
            // The ribbons from the one that beat the record on pulse.
            ribbon->tag = comparison.beatenAt >= 0 && int(i) >= comparison.beatenAt ? 1 : 0;
            AddChild(ribbon);
        }
        x += kCellWidth + 4.0f;
    }
    if (compareRecord && !best.empty() && (outcome == 1 || outcome == 6))
        message_ = RecordMessage(comparison, hasEarlier);

    // Names stack downwards from here, 16 units each, and the box height follows: two names take y
    // from 66 to 98 and make the box 106 high, which leaves the bar its strip at the bottom.
    float y = kCellHeight + 2.0f;
    if (Controller().matchKind == kLocalMatchType)
        for (const auto& player : Controller().players) {
            if (!player || player->spectator || player->group != group_)
                continue;
            auto* name = new SimpleLabel(0, 0xFFFFFFFF, 0, player->name);
            name->SetName("PLAYER_NAME");
            name->SetPosition(0.0f, y);
            name->SetSize(std::max(x, kPictureWidth), 16.0f);
            tips->SetTip(name, player->name);
            AddChild(name);
            y += 16.0f;
        }
    // The image doubles as the switch for the history: while it is null, HasHistory is false,
    // ShownSegments is empty and Draw stops after the children.
    if (showHistory)
        historyImage_ = ImageCache::GetImage("Graphics\\Menu\\Eom\\bar_line.png");
    SetSize(std::max(x, kPictureWidth), y + kBarHeight + 2.0f);
    AddChild(tips);
}

std::string EOMGroupStat::TipOf(const Primitive* item) const
{
    return tips_ ? tips_->TipFor(item) : std::string();
}

void EOMGroupStat::SetTipOf(const Primitive* item, const std::string& tip)
{
    if (tips_)
        tips_->SetTip(item, tip);
}

EOMGroupStat::~EOMGroupStat()
{
    ImageCache::ReleaseImage(historyImage_);
}

// Taken over all groups in use, not just this one, so bars in different boxes share one scale and
// their lengths can be compared.
uint32_t EOMGroupStat::CurrentScale()
{
    std::array<uint8_t, 8> inUse{};
    for (size_t g = 0; g < inUse.size(); ++g)
        inUse[g] = Controller().groups[g].inUse;
    return HistoryScale(Controller().counters.samples, inUse);
}

void EOMGroupStat::AdvanceReveal(uint32_t elapsedMs)
{
    if (!revealing_)
        return;
    revealClock_ += elapsedMs;
    // Time short of a full step is kept for the next call: 100 ms gives two steps and leaves 20
    // ms, so the pace does not depend on the frame rate.
    while (revealClock_ >= kRevealStepMs) {
        revealClock_ -= kRevealStepMs;
        ++revealedSteps_;
    }
}

std::vector<HistorySegment> EOMGroupStat::ShownSegments() const
{
    if (!historyImage_ || group_ < 0 || group_ >= kControllerGroups)
        return {};
    const GroupSamples& samples = Controller().counters.samples[size_t(group_)];
    // The steps go on counting after the whole bar is shown; HistorySegments cuts the excess at
    // the recorded ticks.
    const uint32_t revealed = revealedSteps_ * HistoryRevealUnit(CurrentScale());
    return HistorySegments(samples, revealed);
}

void EOMGroupStat::Draw()
{
    PrimContainer::Draw();
    if (!historyImage_ || !historyImage_->bitmap || historyImage_->frameWidth <= 0 || historyImage_->frameHeight <= 0)
        return;
    AdvanceReveal(GuiFrameElapsed());
    const float scale = float(CurrentScale());
    const float width = rect.right - rect.left;
    BaseSurface* bitmap = historyImage_->bitmap;
    float x = rect.left;
    for (const HistorySegment& segment : ShownSegments()) {
        // Ticks become a share of the box width: 50 ticks at a scale of 150 in a box 300 wide give
        // a piece 100 wide, and the bitmap is stretched to fit it.
        const float length = width * float(segment.length) / scale;
        bitmap->scaleX = length / float(historyImage_->frameWidth);
        bitmap->scaleY = kBarHeight / float(historyImage_->frameHeight);
        // The modulo keeps an out-of-range group number inside the palette, and the mask drops the
        // colour's top byte, as alpha is set separately.
        bitmap->colour = kGroupColours[segment.colourGroup % kGroupColours.size()] & 0xFFFFFFu;
        bitmap->alpha = 255;
        historyImage_->Draw(x + float(historyImage_->hotspotX) * bitmap->scaleX,
                            rect.bottom - kBarHeight + float(historyImage_->hotspotY) * bitmap->scaleY);
        x += length;
    }
    // The bitmap belongs to a cached image, so the tint is taken off again before anyone else
    // draws with it.
    bitmap->colour = 0xFFFFFF;
}
