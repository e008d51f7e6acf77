/*
 * Turns key presses and releases into orders for the selected flimb or into changes of world
 * switches. Most action keys run through ActionKey into SelectAction, which stamps the time and
 * hands the order to NoteFlimbSelected; the gulp, turn and jump keys send their own messages. The
 * side-request keys send nothing: they leave a request in the world state, which the next order
 * reads. The handlers keep no state of their own, so a release has to undo or finish what its
 * press left in World().
 */
#include "view/PlayKeys.h"

#include "app/ConsoleParam.h"
#include "app/GameClock.h"
#include "world/GameHooks.h"
#include "world/EditorOpen.h"
#include "world/ModePort.h"
#include "world/ActionChecks.h"
#include "world/AnimationSpec.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "view/LandscapeKeys.h"
#include "world/SimulationState.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

constexpr uint8_t kSteerArgument = 77;

Flimb* Selected()
{
    return World().selected;
}

// Zero means that no action key is held; SelectAction keeps its stamps at 1 or more so the two
// cannot be confused.
void ClearActionStamp()
{
    World().actionKeyStamp = 0;
}

template <uint8_t Action>
void ActionKey(bool down)
{
    if (down)
        SelectAction(Action, 0, true);
    else
        ClearActionStamp();
}

// The turn keys: bit 1 of the value is the press, bit 0 the positive side.
template <bool Positive>
void TurnKey(bool down)
{
    Flimb* flimb = Selected();
    // In the editor with god set, a press moves the decoration hot spot by one step and ends here,
    // before a selected flimb is needed.
    if (down && ConsoleInt("god") && LevelEditorOpen()) {
        NudgeDecorationHotspot(Positive ? 1 : -1, 0);
        return;
    }
    if (!flimb)
        return;
    const bool qualifies = Positive ? (flimb->attributes & kAttrSteered) != 0 : flimb->attributes != 0;
    if (!(qualifies || GodModeOn()) || !ModeAcceptsCommand(flimb->id))
        return;
    // Positive side: 3 on press, 1 on release. Other side: 2 on press, 0 on release. JumpKey sends
    // 4 under the same argument, a bit these values leave free.
    const uint8_t value = static_cast<uint8_t>((down ? 2 : 0) + (Positive ? 1 : 0));
    SendUpdateFlimbType(flimb->id, value, kSteerArgument, 0);
}

} // namespace

void JumpKey(bool down)
{
    Flimb* flimb = Selected();
    if (!down || !flimb || !ModeAcceptsCommand(flimb->id))
        return;
    // An entangled flimb counts as standing only in animation 3; one already jumping is turned
    // down by the flag test below.
    const bool standing = flimb->type == kWalk || (flimb->type == kEntangle && flimb->anim == 3);
    if ((flimb->attributes & kAttrSteered) && !(flimb->flags2 & kFlimbJumping) && standing)
        SendUpdateFlimbType(flimb->id, 4, kSteerArgument, 0);
}

namespace {

template <uint8_t Variant>
void GulpVariantKey(bool down)
{
    if (!down) {
        ClearActionStamp();
        return;
    }
    Flimb* flimb = Selected();
    if (!flimb || LocalPlayerIsSpectator())
        return;
    // Sent directly rather than through SelectAction, so neither the pause test nor the action
    // stamp applies to a gulp key's press.
    SendGulpChange(flimb->id, Variant);
    // Variant 0 is also sent to the linked flimb; a negative linkedId means there is none.
    if (Variant == 0 && flimb->linkedId >= 0)
        SendGulpChange(flimb->linkedId, 0);
}

// The two walking-direction selection requests: a press switches one on (2) or off and
// the other off; a release leaves a set request on for one more pick or order (1).
template <int Side>
void SelectionCycleKey(bool down)
{
    auto& requests = World().selectRequests;
    uint8_t& request = requests[Side];
    if (down) {
        // A tap goes 0, 2 on the press, 1 on the release, and NoteFlimbSelected then uses it up. A
        // second tap before that goes 1, 0, and its release leaves 0, which cancels the request.
        request = request ? 0 : 2;
        requests[1 - Side] = 0;
    } else if (request) {
        request = 1;
    }
}

template <int Switch>
void OverlaySwitchKey(bool down)
{
    // Inverted: the switch is 0 while the key is held and 1 once it is released.
    World().overlaySwitches[Switch] = down ? 0 : 1;
}

} // namespace

void HoldBeltKey(bool down)
{
    HudSetBeltLock(down);
}

void FollowFlimbKey(bool down)
{
    if (!down)
        return;
    // A value other than 1 becomes 1, so the first press always turns following on unless it is
    // exactly 1 already.
    if (ConsoleParam* follow = ConsoleParam::Find("follow_selected"))
        follow->SetInt(follow->GetInt() == 1 ? 0 : 1);
}

void ShowScoresKey(bool down)
{
    if (Simulation().modeIndex == 1) {
        if (!down)
            HudPressScoreButton(down);
        return;
    }
    if (!down)
        return;
    if (ConsoleParam* lag = ConsoleParam::Find("lag"))
        lag->SetInt(lag->GetInt() > 20 ? 4 : 75);
}

void QuickKey(bool down)
{
    if (!down)
        return;
    WorldState& world = World();
    // Steps 0, 1, 2 and back to 0; each step asks for a redraw and starts the counters afresh.
    world.quickState = static_cast<uint8_t>((world.quickState + 1) % 3);
    world.quickRedraw = true;
    world.quickCounters = {};
}

void ClobKey(bool down) { ActionKey<kClob>(down); }
void MoldKey(bool down) { ActionKey<kMold>(down); }
void NovaKey(bool down) { ActionKey<kNova>(down); }
void DrillKey(bool down) { ActionKey<kDrill>(down); }
void GulpKey(bool down) { GulpVariantKey<0>(down); }
void DoppelKey(bool down) { ActionKey<kDoppel>(down); }
void AtomizeKey(bool down) { ActionKey<kAtomize>(down); }
void LopKey(bool down) { ActionKey<kLop>(down); }
void PuffKey(bool down) { ActionKey<kPuff>(down); }
void SpinKey(bool down) { ActionKey<kSpin>(down); }
void GulpUpKey(bool down) { GulpVariantKey<1>(down); }
void WalkKey(bool down) { ActionKey<kWalk>(down); }
void WalkLeftKey(bool down) { TurnKey<false>(down); }
void WalkRightKey(bool down) { TurnKey<true>(down); }
void HideOwnTeamKey(bool down) { OverlaySwitchKey<0>(down); }
void HideOtherTeamsKey(bool down) { OverlaySwitchKey<1>(down); }
void ForceLeftKey(bool down) { SelectionCycleKey<0>(down); }
void ForceRightKey(bool down) { SelectionCycleKey<1>(down); }

void SelectAction(uint8_t action, uint8_t argument, bool stamp)
{
    if (Simulation().runState == kRunPaused)
        return;
    // The stamp is set even when no flimb is selected. The lower bound of 1 matters when the clock
    // reads 0, since a zero stamp stands for no key.
    if (stamp)
        World().actionKeyStamp = std::max<uint32_t>(1, gameClock.Now());
    if (Flimb* flimb = Selected()) {
        HudHideBelt();
        NoteFlimbSelected(action, argument, flimb);
    }
}

void OverlaysOffKey(bool down)
{
    WorldState& world = World();
    world.hideOverlays = down ? 1 : 0;
    world.overlaySwitches = {static_cast<uint8_t>(!down), static_cast<uint8_t>(!down)};
}
