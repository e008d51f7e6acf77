#include "frontend/campaign/CampaignEntryPoints.h"

#include "app/Log.h"
#include "frontend/campaign/RecapStats.h"
#include "frontend/campaign/UserFlimbMasters.h"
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
    WriteLog("ConfirmDeleteUserFlimbMaster(%s)\n", BossName(level));
    ConfirmUserFlimbMasterDeletion(level);
}

Primitive* CreateRecapStats() { return new RecapStats; }
