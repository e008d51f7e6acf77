/*
 * Runs a pickup that speeds up flimbs for a limited time: the one that touches it, its group, the
 * other groups or all of them, by speedMode. Update fires the event and hands the flimbs inside to
 * OnFlimbContact, which decides who is affected and calls SpeedUp to set their boost. Load brings
 * factor and time into range before loading graphics, because the sprite's name is built from mode
 * and factor.
 */
#include "traps/SpeedTrap.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/Random.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "gui/LayoutPanel.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "traps/TrapFactory.h"
#include "traps/TrapGroupChoice.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

const TrapKindRegistration kSpeedTrapRegistration(SpeedTrap::kKind, [] { return std::unique_ptr<Trap>(new SpeedTrap); });

constexpr float kDefaultScale = 0.71f;

} // namespace

// Holds the time between 1 and kLongestTime, so 0 becomes 1, and logs a changed value with its
// source, named by from.
int32_t SpeedTrap::TimerTime(int32_t time, const char* from)
{
    const int32_t kept = std::clamp(time, 1, SpeedTrap::kLongestTime);
    if (kept != time)
        WriteLog("Speed trap: speed time %d from the %s taken as %d\n", time, from, kept);
    return kept;
}

void ActivateByContact(Trap& trap, Flimb* by)
{
    if (by)
        trap.OnFlimbContact(by);
}

SpeedTrap::SpeedTrap() : Trap(kKind)
{
    scale_x = scale_y = kDefaultScale;
    pickup_mode = 1;
    pickup_left = 1;
    animating = 1;
    frame = 0;
}

void SpeedTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const SpeedTrap&>(source);
    group = other.group;
    speedTime = other.speedTime;
    speedFactor = other.speedFactor;
    speedMode = other.speedMode;
}

uint8_t SpeedTrap::NormaliseFactor(int32_t factor)
{
    // Rounds up to the next of 2, 4 and 8, with 8 as the ceiling: 3 becomes 4, 5 becomes 8 and 100
    // becomes 8.
    return factor <= 2 ? 2 : factor <= 4 ? 4 : 8;
}

std::string SpeedTrap::SpriteName() const
{
    return StringPrintf("%d-%d%s", speedMode, speedFactor, floating_pickup ? "-float" : "");
}

void SpeedTrap::LoadGraphics()
{
    if (sprite)
        return;
    sprite = LoadTrapSprites(SpriteName().c_str(), kind);
    if (sprite && sprite->frameCount > 0)
        frame = LevelEditorOpen() ? 0 : static_cast<uint8_t>(DrawRand() % sprite->frameCount);
}

void SpeedTrap::Update()
{
    AdvanceFrame();
    std::optional<FlimbList> inside = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!inside || inside->empty())
        return;
    FireEvent(0, inside->front(), false);
    for (Flimb* flimb : *inside)
        OnFlimbContact(flimb);
}

void SpeedTrap::Activate(Flimb* by)
{
    ActivateByContact(*this, by);
}

void SpeedTrap::SpeedUp(Flimb& flimb) const
{
    // Both values are overwritten, so a new boost replaces the time left from an earlier one
    // instead of adding to it.
    flimb.boostLeft = static_cast<uint16_t>(speedTime & 0xFFFF);
    flimb.stepsPerUpdate = speedFactor;
}

void SpeedTrap::OnFlimbContact(Flimb* flimb)
{
    if (!flimb || IsPreviewFlimb(flimb))
        return;
    if (group != kAnyGroup && group != flimb->group)
        return;
    // In this mode a flimb still boosted passes over the pickup without using it up.
    if (flimb->boostLeft != 0 && speedMode == kFlimbOnly)
        return;
    const bool exempt = (flimb->attributes & kAttrQuietEnd) != 0;
    // An exempt flimb boosts itself alone, even in the group modes, and leaves the pickup in place
    // for others.
    if (speedMode == kFlimbOnly || (exempt && (speedMode == kMyGroup || speedMode == kAllFlimbs))) {
        SpeedUp(*flimb);
        if (!exempt)
            ConsumePickup();
        return;
    }
    if (exempt)
        return;
    ConsumePickup();
    const uint8_t toucherGroup = flimb->group;
    for (Flimb& other : World()) {
        if (other.IsFree())
            continue;
        // The toucher itself is included for its own group and for all flimbs, but not for the
        // other groups.
        const bool changed = speedMode == kMyGroup      ? other.group == toucherGroup
                             : speedMode == kOtherGroups ? other.group != toucherGroup
                                                         : speedMode == kAllFlimbs;
        if (changed)
            SpeedUp(other);
    }
}

void SpeedTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    AppendKindChild(node, "speed_trap_mode", speedMode);
    AppendKindChild(node, "speed_trap_factor", speedFactor);
    AppendKindChild(node, "speed_trap_time", speedTime);
    AppendKindChild(node, "group", group);
}

void SpeedTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    speedMode = static_cast<uint8_t>(XmlGetTagInt(node, "speed_trap_mode", defaults, speedMode));
    speedFactor = NormaliseFactor(XmlGetTagInt(node, "speed_trap_factor", defaults, speedFactor));
    speedTime = TimerTime(XmlGetTagInt(node, "speed_trap_time", defaults, speedTime), "level");
    // LoadGraphics does nothing while a sprite is held, so the old one must go before the new mode
    // and factor can show.
    ReleaseGraphics();
    LoadGraphics();
    // Set again after the base Load, so the trap stays a pickup whatever the level says.
    pickup_mode = 1;
    group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "Speed", id);
}

void SpeedTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(group);
    hasher.Add(speedTime);
    hasher.Add(speedFactor);
    hasher.Add(speedMode);
}
