/*
 * Hands out action uses or extra flimbs, or changes a flimb's type, when a flimb touches the trap
 * or the trap is activated. Update picks the first flimb at the trap's point that Skips and the
 * cooldown let through. It and Activate both end in Take, which applies the effect through
 * OnFlimbContact, uses up the pickup and fires event 0. forceAction chooses between Morph on the
 * flimb itself and a gain for a group, either in its use counters or in the flimbs left at start
 * traps.
 */
#include "traps/ActionsTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "traps/GroupTraps.h"
#include "world/SimulationState.h"
#include "traps/EditorModel.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "traps/FlimbMorph.h"
#include "traps/TrapFactory.h"
#include "traps/TrapGroupChoice.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/StateHash.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <limits>

namespace {

const TrapKindRegistration kActionsTrapRegistration(ActionsTrap::kKind, [] { return std::unique_ptr<Trap>(new ActionsTrap); });

constexpr uint32_t kTargetLineColour = 0xFF00FF00u;
constexpr float kCountDistance = 25.0f;

bool IsAction(int32_t type)
{
    return type >= 0 && type < kActionCount;
}

// The group that receives a take: the setting, else the flimb's, else the local player's.
int32_t ReceivingGroup(int32_t targetGroup, const Flimb* flimb)
{
    if (targetGroup != kAnyGroup)
        return targetGroup;
    if (flimb)
        return flimb->group;
    const PlayerRecord* local = Simulation().localPlayer;
    return local ? local->group : -1;
}

} // namespace

ActionsTrap::ActionsTrap() : Trap(kKind)
{
    pickup_mode = 1;
    pickup_left = 1;
    animating = 1;
}

void ActionsTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const ActionsTrap&>(source);
    actionType = other.actionType;
    numItems = other.numItems;
    targetTrapId = other.targetTrapId;
    forceAction = other.forceAction;
    group = other.group;
    facing = other.facing;
    targetGroupId = other.targetGroupId;
    alternate = other.alternate;
}

// A type outside the actions uses the "extra" sheet; a floating pickup adds a suffix, as in
// "extra-float".
std::string ActionsTrap::SpriteName() const
{
    std::string name = IsAction(actionType) ? kActionNames[static_cast<size_t>(actionType)] : "extra";
    if (floating_pickup)
        name += "-float";
    return name;
}

void ActionsTrap::LoadGraphics()
{
    if (sprite)
        return;
    sprite = LoadTrapSprites(SpriteName().c_str(), kind);
    // Where the animation starts is a look only.
    if (sprite && sprite->frameCount > 0)
        frame = LevelEditorOpen() ? 0 : static_cast<uint8_t>(DrawRand() % sprite->frameCount);
}

// An infinite or disabled setting overwrites the counter. Otherwise a disabled counter starts from
// zero, an infinite one stays as it is, and an ordinary one gets the sum, held between 0 and
// kMostUses; a negative setting takes uses away.
uint8_t ActionsTrap::CounterAfterTake(uint8_t counter, int32_t items)
{
    if (items == kInfinite || items == kDisabled)
        return static_cast<uint8_t>(items);
    if (counter == kDisabled)
        return static_cast<uint8_t>(std::clamp(items, 0, kMostUses));
    if (counter == kInfinite)
        return counter;
    const int64_t sum = int64_t(counter) + int64_t(items);
    return static_cast<uint8_t>(std::clamp<int64_t>(sum, 0, kMostUses));
}

bool ActionsTrap::Skips(const Flimb& flimb) const
{
    if (flimb.attributes & kAttrQuietEnd)
        return true;
    // Only a group below kAnyGroup restricts who may take.
    if (group < kAnyGroup && group != flimb.group)
        return true;
    // Positive speed counts as right and negative as left; a walkSpeed of 0 passes either setting.
    const int facingValue = flimb.walkSpeed;
    return (facing == kFacingLeft && facingValue > 0) || (facing == kFacingRight && facingValue < 0);
}

