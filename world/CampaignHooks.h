#pragma once
// What the simulation asks of the campaign's records, which stand above it: the FlimbMaster
// list and the completion records. The game fills the table when its library loads; an empty
// entry answers as a game without a campaign would.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class CampaignCompletion {
    AlreadyComplete, // recorded before: nothing done
    PuzzleUnlocked,  // recorded now, and its puzzle copied out for the level editor
    RecordedOnly,    // recorded now; its puzzle could not be copied out
};

struct CampaignHooks {
    // The boss name of the FlimbMaster whose final level this is; false when none.
    bool (*findBossOfFinalLevel)(const std::string& levelPath, std::string& bossName) = nullptr;
    // Whether a FlimbMaster's map has this level file name (without spaces).
    bool (*isFlimbMasterLevel)(const std::string& levelFileName) = nullptr;
    // The position of the boss level that lists a level file, -1 when none.
    int (*bossPosition)(const std::string& levelFile) = nullptr;
    // The boss name and image of each FlimbMaster the gains open.
    std::vector<std::pair<std::string, std::string>> (*newlyUnlocked)(int32_t pointsGained,
                                                                      int32_t fragmentsGained) = nullptr;
    // Records a passed level as complete (its puzzle copied out the first time).
    CampaignCompletion (*completeLevel)(const std::string& levelPath, const std::string& title,
                                        int modeIndex) = nullptr;
};

CampaignHooks& TheCampaignHooks();
