// Fills the simulation's campaign hooks from the FlimbMaster list and the completion records.
#include "game/FlimbMasterLevelList.h"
#include "game/LevelCompletion.h"
#include "world/CampaignHooks.h"

namespace {

// bossName is written only when a boss is found; on false the caller's string keeps its value.
bool HookFindBossOfFinalLevel(const std::string& levelPath, std::string& bossName)
{
    const FlimbMasterEntry* boss = FlimbMasterLevelList::Global().FindBossOfFinalLevel(levelPath);
    if (!boss)
        return false;
    bossName = boss->bossName;
    return true;
}

bool HookIsFlimbMasterLevel(const std::string& levelFileName)
{
    return FlimbMasterLevelList::Global().FindByLevelFileName(levelFileName) != nullptr;
}

int HookBossPosition(const std::string& levelFile)
{
    return FlimbMasterLevelList::Global().BossPosition(levelFile);
}

// Each pair holds the boss's name first and its image second, in the order NewlyUnlocked lists
// them.
std::vector<std::pair<std::string, std::string>> HookNewlyUnlocked(int32_t pointsGained, int32_t fragmentsGained)
{
    std::vector<std::pair<std::string, std::string>> bosses;
    for (const FlimbMasterEntry* boss : FlimbMasterLevelList::Global().NewlyUnlocked(pointsGained, fragmentsGained))
        bosses.emplace_back(boss->bossName, boss->image);
    return bosses;
}

// Maps one enum to the other by name, so their numeric values need not agree. RecordedOnly and a
// value without a case share the final return.
CampaignCompletion HookCompleteLevel(const std::string& levelPath, const std::string& title, int modeIndex)
{
    switch (LevelCompletion::CompleteLevel(levelPath, title, modeIndex)) {
    case LevelCompletion::Outcome::AlreadyComplete: return CampaignCompletion::AlreadyComplete;
    case LevelCompletion::Outcome::PuzzleUnlocked: return CampaignCompletion::PuzzleUnlocked;
    case LevelCompletion::Outcome::RecordedOnly: break;
    }
    return CampaignCompletion::RecordedOnly;
}

// Initialising this constant runs the lambda during static initialisation, which fills the hooks
// without a call from elsewhere; the bool only gives it something to initialise. TheCampaignHooks
// must therefore be usable that early, and this object file must be linked into the program.
[[maybe_unused]] const bool kCampaignHooksFilled = [] {
    CampaignHooks& hooks = TheCampaignHooks();
    hooks.findBossOfFinalLevel = HookFindBossOfFinalLevel;
    hooks.isFlimbMasterLevel = HookIsFlimbMasterLevel;
    hooks.bossPosition = HookBossPosition;
    hooks.newlyUnlocked = HookNewlyUnlocked;
    hooks.completeLevel = HookCompleteLevel;
    return true;
}();

} // namespace
