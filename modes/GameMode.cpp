/*
 * Supplies the rules that every game mode starts from, together with the table and factory that
 * turn an index, name or prefix into a mode. A match begins with StartMatch, which clears the
 * per-match state; UpdateMessages then drives the modifiers, the lose check and the notices, while
 * IsMatchOver looks for the end. Events such as exits, blasts and collected qdots arrive through
 * the hooks, many of them empty here for derived modes to fill. The rules read and change the game
 * only through World and Effects, so they keep no flimbs or traps of their own. A result code set
 * by SetResult overrides the other end tests.
 */
#include "modes/GameMode.h"

#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "world/GameHooks.h"
#include "media/KeyTables.h"
#include "modes/CaptureTheFlimbMode.h"
#include "modes/CorralTheFlimbMode.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/GameModifier.h"
#include "modes/MatchEffects.h"
#include "modes/MatchOptions.h"
#include "modes/MatchWorld.h"
#include "modes/ModeServices.h"
#include "modes/ModeStateHasher.h"
#include "modes/MultiverseMatchMode.h"
#include "modes/ProcureTheParticleMode.h"
#include "modes/QuantumLoopMode.h"
#include "modes/QuantumQuarrelMode.h"
#include "modes/ScorePanels.h"
#include "modes/SuperSynergyMode.h"
#include "world/BindableAction.h"

#include <cmath>
#include <utility>

namespace {

// The row number is the mode index, so the order must match the switch in Create. The null row
// ends the name searches and also answers for a bad index. Prefixes can mislead: "ctf" finds index
// 2, while Capture The Flimb at index 1 has "kpt".
constexpr GameModeInfo kModeTable[kModeCount + 1] = {
    {"CorralTheFlimb", "Corral The Flimb", "dm"},
    {"CaptureTheFlimb", "Capture The Flimb", "kpt"},
    {"ProcureTheParticle", "Procure The Particle", "ctf"},
    {"QuantumQuarrel", "Quantum Quarrel", "lcs"},
    {"MultiverseMatch", "Multiverse Match", "ar"},
    {"QuantumLoop", "Quantum Loop", "tl"},
    {"SuperSynergy", "Super Synergy", "ss"},
    {nullptr, nullptr, nullptr},
};

constexpr int kExitEffect = 29;
constexpr float kBeamOffset = 75.0f;
constexpr int kSlugBlastRadius = 50;

} // namespace

// A bad index gives the null row, not an error, so callers must check the strings for null before
// using them.
const GameModeInfo& GameMode::Info(int index)
{
    return index >= 0 && index < kModeCount ? kModeTable[index] : kModeTable[kModeCount];
}

std::unique_ptr<GameMode> GameMode::Create(int index)
{
    switch (index) {
    case 0: return std::make_unique<CorralTheFlimbMode>();
    case 1: return std::make_unique<CaptureTheFlimbMode>();
    case 2: return std::make_unique<ProcureTheParticleMode>();
    case 3: return std::make_unique<QuantumQuarrelMode>();
    case 4: return std::make_unique<MultiverseMatchMode>();
    case 5: return std::make_unique<QuantumLoopMode>();
    case 6: return std::make_unique<SuperSynergyMode>();
    default: return nullptr;
    }
}

// The match is exact, including case. An unknown name is logged and gives index 0, so the result
// is always a mode that Create can build; IndexFromPrefix falls back the same way but silently.
int GameMode::IndexFromName(const std::string& name)
{
    for (int i = 0; kModeTable[i].keyName; ++i)
        if (name == kModeTable[i].keyName)
            return i;
    WriteLog("WARNING: unknown game mode [%s]; the rescue mode is played\n", name.c_str());
    return 0;
}

int GameMode::IndexFromPrefix(const std::string& prefix)
{
    for (int i = 0; kModeTable[i].prefix; ++i)
        if (prefix == kModeTable[i].prefix)
            return i;
    return 0;
}

MatchWorld& GameMode::World()
{
    return CurrentMatchWorld();
}

MatchEffects& GameMode::Effects()
{
    return CurrentMatchEffects();
}

// Calls made here reach the base versions only, since the derived part does not exist yet. The
// match options are shared, not kept per mode, so a match's own options have to be set after its
// mode is built.
GameMode::GameMode()
{
    ResetStatLabels();
    BuildCommandList();
    ResetMatchOptions();
}

GameMode::~GameMode() = default;

void GameMode::ResetStatLabels()
{
    statLabels = {TranslateText("Saved"), TranslateText("Out"), TranslateText("Left")};
}

