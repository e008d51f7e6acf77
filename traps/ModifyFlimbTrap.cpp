/*
 * Applies one scripted change to a flimb, or spawns a new one, when the trap is activated.
 * Activate settles the target group first, from the trap's own setting or from the activating
 * flimb, and then hands it to Spawn or switches on the mode. Where a mode needs a group and none
 * is found, a message and a sound are given and nothing changes. Mode and group are the trap's own
 * state and go together through saving, loading, copying and hashing.
 */
#include "traps/ModifyFlimbTrap.h"

#include "app/Log.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "world/FlimbSpawning.h"
#include "media/SoundManager.h"
#include "traps/EditorOnlyDraw.h"
#include "traps/TrapFactory.h"
#include "world/Flimb.h"
#include "world/FlimbParticles.h"
#include "world/ParticleEmitters.h"
#include "world/StateHash.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kModifyFlimbKind = ModifyFlimbTrap::kKind;
constexpr int kRefusedEffect = 12;
// The constructor of this object runs during static initialisation and hands over the kind with a
// factory for it.
const TrapKindRegistration registration(kModifyFlimbKind,
                                        [] { return std::unique_ptr<Trap>(new ModifyFlimbTrap); });

void Refuse(const char* text)
{
    Simulation().messages.Add(text, -1);
    soundManager.PlayEffect(kRefusedEffect, 1.0f);
}

// Turns the flimb to a gravity direction and, with reset, starts its state afresh.
void SetFacing(Flimb& flimb, uint8_t direction, bool reset)
{
    flimb.gravity = direction;
    if (reset) {
        flimb.typeAge = 0;
        flimb.frame = 0;
        flimb.SetGroupAnimation(0, 0);
    }
}

} // namespace

ModifyFlimbTrap::ModifyFlimbTrap() : Trap(kModifyFlimbKind)
{
    LoadGraphics();
}

void ModifyFlimbTrap::Spawn(int32_t targetGroup)
{
    const uint8_t direction = AngleToDirection(static_cast<int32_t>(rotation));
    // The sign of the horizontal scale gives the facing and is read the other way round for
    // directions 1 and 3. A scale_x of -1 yields facing -1 with direction 0, but 1 with direction
    // 1.
    const bool positive = direction == 0 || direction == 2 ? scale_x > 0.0f : scale_x < 0.0f;
    const float size = std::fabs(scale_x);
    FlimbSpawnArgs spawn;
    spawn.x = RoundToInt(x);
    spawn.y = RoundToInt(y);
    spawn.group = static_cast<uint8_t>(targetGroup);
    spawn.size = size < 1.0f ? 0 : size > 1.0f ? 2 : 1;
    spawn.facing = positive ? 1 : -1;
    spawn.gravity = direction;
    spawn.type = kSpawn;
    // A spawned flimb gets a fresh flimb's energy; the trap is its origin.
    spawn.energy = static_cast<uint16_t>(kFlimbStartEnergy);
    spawn.originTrap = id;
    SpawnFlimb(spawn);
}

void ModifyFlimbTrap::Activate(Flimb* by)
{
    int32_t target = group;
    if (target == 255 && by)
        target = by->group;
    // A group outside 0 to 7 counts as missing whichever source it came from, so a value such as 9
    // is refused, not cast into the flimb.
    if (target != 255 && (target < 0 || target > 7))
        target = 255;
    // Spawning is dealt with before the null test below because it is the one mode that can work
    // without an activating flimb.
    if (mode == kSpawnFlimb) {
        if (target == 255)
            Refuse("Cannot spawn flimb.  Missing target group.");
        else
            Spawn(target);
        return;
    }
    if (!by || mode < 0 || mode > kExplode)
        return;
    Flimb& flimb = *by;
    WorldState& world = World();
    switch (mode) {
    case kMakeLight:
        // The test keeps a repeated activation from restarting the age and animation of a flimb
        // that is already light.
        if (!(flimb.flags2 & kFlimbLight)) {
            flimb.flags2 |= kFlimbLight;
            SetFacing(flimb, 0, true);
        }
        break;
    case kMakeDark:
        flimb.flags2 |= kFlimbDark;
        break;
    case kMakeNormal:
        flimb.flags2 &= static_cast<uint8_t>(~(kFlimbLight | kFlimbDark));
        SetFacing(flimb, 0, true);
        break;
    case kNewGroup:
        if (target == 255) {
            Refuse("Cannot change flimb group.  Missing target group.");
        } else {
            flimb.group = static_cast<uint8_t>(target);
            // Setting the same animation and frame again after the group change avoids restarting
            // the motion.
            flimb.SetGroupAnimation(flimb.anim, flimb.frame);
        }
        break;
    case kDeselect:
        SendHighlight(flimb.id, false);
        if (world.selected == &flimb) {
            flimb.SetSelected(false, false);
            world.selected = nullptr;
        }
        break;
    case kSelect:
        SendHighlight(flimb.id, true);
        // The highlight message has gone out by now in either case; while a playback runs, the
        // local selection is left alone. Otherwise the former flimb is deselected first, so that
        // world.selected and the flags agree.
        if (!IsPlaybackRunning()) {
            if (world.selected && world.selected != &flimb)
                world.selected->SetSelected(false, false);
            flimb.SetSelected(true, false);
            world.selected = &flimb;
        }
        break;
    case kExplode:
        // A preview leaves out the particles but still clears the in-world flag below, so the
        // flimb is gone in both cases.
        if (!PreviewRunning()) {
            // The sprite bursts outwards from the head.
            int32_t headX = 0, headY = 0;
            flimb.GetTopPoint(headX, headY);
            AreaEffectParams burst(EmitBurst, float(headX), float(headY), 0.0f, 0.0f, 0.0f, 2, 3, 3);
            burst.word = 1;
            AtomizeFlimbSprite(flimb, false, false, &burst, 2, 2);
        }
        flimb.flags &= static_cast<uint8_t>(~kFlimbInWorld);
        break;
    default: break;
    }
}

void ModifyFlimbTrap::Draw()
{
    DrawInEditorOnly(*this);
}

void ModifyFlimbTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    XmlAddChildInt(node, "mcm", mode);
    XmlAddChildInt(node, "group", group);
}

void ModifyFlimbTrap::Load(xmlNode* node, xmlNode* defaults, int32_t loadMode)
{
    Trap::Load(node, defaults, loadMode);
    mode = XmlGetTagInt(node, "mcm", defaults, 0);
    group = XmlGetTagInt(node, "group", defaults, 255);
    // The default 255 passes this test. A bad value becomes group 0, not 255, so the trap then no
    // longer follows the activating flimb's group.
    if (group != 255 && (group < 0 || group > 7)) {
        WriteLog("%s trap: group %d is not a group (0..7 or 255), taken as 0\n", "Modify-flimb", group);
        group = 0;
    }
}

void ModifyFlimbTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked: the caller must pass a trap of this same kind.
    const auto& other = static_cast<const ModifyFlimbTrap&>(source);
    mode = other.mode;
    group = other.group;
}

void ModifyFlimbTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(mode);
    hasher.Add(group);
}
