/*
 * Handles a token that is collected on touch and a container that is filled by delivery. Both poll
 * TestContact in their updates and act on the first flimb that qualifies. The token informs the
 * mode, bursts and dies. The container finds the carrier's ParticleTrap, consumes it and sets
 * filled, after which Update and Draw together advance the fluid animation.
 */
#include "traps/QdotTrap.h"

#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "world/ModePort.h"
#include "traps/BallTrap.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapGroupChoice.h"
#include "traps/ParticleTrap.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/ParticleEmitters.h"
#include "world/StateHash.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"

namespace {

const TrapKindRegistration kQdotRegistration(QdotTrap::kKind, [] { return std::unique_ptr<Trap>(new QdotTrap); });
const TrapKindRegistration kReceptacleRegistration(ReceptacleTrap::kKind,
                                                   [] { return std::unique_ptr<Trap>(new ReceptacleTrap); });

constexpr int32_t kQdotInset = 8;
constexpr int kEveryGroupModeA = 4;
constexpr int kEveryGroupModeB = 5;
constexpr uint32_t kUntinted = 0x808080;

} // namespace

// ---- Qdot --------------------------------------------------------------------------------

QdotTrap::QdotTrap() : Trap(kKind) {}

gfx::RECT QdotTrap::GetBounds() const
{
    gfx::RECT box = Trap::GetBounds();
    // A box 40 pixels square shrinks to 24 by 24.
    box.left += kQdotInset;
    box.top += kQdotInset;
    box.right -= kQdotInset;
    box.bottom -= kQdotInset;
    return box;
}

void QdotTrap::LoadGraphics()
{
    BallTrap::LoadSpriteAtRandomFrame(*this);
}

bool QdotTrap::MayCollect(const Flimb& flimb)
{
    if (MatchFlagSet())
        return true;
    const int mode = CurrentGameModeIndex();
    if (mode == kEveryGroupModeA || mode == kEveryGroupModeB)
        return true;
    // Without a local player nobody qualifies here.
    const PlayerRecord* local = Simulation().localPlayer;
    return local && local->team == flimb.group;
}

void QdotTrap::Update()
{
    if (!visible || !enabled)
        return;
    AdvanceFrame();
    std::optional<FlimbList> touching = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!touching)
        return;
    for (Flimb* flimb : *touching) {
        // A flimb that may not collect does not block the others; the search goes on to the next
        // one touching.
        if (!MayCollect(*flimb))
            continue;
        // The mode's answer is kept because it picks the sound further down.
        const bool counted = ModeQdotCollected(flimb->id);
        FireEvent(0, flimb, false);
        const int32_t px = RoundToInt(x), py = RoundToInt(y);
        // The burst is cut from the frame now showing, so it needs a loaded sheet; without one the
        // token is still collected, only with no burst.
        if (sprite) {
            AreaEffectParams burst(EmitQdot, static_cast<float>(px), static_cast<float>(py), 0.0f, 0.0f, 0.0f,
                                   flimb->gravity, 2, 2);
            SpawnFromFrame(*sprite, frame, static_cast<float>(px), static_cast<float>(py), scale_x, scale_y,
                           kUntinted, &burst);
        }
        alive = 0;
        if (audible)
            PlayEffectAt(counted ? kModeSound : kPlainSound, px, py);
        return; // one flimb collects it
    }
}

void QdotTrap::Save(xmlNode* node) const
{
    Trap::Save(node); // "visible" is among the common children
    if (node)
        AppendKindChild(node, "group", group);
}

void QdotTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    // The caller's mode is ignored and the common fields are loaded in full.
    Trap::Load(node, defaults, kTrapLoadAll);
    // The current group serves as the last fallback, so an element without the tag leaves it
    // unchanged.
    if (node)
        group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "Qdot", id);
}

void QdotTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(group);
}

// ---- Receptacle --------------------------------------------------------------------------

ReceptacleTrap::ReceptacleTrap() : Trap(kKind)
{
    animating = 1;
}

ReceptacleTrap::~ReceptacleTrap()
{
    ReceptacleTrap::ReleaseGraphics();
}

void ReceptacleTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const ReceptacleTrap&>(source);
    // The two extra sheets are not copied, because each trap releases its own references.
    group = other.group;
    filled = other.filled;
    fluidFrame = other.fluidFrame;
}

void ReceptacleTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(fluidSprite);
    ReleaseSheet(backSprite);
}

void ReceptacleTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("overlay", kind);
    if (!fluidSprite)
        fluidSprite = LoadTrapSprites("fluid", kind);
    if (!backSprite)
        backSprite = LoadTrapSprites("back", kind);
}

gfx::RECT ReceptacleTrap::GetBounds() const
{
    gfx::RECT box = Trap::GetBounds();
    // A box 32 pixels square becomes 16 wide and 48 high.
    box.left += 8;
    box.right -= 8;
    box.top -= 8;
    box.bottom += 8;
    return box;
}

bool ReceptacleTrap::TryDelivery()
{
    std::optional<FlimbList> touching = TestContact(nullptr, 1, false, 0, 0, nullptr);
    if (!touching)
        return false;
    for (Flimb* flimb : *touching) {
        // A flimb that carries nothing or belongs to another group is passed over, and the next
        // one is tried.
        if (!(flimb->flags & kCarryingFlag) || (group != kAnyGroup && flimb->group != group))
            continue;
        // The cast gives null both when no trap was found and when the trap found is of another
        // type.
        auto* particle = dynamic_cast<ParticleTrap*>(FindParticleTrap(flimb));
        if (!particle)
            return false; // its particle is gone: the receptacle stays empty
        // Clearing the pointer directly bypasses LetGo, so a delivery causes neither the drop
        // sound nor the drop event. It also keeps a later ForgetObject for this flimb from
        // treating the consumed particle as carried.
        particle->carrier = nullptr;
        particle->alive = 0;
        // TryPickup refuses a flimb with this flag, so it must be cleared before the flimb can
        // fetch another particle. No cool-down is set here.
        flimb->flags = static_cast<uint8_t>(flimb->flags & ~kCarryingFlag);
        FireEvent(0, flimb, false);
        filled = 1;
        return true;
    }
    return false;
}

void ReceptacleTrap::Update()
{
    if (!visible)
        return;
    // The frame is remembered before the common advance so that it can be put back once the fluid
    // has finished.
    const uint8_t before = frame;
    AdvanceFrame();
    if (!filled) {
        TryDelivery();
        return;
    }
    // The fluid runs up once (drawing state); then the main animation stands still.
    const int32_t fluidFrames = fluidSprite ? fluidSprite->frameCount : 0;
    // Update only turns an odd frame even, and Draw turns an even one odd. With 4 fluid frames the
    // count runs 0, 1, 2, 3, 4 by turns and then stops, since 4 is no longer below the frame
    // count.
    if (fluidFrame < fluidFrames)
        fluidFrame += fluidFrame & 1;
    else
        frame = before;
}

void ReceptacleTrap::Draw()
{
    if (backSprite) {
        SheetDraw how = TrapSheetLook(*this);
        DrawSheetInWorld(backSprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
    }
    // The order sets the layers: back sheet first, then the common drawing, then the fluid on top.
    Trap::Draw();
    if (!filled || !fluidSprite)
        return;
    const int32_t fluidFrames = fluidSprite->frameCount;
    if (fluidFrame < fluidFrames && (fluidFrame & 1) == 0 && InBetweenFrame())
        ++fluidFrame;
    SheetDraw how = TrapSheetLook(*this);
    // The finished count equals the number of frames, so it is capped to keep the last picture
    // showing: 4 of 4 draws frame 3.
    how.frame = std::min(fluidFrame, fluidFrames - 1);
    DrawSheetInWorld(fluidSprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, true);
}

void ReceptacleTrap::Save(xmlNode* node) const
{
    Trap::Save(node); // "visible" is among the common children
    if (node)
        AppendKindChild(node, "group", group);
}

void ReceptacleTrap::Load(xmlNode* node, xmlNode* defaults, int32_t /*mode*/)
{
    Trap::Load(node, defaults, kTrapLoadAll);
    if (node)
        group = CheckedTrapGroup(XmlGetTagInt(node, "group", defaults, group), true, "Receptacle", id);
}

void ReceptacleTrap::HashState(StateHasher& hasher) const
{
    // fluidFrame stays out of the hash because Draw changes it, and drawing need not run alike on
    // every machine.
    hasher.Add(group);
    hasher.Add(filled);
}
