// The controller's groups: action budgets and statistics, the groups' Start, Exit and
// Camera traps, orders and new flimbs, samples, and the level's announcements and music.
#include "game/GameController.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "world/GameHooks.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "traps/Trap.h"
#include "world/ActionChecks.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldState.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int kMessageEffect = 12;
constexpr int kAlternativeMessageEffect = 37;

// The number is unsigned, so one upper bound is enough. The value 255, which some functions below
// take as "all groups", fails this test.
bool IsGroup(uint8_t group)
{
    return group < kControllerGroups;
}

// Keeps the registry's order, so the "first" trap found by the callers below is the first in that
// order.
std::vector<Trap*> GroupTraps(int32_t kind, uint8_t group)
{
    std::vector<Trap*> found;
    for (Trap* trap : GetTrapsOfKind(static_cast<uint32_t>(kind)))
        if (trap->Group() == group)
            found.push_back(trap);
    return found;
}

// A function-local static exists from its first use, whichever file asks first. The captions are
// empty until RefreshFlimbTypeCaptions has run.
std::array<std::string, kFlimbTypeCount>& Captions()
{
    static std::array<std::string, kFlimbTypeCount> captions;
    return captions;
}

} // namespace

int32_t SumGroupStat(uint8_t group)
{
    if (!IsGroup(group))
        return 0;
    // The counts are single bytes but the sum is 32 bits wide, so 200 + 100 gives 300 and does not
    // wrap.
    int32_t sum = 0;
    for (uint8_t count : Controller().stats[group].actionCounts)
        sum += count;
    return sum;
}

// Group 255 asks for the total of the groups in use; another number outside the table scores 0.
int32_t GetGroupScore(uint8_t group)
{
    const GameController& controller = Controller();
    if (group == 255) {
        int32_t sum = 0;
        for (size_t g = 0; g < controller.groups.size(); ++g)
            if (controller.groups[g].inUse)
                sum += controller.stats[g].score;
        return sum;
    }
    return IsGroup(group) ? controller.stats[group].score : 0;
}

// Group 255 adds up every tally row, without the in-use test that GetGroupScore makes.
int32_t CountGroupFlimbs(uint8_t group)
{
    const GroupTallies& tallies = World().tallies;
    if (group == 255) {
        int32_t sum = 0;
        for (const auto& row : tallies)
            sum += row[kTallyAlive];
        return sum;
    }
    return IsGroup(group) ? tallies[group][kTallyAlive] : 0;
}

Trap* FindStartTrapOfGroup(uint8_t group)
{
    for (Trap* trap : GroupTraps(kTrapStart, group))
        if (trap->activated)
            return trap;
    return nullptr;
}

Trap* FindExitTrapOfGroup(uint8_t group)
{
    for (Trap* trap : GroupTraps(kTrapExit, group))
        if (trap->IsOpen())
            return trap;
    return nullptr;
}

// Takes the first camera whatever its state, while the start and exit look-ups want an activated
// or an open trap.
Trap* FindCameraTrapOfGroup(uint8_t group)
{
    const std::vector<Trap*> cameras = GroupTraps(kTrapCamera, group);
    return cameras.empty() ? nullptr : cameras.front();
}

void StopGroupSupply(uint8_t group)
{
    for (Trap* trap : GroupTraps(kTrapStart, group))
        trap->SetFlimbsLeft(0);
    // Copier traps are not filtered by group: in a local session, stopping one group empties all
    // of them.
    if (Controller().sessionKind == kSessionLocal)
        for (Trap* trap : GetTrapsOfKind(kTrapCopier))
            trap->SetFlimbsLeft(0);
}

void DetonateGroup(uint8_t group)
{
    if (group >= kControllerGroups)
        return;
    Controller().detonation[group] = 1;
    // The supply is cut before the flimbs already out are staggered.
    StopGroupSupply(group);
    StaggerGroupFlimbs(group);
}

void AnnounceMessage(const std::string& text, bool alternativeSound)
{
    Controller().messages.Add(text, -1);
    soundManager.PlayEffect(alternativeSound ? kAlternativeMessageEffect : kMessageEffect, 1.0f, true, 0.0f, 0.0f);
}

