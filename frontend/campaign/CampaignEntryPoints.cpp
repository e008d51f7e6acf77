#include "frontend/campaign/CampaignEntryPoints.h"

#include "app/Log.h"
#include "game/FlimbMasterLevelList.h"

namespace {

const char* BossName(const FlimbMasterEntry* level) { return level ? level->bossName.c_str() : "(none)"; }

} // namespace

void SelectFlimbMaster(int index, const FlimbMasterEntry* level)
{
    WriteLog("SelectFlimbMaster(%d, %s): not available yet", index, BossName(level));
}

void ContinueToTraining() { WriteLog("ContinueToTraining: not available yet"); }

void ShowPlanetInterface() { WriteLog("ShowPlanetInterface: not available yet"); }

void ConfirmDeleteUserFlimbMaster(const FlimbMasterEntry* level)
{
    WriteLog("ConfirmDeleteUserFlimbMaster(%s): not available yet", BossName(level));
}

Primitive* CreateRecapStats()
{
    WriteLog("RecapStats: not available yet");
    return nullptr;
}
