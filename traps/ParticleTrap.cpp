/*
 * Runs an object that lies free, rides on a carrier or gets lost. An update first reports loss
 * outside the world. If the object is still alive, it then follows its carrier or, when free,
 * looks for a head within reach and otherwise falls. A pickup here only informs the mode and fires
 * event 0; carrier is filled through SetCarrierById, and later updates act on it. Deactivate and
 * ForgetObject both release the carrier through LetGo, which fires event 1.
 */
#include "traps/ParticleTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "world/ModePort.h"
#include "traps/CreatureSupport.h"
#include "traps/TrapFactory.h"
#include "traps/TrapGroupChoice.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/StateHash.h"
#include "world/TrapDraw.h"
#include "world/TrapSpecs.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <cmath>

namespace {

const TrapKindRegistration kParticleTrapRegistration(ParticleTrap::kKind, [] { return std::unique_ptr<Trap>(new ParticleTrap); });

constexpr float kBelowWorld = 88.0f;
constexpr float kAboveWorld = -24.0f;

uint32_t GroupColourOf(int32_t group, uint32_t anyColour)
{
    // The mask belongs to the group colour alone, since & binds tighter than the conditional;
    // anyColour passes through unchanged.
    return group == ParticleTrap::kAnyGroup ? anyColour : FlimbGroupColour(static_cast<uint8_t>(group)) & 0xFFFFFFu;
}

} // namespace

ParticleTrap::ParticleTrap() : Trap(kKind)
{
    activated = 1;
    animating = 1;
    frame = 7;
}

ParticleTrap::~ParticleTrap()
{
    // The base destructor can no longer reach this override, so backSprite has to be released from
    // here.
    ParticleTrap::ReleaseGraphics();
}

void ParticleTrap::CopyKindFields(const Trap& source)
{
    // backSprite is left out because it is an owned reference; two traps holding the same one
    // would release it twice.
    const auto& other = static_cast<const ParticleTrap&>(source);
    particleGroup = other.particleGroup;
    carrier = other.carrier;
    homeX = other.homeX;
    homeY = other.homeY;
    homeSet = other.homeSet;
}

void ParticleTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(backSprite);
}

void ParticleTrap::LoadGraphics()
{
    if (!sprite)
        sprite = LoadTrapSprites("front", kind);
    if (!backSprite)
        backSprite = LoadTrapSprites("back", kind);
    // The count test also keeps the modulo from dividing by zero; a sheet of 8 frames gives a
    // start of 0 to 7.
    if (sprite && sprite->frameCount > 0)
        frame = static_cast<uint8_t>(DrawRand() % sprite->frameCount); // looks only
}

void ParticleTrap::SetCarrierById(int32_t flimbId)
{
    carrier = flimbId >= 0 ? FindFlimbById(flimbId) : nullptr;
}

int32_t ParticleTrap::CarrierId() const
{
    return carrier ? carrier->id : -1;
}

void ParticleTrap::PlaceAt(float px, float py)
{
    x = px;
    y = py;
    AddTrapToDrawList(this);
}

void ParticleTrap::LetGo()
{
    // The carrier is cleared before the event fires, so whatever the event sets off already finds
    // the object free.
    carrier = nullptr;
    if (audible)
        PlayEffectAt(kDropSound, RoundToInt(x), RoundToInt(y));
    FireEvent(1, nullptr, false);
}

void ParticleTrap::Deactivate()
{
    activated = 0;
    if (!carrier)
        return;
    // The flag and the cool-down must be written before LetGo, which forgets the carrier.
    // TryPickup passes over a flimb whose cool-down is above zero, so the carrier cannot take a
    // particle again at once.
    carrier->flags = static_cast<uint8_t>(carrier->flags & ~kCarryingFlag);
    carrier->cooldown = kDropCooldown;
    LetGo();
}

void ParticleTrap::ForgetObject(Flimb* flimb)
{
    Trap::ForgetObject(flimb);
    if (flimb && flimb == carrier)
        LetGo();
}

bool ParticleTrap::OutsideWorld() const
{
    const float width = static_cast<float>(LandscapeWidth());
    const float height = static_cast<float>(LandscapeHeight());
    // The limits themselves still count as inside: in a landscape 600 high, y = 688 is kept and y
    // = 689 is lost. The sides have no margin.
    return y > height + kBelowWorld || y < kAboveWorld || x < 0.0f || x > width;
}