void ActionsTrap::Update()
{
    if (!enabled)
        return;
    AdvanceFrame();
    const FlimbList here = FindFlimbsAtPoint(RoundToInt(x), RoundToInt(y), true);
    for (Flimb* flimb : here) {
        if (Skips(*flimb))
            continue;
        if (HasCooldown(flimb)) {
            // Noted again while the flimb stays on the point, so that it does not take twice; the
            // loop goes on to the next one.
            NoteCooldown(flimb);
            continue;
        }
        Take(flimb);
        break;
    }
    ExpireCooldowns(kRetouchUpdates);
}

void ActionsTrap::Take(Flimb* flimb)
{
    OnFlimbContact(flimb);
    ConsumePickup();
    FireEvent(0, flimb, false);
}

void ActionsTrap::Activate(Flimb* by)
{
    // Without a flimb there is nothing to morph, so forceAction refuses the call. The group and
    // cooldown tests made in Update do not apply here.
    if (by ? (by->attributes & kAttrQuietEnd) == 0 : forceAction == 0)
        Take(by);
}

void ActionsTrap::OnFlimbContact(Flimb* flimb)
{
    if (flimb)
        NoteCooldown(flimb);
    if (forceAction) {
        if (flimb)
            Morph(*flimb);
        return;
    }
    const int32_t receiving = ReceivingGroup(targetGroupId, flimb);
    // receiving indexes the groups array below, so values outside it stop here, as does the -1 for
    // no receiver.
    if (receiving < 0 || receiving >= kControllerGroups)
        return;
    // Tested before IsAction because this type feeds start traps rather than a use counter.
    if (actionType == kExtraFlimbs) {
        AddExtraFlimbs(receiving);
        return;
    }
    if (!IsAction(actionType))
        return;
    uint8_t& counter = Simulation().groups[size_t(receiving)].uses[size_t(actionType)];
    counter = CounterAfterTake(counter, numItems);
}

void ActionsTrap::Morph(Flimb& flimb)
{
    if (!IsAction(actionType))
        return;
    const auto action = static_cast<uint8_t>(actionType);
    // A flimb that already has the type is left alone, except for kMold and kGulp, which are
    // applied afresh.
    if (flimb.type == action && action != kMold && action != kGulp)
        return;
    const int facingValue = flimb.walkSpeed;
    // Left needs a negative walkSpeed and right a positive one, so a standing flimb matches just
    // kAnyFacing.
    if (facing == kFacingLeft ? facingValue >= 0 : facing == kFacingRight ? facingValue <= 0 : facing != kAnyFacing)
        return;
    MorphAtOnce(flimb, action);
    SetGulpMode(flimb, alternate == 0);
}

// A positive targetTrapId names the one start trap to feed, and nothing happens if it is not found
// or is another kind. Otherwise the flimbs are shared among the receiving group's start traps.
void ActionsTrap::AddExtraFlimbs(int32_t receivingGroup)
{
    const auto add = [](Trap& start, int64_t count) {
        // Summed in 64 bits and held between 0 and the int32_t maximum, so the number left neither
        // goes negative nor wraps.
        const int64_t left = std::clamp<int64_t>(int64_t(start.FlimbsLeft()) + count, 0,
                                                 std::numeric_limits<int32_t>::max());
        start.SetFlimbsLeft(static_cast<int32_t>(left));
    };
    if (targetTrapId > 0) {
        if (Trap* start = FindTrapById(targetTrapId); start && start->kind == kTrapStart)
            add(*start, numItems);
        return;
    }
    const int32_t count = CountStartTraps(receivingGroup);
    if (count <= 0)
        return;
    std::vector<Trap*> starts;
    for (Trap* start : GetTrapsOfKind(kTrapStart))
        if (start->Group() == static_cast<uint8_t>(receivingGroup))
            starts.push_back(start);
    if (starts.empty())
        return;
    // Ten flimbs over three starts give 3 each, and the last start gets the remaining 1 as well.
    const int32_t share = numItems / count;
    const int32_t rest = numItems % count;
    for (Trap* start : starts)
        add(*start, share);
    if (rest > 0)
        add(*starts.back(), rest);
}