// Must run before each match, as the counters and the shown-once flags would otherwise carry over
// from the last one.
void GameMode::StartMatch()
{
    freezeCount = 0;
    loseStreak = 0;
    loseCheckFinished = false;
    doppelHintShown = false;
    for (auto& modifier : modifiers)
        modifier->Reset();
    objectiveText = GetObjectiveText();
    winningGroup = kNoGroup;
    resultCode = kResultRunning;
    // BuildCommandList appends and the constructor has already filled the list, so without the
    // clear each start would add every command again.
    commands.clear();
    BuildCommandList();
    MarkMatchStarted();
    trackedGroup = -1;
}

// Ends the match once nothing is left to release and nobody is still on the way. The sum runs over
// all groups: 5 live with flag16 at 4 leaves 1 and the match goes on, while 5 and 5 leave 0. More
// than 10 particles also hold the end back.
bool GameMode::MultiplayerEndTest()
{
    const MatchWorld& world = World();
    if (world.CountUnreleased(kAllGroups, false) != 0)
        return false;
    int32_t onTheirWay = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupTally tally = world.Tally(g);
        onTheirWay += tally.live - tally.flag16;
    }
    return onTheirWay <= 0 && world.MatchState() == 1 && world.ParticleCount() <= 10;
}

bool GameMode::IsMatchOver()
{
    if (resultCode != kResultRunning)
        return true;
    const MatchWorld& world = World();
    // Before the first update the world can look just as empty as a finished one, so the match
    // cannot end yet.
    if (world.UpdateCounter() == 0)
        return false;
    if (world.IsMultiplayerMatch())
        return MultiplayerEndTest();
    if (world.CountUnreleased(kAllGroups, false) > 0 || world.MatchState() != 1 || world.ParticleCount() > 10)
        return false;
    const int local = world.LocalGroup();
    // A holding trap of the local group can keep the level open even when no flimb is present;
    // traps of other groups do not matter.
    for (const FrozenFlimbTrapInfo& trap : world.FrozenFlimbTraps())
        if (trap.group == local && trap.hold)
            return false;
    return MatchFigures::Present(world, local >= 0 && local < kGroupCount ? local : kAllGroups) == 0;
}

// Does nothing during playback, while the client is held or for a spectator. CheckLose is repeated
// on each call until something sets loseCheckFinished.
void GameMode::UpdateMessages()
{
    const MatchWorld& world = World();
    if (world.PlaybackRunning() || world.ClientHold() || world.LocalIsSpectator())
        return;
    for (auto& modifier : modifiers)
        modifier->GameUpdate();
    if (!loseCheckFinished)
        CheckLose();
    const int local = world.LocalGroup();
    if (doppelHintShown || local < 0 || local >= kGroupCount)
        return;
    const GroupTally tally = world.Tally(local);
    // The total must be above zero, or an empty group would pass as 0 equal to 0. With 4 flimbs,
    // all 4 doppeled and none unreleased, the notice appears once and doppelHintShown blocks it
    // until the next StartMatch.
    if (world.CountUnreleased(local, true) == 0 && tally.doppeled == tally.total && tally.total > 0) {
        Effects().PostNotice(TranslateText("You have only Doppeled flimbs remaining.  Press ") +
                             KeyNameForAction("SuperNova") + TranslateText(" to go SuperNova and remove them."));
        doppelHintShown = true;
    }
}

void GameMode::NotifyModifiers()
{
    for (auto& modifier : modifiers)
        modifier->Notify();
}

void GameMode::SaveProgress()
{
    if (!World().IsMultiplayerMatch())
        CurrentProfile().SaveStats();
}

void GameMode::CreateStatsWidget(xmlNode*)
{
    const MatchWorld& world = World();
    qdotTotal = world.CountTrapsOfKind(kTrapKindQdot);
    // In mode 4 the traps are shared out among the enabled groups, so 12 traps and 3 groups give a
    // goal of 4 each. The division drops any remainder, and the test for zero guards it.
    if (modeIndex == 4) {
        const int universes = world.CountEnabledGroups();
        if (universes > 0)
            qdotTotal /= universes;
    }
    qdotCounts.fill(0);
    for (auto& display : hudStats)
        if (display) {
            display->SetValue(0);
            display->SetText("0");
        }
}

void GameMode::OnGoalReached(int, int32_t) {}
void GameMode::OnFlimbDied(int32_t) {}
void GameMode::ReservedHookB(int) {}
void GameMode::OnPickup(int32_t, int32_t) {}

