/*
 * Releases flimbs one at a time from a limited stock and shows that stock as a tank image. Update
 * releases when releaseClock reaches releaseRate and carries the remainder over, so a clock of 110
 * at rate 100 leaves 10 for the next wait. Stock changes go through SetFlimbsLeft, which tells the
 * tank, and group changes through SetGroup, which reloads images and rebuilds it. The images in
 * parts_ are image-cache references, while sprite belongs to tank_, so the two are released
 * differently.
 */
#include "traps_flow/StartTrap.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "world/FlimbSpawning.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps_flow/FlowDrawing.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/StateHash.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const TrapKindRegistration kStartTrapRegistration(kTrapStart, [] { return std::unique_ptr<Trap>(new StartTrap); });

// Indexed by Part in LoadPart, so the order here must follow that enumeration.
constexpr const char* kPartNames[] = {"full_tank", "empty_tank", "base", "shock", "spark", "glow"};
constexpr int kStartProtectionBrush = 1;
constexpr int kStartProtectionMaterial = 2;
constexpr int kMaxProtectionProbes = 10000;
constexpr int kLastGoodProbe = 9998;
constexpr int kReleaseEffect = 33;
constexpr int kPairedFrames = 26;

int32_t NewStartGlowStep()
{
    // Gives 5 to 34 for a non-negative random number. It draws on SimRand, so an added or dropped
    // call shifts the numbers that later callers get.
    return SimRand() % 30 + 5;
}

} // namespace

StartTrap::StartTrap() : Trap(kTrapStart)
{
    activated = 1;
    animating = 1;
    glowStep = NewStartGlowStep();
    LoadGraphics();
}

StartTrap::~StartTrap()
{
    Release();
}

float StartTrap::SnapScale(float scale)
{
    // The sign is dropped and a value on a limit goes to the upper step: -1.2 gives 1, 1.5 gives
    // 2, 2.5 gives 3.
    const float s = std::fabs(scale);
    if (s < 0.75f)
        return 0.5f;
    if (s < 1.5f)
        return 1.0f;
    if (s < 2.5f)
        return 2.0f;
    return 3.0f;
}

void StartTrap::SetScale(float sx, float)
{
    scale_x = scale_y = SnapScale(sx);
}

uint8_t StartTrap::Direction() const
{
    return AngleToDirection(static_cast<int32_t>(rotation));
}

void StartTrap::GetSpawnPoint(int32_t& px, int32_t& py) const
{
    px = RoundToInt(x);
    py = RoundToInt(y);
    OffsetByDirection(Direction(), px, py, 0, RoundToInt(45.0f * scale_x));
}

uint8_t StartTrap::CheckedGroup(int32_t group)
{
    // The parameter is wide so that a raw level value is tested before narrowing; 256 cast first
    // would pass as group 0 unnoticed.
    if (group >= 0 && group <= 7)
        return static_cast<uint8_t>(group);
    WriteLog("Start trap: group %d is not a group (0..7), taken as 0\n", group);
    return 0;
}

void StartTrap::PulseGlow(bool keepGoing)
{
    // A step of 0 means the glow has gone out; SetEnabled(true) lights it again with a new step.
    if (glowStep == 0)
        return;
    // The level climbs to 255, falls to 0, then restarts with a step of 15 or stops. keepGoing
    // counts only at the bottom, so a glow under way still finishes its fade. With a step of 20,
    // 13 updates lead from 0 to 255 and 13 more back to 0.
    glowLevel += glowStep;
    if (glowLevel >= 255) {
        glowLevel = 255;
        glowStep = -std::abs(glowStep);
    } else if (glowLevel <= 0) {
        glowLevel = 0;
        glowStep = keepGoing ? 15 : 0;
    }
}