void ActionsTrap::Draw()
{
    Trap::Draw();
    if (numItems < 2 || numItems == kInfinite)
        return;
    Font* font = FontManager::GetFont(0);
    if (!font)
        return;
    // At scale_y 2 the number stands 50 world units from the trap, since the offset is added
    // before WorldToScreen.
    const float away = static_cast<float>(RoundToInt(kCountDistance * scale_y));
    float px = static_cast<float>(RoundToInt(x)), py = static_cast<float>(RoundToInt(y));
    switch (AngleToDirection(TruncToInt(rotation))) {
    case 1: py += away; break;
    case 2: px += away; break;
    case 3: px -= away; break;
    default: py -= away; break;
    }
    WorldToScreen(px, py);
    font->DrawTextTransformed(px, py, 0xFFFFFFFFu, StringPrintf("%d", numItems), kTextCentre | kTextVCentre,
                              CurrentViewScale());
}

// The result is the base's alone; the target line drawn here does not change it.
bool ActionsTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (targetTrapId <= 0 || !draw)
        return linked;
    const Trap* filterTrap = EditorTrapOfObject(filter);
    // With a filter set, the line is drawn only if the filter is the target trap itself.
    if (filter && (!filterTrap || filterTrap->id != static_cast<uint32_t>(targetTrapId)))
        return linked;
    if (const Trap* target = EditorModelTrap(static_cast<uint32_t>(targetTrapId))) {
        float fromX = x, fromY = y, toX = target->x, toY = target->y;
        WorldToScreen(fromX, fromY);
        WorldToScreen(toX, toY);
        Draw2D::DrawLine(fromX, fromY, toX, toY, kTargetLineColour);
    }
    return linked;
}

void ActionsTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "trap_action_type", actionType);
    AppendKindChild(node, "num_items", numItems);
    AppendKindChild(node, "force_action", forceAction);
    AppendKindChild(node, "group", group);
    AppendKindChild(node, "facing", facing);
    AppendKindChild(node, "targetGroupID", targetGroupId);
    AppendKindChild(node, "target_trap_id", targetTrapId);
    AppendKindChild(node, "alternate", alternate);
}

void ActionsTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    const int32_t action = XmlGetTagInt(node, "trap_action_type", defaults, actionType);
    // Just the low byte counts: 267 is taken as 11, while -1 becomes 255 and is refused, which
    // keeps the present type and sprite.
    if ((action & 0xFF) < 12) {
        actionType = action & 0xFF;
        // LoadGraphics returns early while a sprite is set, so the old type's sprite must go
        // first.
        ReleaseGraphics();
        LoadGraphics();
    }
    numItems = XmlGetTagInt(node, "num_items", defaults, numItems);
    forceAction = XmlGetTagBool(node, "force_action", defaults) ? 1 : 0;
    group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "Actions", id);
    facing = XmlGetTagInt(node, "facing", defaults, facing);
    targetGroupId = CheckedTrapGroup(XmlGetTagInt(node, "targetGroupID", defaults, targetGroupId), true, "Actions", id);
    // An id, or none: "-1" here, 4294967295 (no trap) in the shared defaults.
    targetTrapId = static_cast<int32_t>(XmlGetTagUInt(node, "target_trap_id", defaults));
    alternate = XmlGetTagBool(node, "alternate", defaults) ? 1 : 0;
    // Set after the base load, so whatever that left in pickup_mode is overwritten.
    pickup_mode = 1;
}

// A target of 0 or below means none and is not remapped; one without a matching pair keeps its id.
void ActionsTrap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t dx, int32_t dy)
{
    for (const TrapIdPair& pair : pairs)
        if (targetTrapId > 0 && static_cast<uint32_t>(targetTrapId) == pair.oldId)
            targetTrapId = static_cast<int32_t>(pair.newId);
    Trap::RemapLinks(pairs, dx, dy);
}

// frame is not added: its start comes from DrawRand, outside the simulation's generator.
void ActionsTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(actionType);
    hasher.Add(numItems);
    hasher.Add(targetTrapId);
    hasher.Add(forceAction);
    hasher.Add(group);
    hasher.Add(facing);
    hasher.Add(targetGroupId);
    hasher.Add(alternate);
}