// An unknown flimb ends the call at once. One that is found is always retired, even if the exit is
// unknown or status bit 8 is set, but then it earns no credit, sound or beam. Retiring comes last,
// after the steps that still use the flimb.
void GameMode::OnFlimbExited(int32_t flimbId, int32_t exitTrapId)
{
    MatchWorld& world = World();
    FlimbInfo flimb;
    if (!world.FindFlimb(flimbId, flimb))
        return;
    // The list is kept in a local because the chosen exit is a pointer into it.
    const std::vector<ExitInfo> exits = world.Exits();
    const ExitInfo* exit = nullptr;
    for (const ExitInfo& candidate : exits)
        if (candidate.id == exitTrapId)
            exit = &candidate;
    if (exit && !(flimb.status & 8)) {
        Effects().PlayEffectAt(kExitEffect, flimb.x, flimb.y);
        OnGoalReached(exit->group, flimbId);
        world.CreditFlimb(exit->group, flimbId);
        if (CurrentMatchOptions().beamEffects) {
            float dx = 0.0f, dy = 0.0f;
            // The beam is moved along one axis, scaled with the exit: direction 1 at x 400 and
            // scale 1 puts it at 325. Other direction values leave it at the exit's own position.
            switch (exit->direction) {
            case 0: dx = kBeamOffset * exit->scaleX; break;
            case 1: dx = -kBeamOffset * exit->scaleX; break;
            case 2: dy = kBeamOffset * exit->scaleY; break;
            case 3: dy = -kBeamOffset * exit->scaleY; break;
            default: break;
            }
            world.SpawnBeamUp(exit->x + dx, exit->y + dy);
        }
    }
    world.RetireExitedFlimb(flimbId);
}

void GameMode::OnObjectLost(int32_t) {}
void GameMode::OnFlimbEvent(int32_t, int, int) {}

// Only a source that still exists and has status bit 0x80 can shatter slugs.
void GameMode::OnBlast(int32_t sourceFlimbId, float x, float y, int)
{
    MatchWorld& world = World();
    FlimbInfo source;
    if (!world.FindFlimb(sourceFlimbId, source) || !(source.status & 0x80))
        return;
    const long bx = std::lround(x), by = std::lround(y);
    for (const SlugTrapInfo& slug : world.SlugTraps()) {
        if (!slug.active)
            continue;
        const long dx = std::lround(slug.x) - bx, dy = std::lround(slug.y) - by;
        // Comparing squares avoids a root, and the edge itself is outside: offsets 30 and 40 give
        // 2500 and spare the slug, 30 and 39 give 2421 and shatter it.
        if (dx * dx + dy * dy < long(kSlugBlastRadius) * kSlugBlastRadius)
            world.ShatterSlug(slug.id);
    }
}

// State 2 is ignored. State 0 reaches the command as a release and other states as a press, so
// handlers hear both ends of a key stroke.
bool GameMode::OnKey(int code, int state, const IInputDevice* device)
{
    if (state == 2)
        return false;
    const std::string key = KeyNameFromCode(device, code);
    if (key.empty())
        return false;
    const std::string command = KeyBindings::CommandForKey(key);
    return !command.empty() && RunCommand(command, state != 0);
}

// Any code other than kResultRunning makes IsMatchOver true from the next call. The group tells
// whose side the code describes, which ModeSettledResult relies on.
void GameMode::SetResult(int32_t code, int32_t group)
{
    resultCode = code;
    winningGroup = group;
}

void GameMode::DecideResult() {}

int32_t GameMode::GetTrackedGroup()
{
    return trackedGroup;
}

bool GameMode::AcceptsFlimb(int32_t)
{
    return true;
}

bool GameMode::IsFlimbControllable(int32_t flimbId)
{
    FlimbInfo flimb;
    return World().FindFlimb(flimbId, flimb) && (flimb.flags & 8);
}

bool GameMode::MayIssueMorph(int32_t, int)
{
    return true;
}

// True only for the pickup that brings the count exactly to the total: with a total of 4 the
// fourth gives true, the third and a fifth give false. Mode 5 credits the local group without
// looking the flimb up; other modes use the flimb's own group.
bool GameMode::OnQdotCollected(int32_t flimbId)
{
    const MatchWorld& world = World();
    if (world.PlaybackRunning())
        return false;
    int group = world.LocalGroup();
    if (modeIndex != 5) {
        FlimbInfo flimb;
        if (!world.FindFlimb(flimbId, flimb))
            return false;
        group = flimb.group;
    }
    if (group < 0 || group >= kGroupCount)
        return false;
    return ++qdotCounts[size_t(group)] == qdotTotal;
}

uint32_t GameMode::NextFlimbId(int, int, int, int)
{
    return World().TakeFlimbId();
}

void GameMode::BuildPreGamePanel(PrimContainer*) {}

