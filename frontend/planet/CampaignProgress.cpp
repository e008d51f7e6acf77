/*
 * Answers what is open on the campaign map by reading the current profile afresh on each call, so
 * a kept answer must be asked for again after progress changes.
 */
#include "frontend/planet/CampaignProgress.h"

#include "app/ConsoleParam.h"
#include "app/PlayerProfile.h"
#include "game/FlimbMasterLevelList.h"

#include <algorithm>

bool FlimbMasterOpenByTotals(const FlimbMasterEntry& level)
{
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    return totals.pointsTotal >= level.minPoints && totals.medallionTotal >= level.minFragments;
}

bool FlimbMasterOpenForPlayer(const FlimbMasterEntry& level)
{
    const ConsoleParam* god = ConsoleParam::Find("god");
    return FlimbMasterOpenByTotals(level) || (god && god->GetInt() == 1);
}

bool FlimbMasterIntroSeen(const FlimbMasterEntry& level)
{
    FlimbMasterProgress progress;
    // A failed lookup counts as not seen, and the flag is then not read.
    return CurrentProfile().GetFlimbMasterProgress(level.bossName, progress) && progress.introViewed;
}

bool FlimbMasterOutroSeen(const FlimbMasterEntry& level)
{
    FlimbMasterProgress progress;
    return CurrentProfile().GetFlimbMasterProgress(level.bossName, progress) && progress.outtroViewed;
}

int MedallionPercentOf(int medallionTotal)
{
    // Seven medallions give 70; twelve give 120, which the clamp cuts to 100.
    return std::clamp(int(double(medallionTotal) / 10.0 * 100.0), 0, 100);
}
