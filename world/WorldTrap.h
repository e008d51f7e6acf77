#pragma once
// What the world knows of a trap: the fields its registries, state hash, drawing and flimbs
// read, and the calls it makes while owning and stepping traps. Every trap kind derives from
// it through the trap base (traps/Trap.h), which gives each call its meaning.
#include "platform/gfx/D3DTypes.h"
#include "world/FlimbList.h"

#include <cstdint>
#include <memory>
#include <optional>

struct Flimb;
class Primitive;
class StateHasher;

class WorldTrap {
public:
    WorldTrap() = default;
    virtual ~WorldTrap() = default;
    WorldTrap(const WorldTrap&) = delete;
    WorldTrap& operator=(const WorldTrap&) = delete;

    // The world's snapshot: a deep copy with an id of its own.
    virtual std::unique_ptr<WorldTrap> DuplicateForWorld() const = 0;
    // The registries' deletion pass: the dying trap is about to go.
    virtual void ForgetDyingTrap(WorldTrap* dying) = 0;

    virtual void Update() = 0;
    virtual gfx::RECT GetBounds() const = 0;
    virtual void SetRotation(float degrees) = 0;
    virtual void Activate(Flimb* by) = 0;
    virtual std::optional<FlimbList> TestContact(Flimb* flimb, uint8_t filter, bool atPoint, int32_t px, int32_t py,
                                                 const gfx::RECT* area) = 0;
    virtual void OnFlimbContact(Flimb* flimb) = 0;
    virtual void ForgetObject(Flimb* flimb) = 0;
    virtual void OnFlimbExploded(Flimb* flimb) = 0;
    virtual void OnLevelLoaded() = 0;
    virtual void StampLand() = 0;
    virtual void ReleaseGraphics() = 0;
    virtual void LoadGraphics() = 0;

    // Drawing, within the landscape's frame draw.
    virtual void StepFrame() = 0;
    virtual void Draw() = 0;
    virtual void DrawBack() = 0;
    virtual void DrawExtra() = 0;
    virtual void ExtraPass() = 0;
    virtual void SetupWorldMatrix() = 0;

    // What the world asks of some kinds (the trap base gives the no-kind answer).
    virtual bool TakeMotionForResend() = 0;
    virtual bool HoldsFlimbOfGroup(uint8_t group) const = 0;
    virtual bool CarriesFlimb(const Flimb* flimb) const = 0;
    virtual uint8_t Group() const = 0;
    virtual void SetGroup(uint8_t group) = 0;
    virtual void TakeFrozenFlimb(int32_t energy, int32_t facing, float flimbSize, uint8_t frozen, int32_t timer,
                                 int32_t state) = 0;
    virtual bool IsOpen() const = 0;
    virtual int32_t FlimbEnergySetting() const = 0;
    virtual Primitive* GuiPart() = 0;

    // The world state hash: the common fields, then the kind's own state.
    virtual void HashCommonState(StateHasher& hasher) const = 0;
    virtual void HashState(StateHasher& hasher) const = 0;

    // Fields the world reads and writes (the rest of the common record is the trap base's).
    uint8_t zorder = 0;            // "zorder": behind the landscape
    uint8_t flimborder = 0;        // "flimborder": behind the flimbs
    uint8_t renderUnderShadow = 0; // "renderUnderShadow"
    uint8_t alive = 1;             // 0: deleted at the next update pass
    uint8_t visible = 1;
    uint32_t registration = 0;
    float rotation = 0.0f; // degrees; "trap_rotation"
    uint32_t id = 0;
    int32_t kind = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// Makes a registered kind's trap, its graphics loaded; null for a kind it cannot make. The
// trap factory installs it when the library loads; without it no trap is made.
using WorldTrapMaker = std::unique_ptr<WorldTrap> (*)(int32_t kind);
void SetWorldTrapMaker(WorldTrapMaker maker);
std::unique_ptr<WorldTrap> MakeWorldTrap(int32_t kind);