bool GameMode::AcceptCommand(const uint8_t*, size_t)
{
    return true;
}

void GameMode::CheckLose() {}

std::string GameMode::SaveMatchRecording(const std::string& outPath)
{
    return Effects().SavePlayback(outPath);
}

int32_t GameMode::GetLocalQdotCount()
{
    const int local = World().LocalGroup();
    return local >= 0 && local < kGroupCount ? qdotCounts[size_t(local)] : 0;
}

int GameMode::GetActiveGroup()
{
    return World().LocalGroup();
}

bool GameMode::IsSinglePlayerAid()
{
    return !World().IsMultiplayerMatch();
}

// Counts up to 254 and then answers 255 without counting on, so the value always fits in a byte
// and never wraps to 0.
int GameMode::CountFreeze()
{
    if (freezeCount >= 254)
        return 255;
    return ++freezeCount;
}

// Server state 4 is the one that thaws; in any other state the same call asks for a freeze.
void GameMode::ToggleFreeze()
{
    MatchEffects& effects = Effects();
    if (effects.ServerState() == 4)
        effects.ThawServer();
    else
        effects.FreezeServer();
}

void GameMode::BuildCommandList()
{
    for (const BindableAction& action : BindableActions())
        commands.push_back(ModeCommand{action.name, action.handler, action.category, action.description});
}

std::string GameMode::GetObjectiveText()
{
    std::string text;
    const MatchOptions& options = CurrentMatchOptions();
    if (options.allowPaint)
        text += TranslateText("Statues placing is enabled.");
    if (options.allowStun)
        text += "\n" + TranslateText("Flimb stunning is enabled.");
    return text;
}

void GameMode::OnFlimbCreated(int32_t) {}
void GameMode::OnFlimbTypeChange(int32_t, int, int) {}

// A group outside 0 to 255 cannot serve as a filter and widens the selection to all groups.
int GameMode::SelectionFilter()
{
    const int group = GetActiveGroup();
    return group >= 0 && group <= 255 ? group : kAllGroups;
}

bool GameMode::AcceptsFileType(int fileType)
{
    return fileType == 0 || fileType == 1;
}

// The match state every peer shares. What only concerns the local player (the notices
// already shown, the lose-check streak, the player's own modifier uses) stays out.
void GameMode::HashState(ModeStateHasher& hasher) const
{
    // Add only values that peers in agreement must share; a purely local one would make their
    // hashes differ.
    hasher.Add(modeIndex);
    hasher.Add(resultCode);
    hasher.Add(winningGroup);
    hasher.Add(trackedGroup);
    hasher.Add(qdotTotal);
    for (int32_t count : qdotCounts)
        hasher.Add(count);
    hasher.Add(freezeCount);
    // The rules are hashed along with the score, so peers playing under different options differ
    // even while their counts match.
    const MatchOptions& options = CurrentMatchOptions();
    for (bool flag : {options.allowPaint, options.allowStun, options.doubleFall, options.stickyGibs,
                      options.explosionPhysics, options.explodingGibs, options.contagiousNova,
                      options.shatterDoppel, options.beamEffects})
        hasher.Add(flag);
    hasher.Add(options.explosionMag);
    hasher.Add(options.doubleSpeedMorph);
}

// Entries without a handler are passed over and the search goes on, so false means that no handler
// ran.
bool GameMode::RunCommand(const std::string& name, bool pressed)
{
    for (const ModeCommand& command : commands)
        if (command.name == name && command.handler) {
            command.handler(pressed ? 1 : 0);
            return true;
        }
    return false;
}

// The mode keeps ownership of the modifier returned. Null means this match has none with that id.
GameModifier* GameMode::FindModifier(int id) const
{
    for (const auto& modifier : modifiers)
        if (modifier->modifierType == id)
            return modifier.get();
    return nullptr;
}

// With no modifiers the answer is true, as there is nothing to wait for.
bool GameMode::AllModifiersReady() const
{
    for (const auto& modifier : modifiers)
        if (!modifier->IsReady())
            return false;
    return true;
}

// An empty string doubles as the mark for not yet built, so a mode with no objective text builds
// it again on each call. Later option changes do not show until the text is rebuilt.
const std::string& GameMode::GetObjectiveTextCached()
{
    if (objectiveText.empty())
        objectiveText = GetObjectiveText();
    return objectiveText;
}

// Starts from a fresh hasher each time, so equal state gives an equal value however often it is
// asked. HashState is virtual, which lets a derived mode add its own fields.
uint64_t GameMode::StateHash() const
{
    ModeStateHasher hasher;
    HashState(hasher);
    return hasher.Value();
}