void StartTrap::Update()
{
    const uint32_t now = World().clock.updateCounter;
    // 1. The glow.
    PulseGlow(enabled && activated && flimbsLeft_ > 0);
    // 2. The flash.
    if (flashOn) {
        AnimSurface* sheet = parts_[kShock] ? parts_[kShock] : sprite;
        if (sheet && animating) {
            int32_t next = frame + 1;
            // At this rate the frames are used in pairs: the simulation steps over the even ones,
            // 0, 2, 4, and Draw shows the odd partner when alternateFrame is set.
            if (sheet->fps == kPairedFrames)
                next += next & 1;
            if (next >= sheet->frameCount)
                next = 0;
            frame = static_cast<uint8_t>(next);
        }
        // The flash stays on through flashStamp + 5 and ends on the update after.
        if (now - flashStamp > 5u)
            flashOn = false;
    }
    // 3. The gate.
    const uint32_t delay = MatchFlagSet() ? kMatchDelay : 0;
    // Returning here also skips the clock below, so no waiting time builds up while the start is
    // closed or empty.
    if (!activated || now < delay || flimbsLeft_ <= 0 || !enabled)
        return;
    // 4. A release.
    if (releaseClock >= releaseRate) {
        // A flash stamped for now to now + 2 but not yet showing is postponed to now + 3;
        // otherwise it starts at step 5 of this same update.
        if (!flashOn && flashStamp >= now && flashStamp <= now + 2)
            flashStamp = now + 3;
        else
            flashStamp = now;
        // A rate of 0 or less releases one flimb per update; the clock never runs away.
        releaseClock = releaseRate > 0 ? releaseClock - releaseRate : 0;
        // The stock drops before the spawn, so spawn.count and the test for the last release see
        // what remains.
        SetFlimbsLeft(flimbsLeft_ - 1);
        int32_t px = 0, py = 0;
        GetSpawnPoint(px, py);
        TrapRegistries& registries = World().traps;
        // Derived from slot 0 rather than toggled, so several releases write the same value while
        // slot 0 is unchanged.
        registries.passFlags[kTrapStart][1] = registries.passFlags[kTrapStart][0] ? 0 : 1;
        const uint8_t direction = Direction();
        const int32_t turnedFacing = direction == 1 || direction == 3 ? -facing : facing;
        FlimbSpawnArgs spawn;
        spawn.x = px;
        spawn.y = py;
        spawn.group = group_;
        // Truncation makes scale 0.5 size 0; 1, 2 and 3 stay as they are.
        spawn.size = static_cast<int8_t>(static_cast<int32_t>(scale_x));
        // Load bounds facing only from above, so a value such as -5 is brought into range here.
        spawn.facing = static_cast<int8_t>(std::clamp(turnedFacing, -1, 1));
        spawn.gravity = direction;
        spawn.attributes = 0;
        spawn.type = kSpawn;
        spawn.energy = static_cast<uint16_t>(spawnEnergy & 0xFFFF);
        spawn.ai = aiMask;
        spawn.originTrap = id;
        spawn.count = flimbsLeft_;
        SpawnFlimb(spawn);
        FireEvent(0, nullptr, false);
        if (flimbsLeft_ == 0) {
            // A full clock lets a refilled start release on its first open update instead of
            // waiting a whole interval.
            releaseClock = releaseRate;
            FireEvent(1, nullptr, false);
        }
        if (audible)
            PlayEffectAt(kReleaseEffect, px, py);
    }
    // 5. The flash starts at its stamp.
    if (now == flashStamp)
        flashOn = true;
    // 6. The clock runs.
    releaseClock = static_cast<int32_t>(
        std::min<int64_t>(int64_t(releaseClock) + kClockStep, std::numeric_limits<int32_t>::max()));
}

void StartTrap::ApplySettings(const StartSettings& settings)
{
    static constexpr float kScales[] = {0.5f, 1.0f, 2.0f, 3.0f};
    // Settings that are not given leave the trap unchanged. Load does not apply this range, so
    // Update must cope with rates outside 50 to 20000.
    if (settings.releaseRate)
        releaseRate = std::clamp(*settings.releaseRate, 50, 20000);
    if (settings.flimbsLeft)
        SetFlimbsLeft(std::clamp(*settings.flimbsLeft, 0, 999));
    if (settings.facing)
        facing = std::clamp(*settings.facing, -1, 1);
    if (settings.scaleChoice)
        SetScale(kScales[std::clamp(*settings.scaleChoice, 0, 3)], 0.0f);
    if (settings.activated)
        activated = *settings.activated ? 1 : 0;
    if (settings.applyProtection)
        applyProtection = *settings.applyProtection;
}

void StartTrap::Activate(Flimb* by)
{
    // Groups above 7 are ignored, since CheckedGroup would turn them into group 0.
    if (by && by->group != group_ && by->group <= 7)
        SetGroup(by->group);
    activated = 1;
}

void StartTrap::Deactivate()
{
    // With the stock emptied, a later Activate alone releases nothing; SetEnabled(false) keeps the
    // stock.
    SetFlimbsLeft(0);
    activated = 0;
}

void StartTrap::SetEnabled(bool on)
{
    enabled = on ? 1 : 0;
    if (on) {
        glowLevel = 0;
        glowStep = NewStartGlowStep();
        activated = 1;
    } else {
        activated = 0;
    }
}

