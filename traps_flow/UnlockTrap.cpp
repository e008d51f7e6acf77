/*
 * Answers one question for a level script and is then spent. Activate looks up the named map in
 * the current profile through MapLevelPassed, raises one of two events with the answer and clears
 * alive; Update does nothing, so the trap acts only when activated. The mode and names go through
 * save, load, copy and hash alike, so a new setting has to be added to all four.
 */
#include "traps_flow/UnlockTrap.h"

#include "app/PlayerProfile.h"
#include "app/XmlUtil.h"
#include "world/CampaignHooks.h"
#include "world/SimulationState.h"
#include "traps/EditorOnlyDraw.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/ScriptTargets.h"
#include "world/StateHash.h"

#include <algorithm>

namespace {

constexpr int32_t kUnlockKind = UnlockTrap::kKind;
const TrapKindRegistration kUnlockTrapRegistration(kUnlockKind, [] { return std::unique_ptr<Trap>(new UnlockTrap); });

} // namespace

UnlockTrap::UnlockTrap() : Trap(kUnlockKind)
{
    LoadGraphics();
}

bool UnlockTrap::MapLevelPassed(const std::string& mapFile)
{
    // The list keys its levels by file name without spaces.
    std::string key = mapFile;
    std::erase(key, ' ');
    const CampaignHooks& hooks = TheCampaignHooks();
    // With the hook unset, or for a name it does not accept, the level counts as not passed and
    // the profile is not asked.
    if (!hooks.isFlimbMasterLevel || !hooks.isFlimbMasterLevel(key))
        return false;
    const std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(key, false);
    return stats && stats->nPasses > 0;
}

void UnlockTrap::Activate(Flimb* by)
{
    // A disabled trap stays alive, so it can still answer once it is enabled.
    if (!enabled)
        return;
    if (umode == kFlimbMasterMap && !fm_map_file.empty()) {
        // A match must answer alike on every peer; the profiles differ, so none is asked.
        const bool passed = !MatchFlagSet() && MapLevelPassed(fm_map_file);
        FireEvent(passed ? 0 : 1, by, false);
    }
    // Reached in hidden-level mode and with an empty map name too: the trap then goes without
    // raising an event.
    alive = 0;
}

void UnlockTrap::Draw()
{
    DrawInEditorOnly(*this);
}

void UnlockTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "umode", umode);
    AppendTrapChild(node, "fm_map_file", fm_map_file);
    AppendTrapChild(node, "hidden_level", hidden_level);
}

void UnlockTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    umode = XmlGetTagInt(node, "umode", defaults, umode);
    fm_map_file = XmlGetTagText(node, "fm_map_file", defaults);
    hidden_level = XmlGetTagText(node, "hidden_level", defaults);
}

void UnlockTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const UnlockTrap&>(source);
    fm_map_file = other.fm_map_file;
    hidden_level = other.hidden_level;
    umode = other.umode;
}

void UnlockTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(umode);
    HashText(hasher, fm_map_file);
    HashText(hasher, hidden_level);
}
