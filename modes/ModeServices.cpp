#include "modes/ModeServices.h"

#include "modes/BonusItems.h"
#include "modes/MatchEnd.h"
#include "world/CampaignHooks.h"

bool allGroupsActive = false;

void LoadBonusItems()
{
    // An item that beating a level unlocks sorts after the boss that lists the level.
    BonusItemList::SetBossLevelLookup(
        [](const std::string& levelFile) {
            const CampaignHooks& hooks = TheCampaignHooks();
            return hooks.bossPosition ? hooks.bossPosition(levelFile) : -1;
        });
    BonusItemList::Load();
    // A first pass's points and fragment announce the FlimbMasters they open.
    InstallFlimbMasterUnlockHook();
}