// Captions are stored already translated, so this has to run again after a change of language. The
// mode's texts are refreshed last, when the new captions are in place.
void RefreshFlimbTypeCaptions()
{
    for (int type = 0; type < kFlimbTypeCount; ++type)
        Captions()[static_cast<size_t>(type)] = TranslateText(FlimbTypeName(type));
    if (CurrentGameMode())
        ModeRefreshTexts();
}

// Returns a reference, so a type out of range gets a static empty string that outlives the call.
const std::string& FlimbTypeCaption(int type)
{
    static const std::string none;
    return type >= 0 && type < kFlimbTypeCount ? Captions()[static_cast<size_t>(type)] : none;
}

void DisableUnusedGroupTraps()
{
    const auto& groups = Controller().groups;
    for (uint8_t group = 0; group < kControllerGroups; ++group) {
        if (groups[group].inUse)
            continue;
        for (int32_t kind : {kTrapStart, kTrapExit}) {
            for (Trap* trap : GroupTraps(kind, group)) {
                trap->SetEnabled(false);
                trap->visible = 0;
            }
        }
    }
}

// Counts each exit of the group, open or not.
void SumExitCounters(uint8_t group, int32_t& takenIn, int32_t& wanted)
{
    takenIn = 0;
    wanted = 0;
    for (const Trap* trap : GroupTraps(kTrapExit, group)) {
        takenIn += trap->FlimbsTakenIn();
        wanted += trap->FlimbsWanted();
    }
}

// Stores the samples along with the index at which each run of equal values begins. Samples 2, 2,
// 5 give values {2, 2, 5}, runStarts {0, 2} and count 3.
void RecordGroupSample(uint8_t group, uint8_t value)
{
    if (!IsGroup(group)) {
        WriteLog("WARNING: sample of group %d is outside the group table; not recorded\n", group);
        return;
    }
    GroupSamples& samples = Controller().counters.samples[group];
    if (samples.count < kGroupSampleLimit) {
        if (samples.values.empty() || samples.values.back() != value)
            samples.runStarts.push_back(samples.count);
        samples.values.push_back(value);
    }
    // Goes on counting past the limit, when values and runStarts no longer grow.
    ++samples.count;
}

// Adds up the lengths of the runs whose value differs from the group. For group 2 with samples 2,
// 2, 5, the run from 0 to 2 is its own and the run from 2 to 3 is not, so the result is 1.
uint32_t CountSamplesNotOwn(uint8_t group)
{
    if (!IsGroup(group))
        return 0;
    const GroupSamples& samples = Controller().counters.samples[group];
    uint32_t count = 0;
    for (size_t run = 0; run < samples.runStarts.size(); ++run) {
        const uint32_t start = samples.runStarts[run];
        // The last run goes on through the samples counted beyond the stored ones.
        const uint32_t end = run + 1 < samples.runStarts.size() ? samples.runStarts[run + 1] : samples.count;
        // A run start is recorded only together with a stored value, so this index lies within
        // values.
        if (samples.values[start] != group)
            count += end - start;
    }
    return count;
}

// The match is exact and case-sensitive. An unknown prefix gives 0, the same as "s".
int32_t LevelPrefixIndex(const std::string& prefix)
{
    static constexpr const char* kPrefixes[] = {"s", "m", "f"};
    for (int32_t i = 0; i < 3; ++i)
        if (prefix == kPrefixes[i])
            return i;
    return 0;
}

void CheckCheatWord(const std::string& typed)
{
    if (!typed.empty() && typed == "quelp")
        WriteLog("CHEAT MODE ACTIVATED!\n");
}

void PlayLevelMusic()
{
    const std::string& music = Controller().currentLevel.music;
    // A level without music leaves whatever is playing untouched.
    if (music.empty())
        return;
    const float volume = Controller().sessionKind == kSessionNetworked ? 0.6f : 1.0f;
    soundManager.PlayMusic(music, true, false, volume);
}
