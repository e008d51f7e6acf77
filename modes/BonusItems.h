#pragma once
// What a finished single-player level unlocks among the bonus items.
#include "modes/MatchEffects.h"
#include "world/BonusItemList.h"

#include <cstdint>
#include <string>
#include <vector>

// What a finished single-player level added to the profile's totals.
struct BonusGains {
    int32_t points = 0;
    int32_t qdots = 0;
    int32_t medallions = 0;
};
// Unlocks in the profile what the gains and a passed level earn (one item per statistic
// and one for the level) and gives the pop-ups that announce them. Call it before the
// gains are added to the profile's totals.
std::vector<EndOfLevelPopup> UnlockEarnedBonusItems(const std::string& levelPath, bool passed, const BonusGains& gains);
