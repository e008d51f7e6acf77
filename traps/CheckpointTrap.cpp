/*
 * Waits for a flimb of the right group and then turns itself on for good. Update tests for contact
 * and passes the first fitting flimb to Activate, which an event can also reach directly. The
 * member reached guards against a second activation, chooses which light image is loaded and
 * changes Update from searching to winding down the animation.
 */
#include "traps/CheckpointTrap.h"

#include "app/LanguageTexts.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "traps/TrapFactory.h"
#include "traps/TrapGroupChoice.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "traps/TrapSheetDraw.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"

namespace {

const TrapKindRegistration kCheckpointTrapRegistration(CheckpointTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new CheckpointTrap); });

int LocalGroup()
{
    const PlayerRecord* local = Simulation().localPlayer;
    // No local player, or a group of 8 or more, falls back to group 0.
    return local && local->group < 8 ? local->group : 0;
}

} // namespace

CheckpointTrap::CheckpointTrap() : Trap(kKind)
{
    animating = 1;
    zorder = 1;
    flimborder = 1;
}

CheckpointTrap::~CheckpointTrap()
{
    CheckpointTrap::ReleaseGraphics();
}

void CheckpointTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const CheckpointTrap&>(source);
    group = other.group;
    reached = other.reached;
}

void CheckpointTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(lightSprite);
}

void CheckpointTrap::LoadGraphics()
{
    // Chosen by reached, so a copy of a post already reached loads its light lit.
    if (!lightSprite)
        lightSprite = LoadTrapSprites(reached ? "on" : "off", kind);
    if (!sprite)
        sprite = LoadTrapSprites("head", kind, LocalGroup());
}

void CheckpointTrap::Update()
{
    if (!enabled)
        return;
    if (reached) {
        // The animation is not cut short: it advances until it comes round to frame 0 or 1 and
        // then rests on 0.
        if (frame <= 1) {
            animating = 0;
            frame = 0;
        } else {
            AdvanceFrame();
        }
        return;
    }
    AdvanceFrame();
    std::optional<FlimbList> touching = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!touching)
        return;
    for (Flimb* flimb : *touching) {
        if (group == kAnyGroup || flimb->group == group) {
            Activate(flimb);
            // One flimb is enough, since the post is reached after the first activation.
            break;
        }
    }
}

void CheckpointTrap::Activate(Flimb* by)
{
    if (reached)
        return;
    FireEvent(0, by, false);
    if (audible)
        PlayEffectAt(kReachedSound, RoundToInt(x), RoundToInt(y));
    if (!MatchFlagSet()) {
        RequestAutoCheckpoint();
        SendChat(std::string(), TranslateText("Auto-Checkpoint set!"), -2, false);
    }
    // The unlit sheet is released before its pointer is overwritten, or its reference would be
    // lost.
    ReleaseSheet(lightSprite);
    lightSprite = LoadTrapSprites("on", kind);
    reached = 1;
}

void CheckpointTrap::Draw()
{
    Trap::Draw();
    // The light shares the head's frame counter, wrapped to its own length: frame 13 on a 10-frame
    // light draws frame 3.
    if (lightSprite && lightSprite->frameCount > 0)
        DrawTrapSheet(*lightSprite, frame % lightSprite->frameCount, *this, rotation, scale_x, scale_y, alpha);
}

void CheckpointTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (node)
        AppendKindChild(node, "group", group);
}

void CheckpointTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (node)
        group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "Checkpoint", id);
}

void CheckpointTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(group);
    hasher.Add(reached);
}
