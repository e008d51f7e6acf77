/*
 * Turns the gains of a finished level into unlocked bonus items. Each lookup fills one shared
 * item, which is then added to the profile; only a successful addition is logged and gets a
 * pop-up.
 */
#include "modes/BonusItems.h"

#include "app/Log.h"
#include "app/PlayerProfile.h"

#include <utility>

std::vector<EndOfLevelPopup> UnlockEarnedBonusItems(const std::string& levelPath, bool passed, const BonusGains& gains)
{
    std::vector<EndOfLevelPopup> popups;
    PlayerProfile& profile = CurrentProfile();
    // A refused addition ends here, so the item is not announced.
    const auto unlock = [&](const BonusItemInfo& item) {
        if (!profile.AddBonusItem(UnlockedBonusItem{BonusItemInfo::TypeName(item.type), item.id}))
            return;
        WriteLog("Bonus item [%s] unlocked\n", item.id.c_str());
        popups.push_back({EndOfLevelPopup::Kind::BonusItemUnlocked, item.description, item.filePath,
                          BonusItemInfo::TypeName(item.type), item.awardMessage});
    };
    BonusItemInfo item;
    const std::pair<BonusStat, int32_t> counted[] = {
        {BonusStat::kPoints, gains.points}, {BonusStat::kQdots, gains.qdots}, {BonusStat::kMedallions, gains.medallions}};
    for (const auto& [stat, gain] : counted)
        if (gain > 0 && BonusItemList::FindNewlyEarned(gain, levelPath, stat, item))
            unlock(item);
    // Checked after the statistics, so its pop-up comes last.
    if (passed && BonusItemList::FindForBeatenLevel(levelPath, item))
        unlock(item);
    return popups;
}
