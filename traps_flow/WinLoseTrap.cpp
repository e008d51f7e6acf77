/*
 * Reports a win or a loss to the game mode once. Update looks for flimbs in the trap's bounds and
 * hands the first to Activate, which can also be called without a flimb; Activate settles the
 * group, reports the outcome and records it in result.
 */
#include "traps_flow/WinLoseTrap.h"

#include "app/Log.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/SimulationState.h"
#include "world/ModePort.h"
#include "traps/EditorOnlyDraw.h"
#include "traps/TrapFactory.h"
#include "world/Flimb.h"
#include "world/StateHash.h"

namespace {

constexpr int32_t kWinLoseKind = WinLoseTrap::kKind;
const TrapKindRegistration kWinLoseTrapRegistration(kWinLoseKind, [] { return std::unique_ptr<Trap>(new WinLoseTrap); });

} // namespace

WinLoseTrap::WinLoseTrap() : Trap(kWinLoseKind)
{
    LoadGraphics();
}

void WinLoseTrap::Update()
{
    const gfx::RECT bounds = GetBounds();
    std::optional<FlimbList> found = Trap::TestContact(nullptr, 1, false, 0, 0, &bounds);
    // The list can be absent or empty; both are ruled out before its front is read.
    if (found && !found->empty())
        Activate(found->front());
}

void WinLoseTrap::Activate(Flimb* by)
{
    // Update goes on handing over flimbs after the outcome, so this test is what keeps it from
    // being reported twice.
    if (result != kNotYet)
        return;
    const bool match = MatchFlagSet();
    if (group == 255) {
        // The local player's team is a fallback for an activation without a flimb, and only
        // outside a match; a flimb's own group overrides it. With neither, 255 itself is passed
        // on.
        if (!match && Simulation().localPlayer)
            group = Simulation().localPlayer->team;
        if (by)
            group = by->group;
    }
    if (triggerWin) {
        ModeSetResult(match ? 1 : 6, group);
        result = kWon;
    } else {
        ModeSetResult(match ? 2 : 5, group);
        result = kLost;
    }
}

void WinLoseTrap::Draw()
{
    DrawInEditorOnly(*this);
}

void WinLoseTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    XmlAddChildInt(node, "trigger_win", triggerWin ? 1 : 0);
    XmlAddChildInt(node, "group", group);
}

void WinLoseTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    triggerWin = XmlGetTagBool(node, "trigger_win", defaults);
    group = XmlGetTagInt(node, "group", defaults, 255);
    // A stored 9 or -1 becomes 0; 255 passes as the mark for a group still to be settled.
    if (group != 255 && (group < 0 || group > 7)) {
        WriteLog("%s trap: group %d is not a group (0..7 or 255), taken as 0\n", "Win-lose", group);
        group = 0;
    }
}

void WinLoseTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const WinLoseTrap&>(source);
    triggerWin = other.triggerWin;
    group = other.group;
    result = other.result;
}

void WinLoseTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(triggerWin);
    hasher.Add(group);
    hasher.Add(result);
}
