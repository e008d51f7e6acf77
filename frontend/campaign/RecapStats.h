#pragma once
// The campaign's statistics recap: the player's totals, a table of the visible
// FlimbMasters with their beaten, complete and all-qdots marks, and the bonus items with
// what unlocks them. Everything is read fresh from the profile, the FlimbMaster list and
// the bonus item list when the window is built.
#include "gui/FlimbsWindow3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BonusItemInfo;
struct FlimbMasterEntry;
struct SingleplayerTotals;

// Play time as hours ":" two-digit minutes ("0:59", "1:00").
std::string FormatRecapPlayTime(int32_t seconds);
// "%.1f%%" of 100 x (0.75 x points/10 / levels + 0.25 x qdots / levels); "0.0%" without levels.
std::string FormatRecapCompletion(int32_t pointsTotal, int32_t qdotsTotal, int32_t levelCount);
// The records listed: in list order, hidden ones only once the totals open them; at most ten.
std::vector<const FlimbMasterEntry*> RecapFlimbMasters(const std::vector<const FlimbMasterEntry*>& records,
                                                       const SingleplayerTotals& totals);
// A row's bottom divider shows unless the row belongs to the last pair.
inline bool RecapRowShowsDivider(int index, int count) { return index + 2 < count; }
// Over the record's Level traps: how many there are, how many the player passed and how
// many have all their qdots.
void CountFlimbMasterLevels(const FlimbMasterEntry& record, int32_t& passed, int32_t& allQdots, int32_t& total);

class FmStatRow : public PrimContainer {
public:
    FmStatRow(const FlimbMasterEntry& record, float width, bool showsDivider);

    bool beaten = false;
    int32_t passed = 0, allQdots = 0, total = 0;
    std::string portrait;
};

class BonusItemRow : public PrimContainer {
public:
    BonusItemRow(const BonusItemInfo& item, float width);

    std::string itemText, typeText, requirementText, requirementIcon;
};

class BonusItemGrid : public PrimContainer {
public:
    explicit BonusItemGrid(float width, float height);
    std::unique_ptr<Primitive> CreateScrollBar() override;

    std::vector<BonusItemRow*> rows;
};

PrimContainer* BuildRecapTableHeader(float width);
PrimContainer* BuildBonusTableHeader(float width);

class RecapStats : public FlimbsWindow3 {
public:
    static constexpr const char* kWindowName = "RecapStats";
    static constexpr int kMaxRows = 10;

    RecapStats();

    // The summary's values as shown: play time, completion, fragments, puzzles, qdots.
    std::vector<std::string> summary;
    std::vector<FmStatRow*> rows;
    BonusItemGrid* bonusGrid = nullptr;
};