void StartTrap::SetGroup(uint8_t group)
{
    group = CheckedGroup(group);
    if (group == group_)
        return;
    group_ = group;
    // The slots must be emptied first, because LoadPart leaves a filled slot alone.
    ReleasePart(kGlow);
    ReleasePart(kFullTank);
    LoadPart(kGlow, group_);
    LoadPart(kFullTank, group_);
    RebuildTank();
    // Takes the rebuilt tank through its whole range, whatever the stock was: a stock of 20 gives
    // ShowStock(999, 0), then ShowStock(0, 20).
    const int32_t stock = flimbsLeft_;
    flimbsLeft_ = 999;
    SetFlimbsLeft(0);
    SetFlimbsLeft(stock);
}

void StartTrap::SetFlimbsLeft(int32_t count)
{
    const int32_t before = flimbsLeft_;
    flimbsLeft_ = count;
    tank_.ShowStock(before, count);
}

void StartTrap::Draw()
{
    // The image is drawn opaque when visible, faint otherwise; the trap's own alpha (saved
    // with the level) stays as it is.
    const uint8_t ownAlpha = alpha;
    alpha = visible ? 255 : 64;
    Trap::Draw();
    alpha = ownAlpha;
    const float radians = DegreesToRadians(rotation);
    const float px = std::trunc(x), py = std::trunc(y);
    // Looks only: the text placement uses the platform's sin and cos.
    const float tx = px - std::sin(radians) * 122.0f * scale_x;
    // At rotation 0 the number stands at y - 122 * scale_y; at 90 degrees it stands at x - 122 *
    // scale_x instead.
    const float ty = py - std::cos(radians) * 122.0f * scale_y;
    DrawTextAt(0, tx, ty, 0xFFFFFFFFu, StringPrintf("%d", flimbsLeft_), radians);
    if (flashOn) {
        AnimSurface* shock = parts_[kShock];
        int32_t shown = frame;
        if (shock && animating && (frame & 1) == 0 && shock->fps == kPairedFrames && Simulation().alternateFrame)
            shown = frame + 1;
        ImageDraw how;
        how.frame = shown;
        how.scaleX = scale_x;
        how.scaleY = scale_y;
        how.radians = radians;
        DrawImageAt(shock, x, y, how);
    }
    if (enabled) {
        ImageDraw how;
        how.scaleX = scale_x;
        how.scaleY = scale_y;
        how.radians = radians;
        how.alpha = static_cast<uint8_t>(std::clamp(glowLevel, 0, 255));
        DrawImageAt(parts_[kGlow], x, y, how);
    }
}

void StartTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    XmlAddChildInt(node, "groupID", group_);
    XmlAddChildInt(node, "releaserate", releaseRate);
    XmlAddChildInt(node, "flimbCount", flimbsLeft_);
    XmlAddChildText(node, "scale", StringPrintf("%.4f", scale_x));
    XmlAddChildInt(node, "facing", facing);
    XmlAddChildInt(node, "apply_protection", applyProtection ? 1 : 0);
    XmlAddChildInt(node, "activated", activated ? 1 : 0);
    XmlAddChildInt(node, "spawn_energy", spawnEnergy);
    XmlAddChildInt(node, "spawn_energy_delta", spawnEnergyDelta);
    XmlAddChildInt(node, "ai", aiMask);
}

void StartTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    SetGroup(CheckedGroup(XmlGetTagInt(node, "groupID", defaults, 0)));
    releaseRate = XmlGetTagInt(node, "releaserate", defaults, kDefaultRate);
    // A full clock makes the first release come as soon as the gate in Update opens.
    releaseClock = releaseRate;
    SetFlimbsLeft(XmlGetTagInt(node, "flimbCount", defaults, 0));
    scale_x = scale_y = XmlGetTagFloat(node, "scale", defaults, 1.0f);
    facing = std::min(XmlGetTagInt(node, "facing", defaults, 0), 1);
    applyProtection = XmlGetTagBool(node, "apply_protection", defaults);
    activated = XmlGetTagBool(node, "activated", defaults) ? 1 : 0;
    spawnEnergy = std::min(XmlGetTagInt(node, "spawn_energy", defaults, kMaxEnergy), kMaxEnergy);
    spawnEnergyDelta = XmlGetTagInt(node, "spawn_energy_delta", defaults, 0);
    aiMask = static_cast<uint8_t>(XmlGetTagInt(node, "ai", defaults, 0));
}