bool ParticleTrap::TryPickup()
{
    const gfx::RECT box = GetBounds();
    const int32_t px = RoundToInt(x), py = RoundToInt(y);
    // The box search only gathers candidates; the distance from the flimb's top point to the
    // trap's centre decides.
    for (Flimb* flimb : FindFlimbsInArea(true, false, box.left, box.top, box.right, box.bottom)) {
        if ((flimb->flags & kCarryingFlag) || flimb->cooldown > 0)
            continue;
        if (particleGroup != kAnyGroup && flimb->group != particleGroup)
            continue;
        int32_t hx = 0, hy = 0;
        flimb->GetTopPoint(hx, hy);
        const float dx = static_cast<float>(hx - px), dy = static_cast<float>(hy - py);
        // The reach is exclusive: offsets of 6 and 8 give exactly 10 and are refused.
        if (std::sqrt(dx * dx + dy * dy) >= kHeadReach)
            continue;
        flimb->queuedAction = kNoType;
        ModeOnPickup(static_cast<int32_t>(id), flimb->id);
        if (audible)
            PlayEffectAt(kPickupSound, px, py);
        FireEvent(0, flimb, false);
        return true;
    }
    return false;
}

void ParticleTrap::Update()
{
    if (!alive)
        return;
    AdvanceFrame();
    // The home is the position at the first update, taken once; the constructor runs before the
    // trap has been placed.
    if (!homeSet) {
        homeX = RoundToInt(x);
        homeY = RoundToInt(y);
        homeSet = 1;
    }
    if (OutsideWorld()) {
        // The mode is told before the position is read for the sound, so a move made through
        // PlaceAt in that call also moves the sound.
        ModeOnObjectLost(static_cast<int32_t>(id));
        if (audible)
            PlayEffectAt(kDropSound, RoundToInt(x), RoundToInt(y));
        FireEvent(1, nullptr, false);
        if (!alive)
            return;
    }
    if (carrier) {
        // On a splatted carrier the object keeps its last position, but the carrier is not
        // released.
        if (carrier->type == kSplat)
            return;
        const gfx::RECT body = carrier->GetCurrentSprite();
        x = static_cast<float>(carrier->x);
        // Half the sprite's height is taken off the carrier's y: at y = 200 with a body 40 high
        // the object sits at 180.
        y = static_cast<float>(carrier->y) - static_cast<float>(body.bottom - body.top) / 2.0f;
        scale_x = scale_y = carrier->scale;
        AddTrapToDrawList(this);
        return;
    }
    if (activated && TryPickup())
        return;
    TryFall(2, true, 20);
}

void ParticleTrap::Draw()
{
    if (!sprite)
        return;
    if (LevelEditorOpen() && (World().clock.gameTime & 7u) == 0)
        AdvanceFrame(); // updates do not run in the editor
    SheetDraw how = TrapSheetLook(*this);
    how.frame = DisplayedFrame();
    how.colour = GroupColourOf(particleGroup, 0x000000);
    DrawSheetInWorld(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, false);
}

void ParticleTrap::DrawBack()
{
    if (!backSprite)
        return;
    // Only an object open to any group blinks: black on one update in four, white on the other
    // three.
    const uint32_t blink = World().clock.updateCounter % 4 == 0 ? 0x000000u : 0xFFFFFFu;
    SheetDraw how;
    // The frame was chosen for the front sheet, so it is capped for a shorter back sheet: frame 9
    // on 8 back frames shows 7.
    how.frame = std::min<int32_t>(frame, backSprite->frameCount - 1);
    how.scaleX = scale_x;
    how.scaleY = scale_y;
    how.colour = GroupColourOf(particleGroup, blink);
    how.alpha = alpha;
    DrawSheetInWorld(backSprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how, false);
}

void ParticleTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (node)
        AppendKindChild(node, "particle_group", particleGroup);
}

void ParticleTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (node)
        particleGroup = CheckedTrapGroup(XmlGetTagInt(node, "particle_group", defaults, particleGroup), true,
                                         "Particle", id);
}

void ParticleTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(particleGroup);
    // The carrier goes in as its table slot, since a pointer's value can differ between runs that
    // are otherwise equal.
    hasher.Add(FlimbSlot(carrier));
    hasher.Add(homeX);
    hasher.Add(homeY);
    hasher.Add(homeSet);
}
