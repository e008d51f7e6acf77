#pragma once
// One group's box of end-of-match statistics: per statistic a cell ("STAT_<n>") on the
// group's box picture with its icon, value and optionally its name; the ranking cell
// ("RANK" with the "THROBBER") while the ranking is fetched; ribbons ("STAT_ICON_<n>") for
// the stats compared with the personal best; the players' names; and a bar of the group's
// history that reveals itself over about four seconds.
#include "gui/PrimContainer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GroupStats;
struct GroupSamples;
class AnimSurface;
class GameStat;
class ToolTip;

// The record comparison of a result's stats against the personal best, in list order.
struct RecordComparison {
    bool beaten = false;
    int equalOrBetter = 0; // stats counted while the comparison was open
    int compared = 0;      // stats that get a ribbon
    int beatenAt = -1;     // the stat that beat the record (its ribbon and later ones pulse)
    bool allEqual = false;
};
RecordComparison CompareWithRecord(const std::vector<const GameStat*>& current, const std::vector<const GameStat*>& best);
// The record message for a comparison (empty when the level records no earlier result).
std::string RecordMessage(const RecordComparison& comparison, bool hasEarlierResult);

// A part of the history bar: where it starts (ticks), its length and the group whose colour
// paints it.
struct HistorySegment {
    uint32_t start = 0;
    uint32_t length = 0;
    uint8_t colourGroup = 0;
};
// The bar's scale: the longest history of the groups in use, at least 10.
uint32_t HistoryScale(const std::array<GroupSamples, 8>& samples, const std::array<uint8_t, 8>& inUse);
// Ticks revealed per step: 1 up to a scale of 100, else scale / 100 + 1.
uint32_t HistoryRevealUnit(uint32_t scale);
// The segments up to the revealed length; every start, run and index is bounded by the sizes
// of the samples (a broken history draws less, never reads outside).
std::vector<HistorySegment> HistorySegments(const GroupSamples& samples, uint32_t revealed);

class EOMGroupStat : public PrimContainer {
public:
    static constexpr uint32_t kRevealStepMs = 40;

    EOMGroupStat(const GroupStats& result, bool showNames, uint32_t nameColour, bool compareRecord, bool recordHints,
                 bool showGroupPicture, bool showHistory);
    ~EOMGroupStat() override;

    // The children, then the history bar.
    void Draw() override;
    // Advances the reveal by the elapsed milliseconds (Draw does it with the game's time).
    void AdvanceReveal(uint32_t elapsedMs);

    int Group() const { return group_; }
    const std::string& Message() const { return message_; }
    uint32_t RevealedSteps() const { return revealedSteps_; }
    bool HasHistory() const { return historyImage_ != nullptr; }
    // The segments drawn now.
    std::vector<HistorySegment> ShownSegments() const;
    // The bar's scale over the controller's groups.
    static uint32_t CurrentScale();
    // The hint of a cell or label of the box (empty when it has none).
    std::string TipOf(const Primitive* item) const;
    void SetTipOf(const Primitive* item, const std::string& tip);

private:
    int group_;
    ToolTip* tips_ = nullptr;
    AnimSurface* historyImage_ = nullptr;
    std::string message_;
    bool revealing_ = true;
    uint32_t revealClock_ = 0;
    uint32_t revealedSteps_ = 0;
};
