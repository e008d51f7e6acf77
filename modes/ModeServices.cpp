#include "modes/ModeServices.h"

#include "game/FlimbMasterLevelList.h"
#include "modes/BonusItems.h"
#include "modes/MatchEnd.h"

bool allGroupsActive = false;

void LoadBonusItems()
{
    // An item that beating a level unlocks sorts after the boss that lists the level.
    BonusItemList::SetBossLevelLookup(
        [](const std::string& levelFile) { return FlimbMasterLevelList::Global().BossPosition(levelFile); });
    BonusItemList::Load();
    // A first pass's points and fragment announce the FlimbMasters they open.
    InstallFlimbMasterUnlockHook();
}