void StartTrap::StampLand()
{
    Landscape* land = GameLandscape();
    if (!land || !land->Width())
        return;
    const int32_t px = RoundToInt(x), py = RoundToInt(y);
    if (visible && sprite) {
        const uint32_t affected = zorder ? ~6u : kAllMaterials;
        const uint32_t colour = 0xFF000000u | (tint & 0xFFFFFFu);
        // Stamped once as it is and once mirrored, so the stamped area covers both outlines.
        for (const float sx : {scale_x, -scale_x})
            land->BashPrimitiveAt(sprite, kStartProtectionMaterial, sx, scale_y, rotation, affected, BashOptions{},
                                  colour, false, nullptr, px, py);
    }
    if (!applyProtection)
        return;
    const uint8_t direction = Direction();
    int32_t sx = px, sy = py;
    OffsetByDirection(direction, sx, sy, 0, 10);
    // Walks one unit per probe, starting 10 units out, until land is hit, then sets the brush one
    // unit further: a hit on probe 1 puts it at 11. Hits on probes 9999 and 10000 count as
    // failures.
    for (int probe = 1; probe <= kMaxProtectionProbes; ++probe) {
        if (land->HitTestPoint(sx, sy) != 0) {
            if (probe > kLastGoodProbe)
                break;
            OffsetByDirection(direction, sx, sy, 0, 1);
            land->BashBrush(kStartProtectionBrush, 1, direction, 0, kStartProtectionMaterial, false, kAllMaterials,
                            nullptr, 0xFF808080u, sx, sy);
            return;
        }
        OffsetByDirection(direction, sx, sy, 0, 1);
    }
    WriteLog("start protection failed for group %d!\n", group_);
}

void StartTrap::LoadPart(Part part, uint8_t group)
{
    if (!parts_[part])
        parts_[part] = LoadTrapSprites(kPartNames[part], kind, group);
}

void StartTrap::ReleasePart(Part part)
{
    if (parts_[part]) {
        ImageCache::ReleaseImage(parts_[part]);
        parts_[part] = nullptr;
    }
}

void StartTrap::RebuildTank()
{
    tank_.Build(parts_[kFullTank], parts_[kEmptyTank]);
    // Must run after a change to either tank part, as sprite has to follow the image tank_ now
    // holds.
    sprite = tank_.Image();
}

void StartTrap::LoadGraphics()
{
    LoadPart(kFullTank, group_);
    LoadPart(kEmptyTank, group_);
    LoadPart(kBase, group_);
    LoadPart(kGlow, group_);
    LoadPart(kShock, 0);
    LoadPart(kSpark, 0);
    RebuildTank();
    const int32_t stock = flimbsLeft_;
    flimbsLeft_ = 999;
    SetFlimbsLeft(0);
    SetFlimbsLeft(stock);
}

void StartTrap::Release()
{
    // ReleasePart nulls each slot, so a second call, as from the destructor after ReleaseGraphics,
    // releases nothing twice.
    for (int part = 0; part < kPartCount; ++part)
        ReleasePart(static_cast<Part>(part));
    // The trap image is the tank's own copy, not an image-cache reference.
    sprite = nullptr;
    tank_.Clear();
}

void StartTrap::ReleaseGraphics()
{
    Release();
}

void StartTrap::CopyKindFields(const Trap& source)
{
    const auto& start = static_cast<const StartTrap&>(source);
    releaseRate = start.releaseRate;
    releaseClock = start.releaseClock;
    facing = start.facing;
    spawnEnergy = start.spawnEnergy;
    spawnEnergyDelta = start.spawnEnergyDelta;
    aiMask = start.aiMask;
    applyProtection = start.applyProtection;
    flashOn = start.flashOn;
    flashStamp = start.flashStamp;
    glowLevel = start.glowLevel;
    glowStep = start.glowStep;
    secondUniverse_ = start.secondUniverse_;
    // SetGroup returns early for an equal group, so the stock must be set separately in either
    // case.
    SetGroup(start.group_);
    SetFlimbsLeft(start.flimbsLeft_);
}

void StartTrap::ResetRuntime()
{
    // The copy made its own images and tank in its constructor and SetGroup; the base
    // field copy handed it the source's trap image pointer, which is put back here.
    sprite = tank_.Image();
}

void StartTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(group_);
    hasher.Add(releaseRate);
    hasher.Add(releaseClock);
    hasher.Add(flimbsLeft_);
    hasher.Add(facing);
    hasher.Add(spawnEnergy);
    hasher.Add(aiMask);
    hasher.Add(flashOn);
    hasher.Add(flashStamp);
    // The glow is hashed too because its step comes from SimRand.
    hasher.Add(glowLevel);
    hasher.Add(glowStep);
}
