#pragma once
// What the end of a single-player level adds beyond the mode's result: the final boss
// level, the result music and the unlocks that a pass may bring.
#include "modes/BonusItems.h"
#include "modes/MatchEffects.h"

#include <functional>
#include <string>
#include <vector>

// The level the campaign ends with (its file title) and the achievement passing it gives.
constexpr const char* kFinalBossLevel = "Beatall";
constexpr const char* kFinalBossAchievement = "ACH_FINAL_BOSS";
// The speed-run achievement: "Beatall" passed with a total play time below this.
constexpr int32_t kSpeedrunSeconds = 5400;

// The result music of a global match result; empty for none.
std::string ResultMusic(int result);
// The outcome message of the single-player result pop-up.
std::string OutcomeMessage(int result);

// The FlimbMasters that a finished single-player level unlocks, as the pop-ups announcing
// them (the campaign installs it; the bonus items the level earns are announced after
// them, modes/BonusItems.h). It runs before the gains reach the profile's totals.
using UnlockHook = std::function<std::vector<EndOfLevelPopup>(const std::string& levelPath, bool passed,
                                                              const BonusGains& gains)>;
void SetUnlockHook(UnlockHook hook);
// Installs the hook that announces the FlimbMasters the gains open (game/FlimbMasterLevelList).
void InstallFlimbMasterUnlockHook();

// What a single-player pass earns in the campaign: the level's points on its first pass,
// and one medallion fragment on the first pass of a FlimbMaster's final level.
struct CampaignGain {
    int32_t points = 0;
    bool fragment = false;
    bool finalLevel = false; // the level is a FlimbMaster's final level
};
CampaignGain ComputeCampaignGain(const std::string& levelPath, bool passed, int32_t levelPoints, int32_t passesBefore,
                                 bool fragmentObtained);
