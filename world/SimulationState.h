#pragma once
// The simulation's part of the game controller (game/GameController.h derives from it): the
// run state, the groups' action budgets and statistics, the per-level counters, the session
// kind and the view flags the world reads. One object (Simulation(), the game controller);
// main thread only.
#include "platform/gfx/D3DTypes.h"
#include "world/MessageLog.h"
#include "world/PlayerRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kActionCount = 11;        // the order types 0..10 ("Clob" ... "Walk")
constexpr uint8_t kUnlimitedUses = 199; // remaining uses of 199 or more never run out
constexpr int kControllerGroups = 8;
// Samples kept per group by RecordGroupSample; later ones are only counted.
constexpr uint32_t kGroupSampleLimit = 4096;
// A group's gravity setting that lets the view keep its direction.
constexpr uint8_t kAnyGravity = 4;

enum RunState : int32_t { kRunNone = 0, kRunRunning = 1, kRunPaused = 2 };
enum SessionKind : int32_t { kSessionLocal = 0, kSessionNetworked = 1 };

// One group of the level, as the level's group record gives it.
struct GroupEntry {
    uint8_t inUse = 0;
    uint8_t listed = 0; // open to players; written to the level configuration
    std::array<uint8_t, kActionCount> uses{}; // remaining uses of each action
    uint8_t team = 0;   // whose players control the group
    uint8_t reserved = 0;
    uint8_t gravity = 0; // 0..3, kAnyGravity
};

struct GroupStatistics {
    int16_t score = 0;
    std::array<uint8_t, kActionCount> actionCounts{};
    uint16_t lost = 0; // flimbs that left the world without being saved
    std::vector<uint8_t> savedFrom; // the group of each flimb an exit of this group saved
};

// A group's sample history (RecordGroupSample): the stored samples, how many were taken,
// and where each run of equal samples starts.
struct GroupSamples {
    std::vector<uint8_t> values;
    uint32_t count = 0;
    std::vector<uint32_t> runStarts;
};

// What a level start resets.
struct LevelCounters {
    uint8_t exitsFilled = 0; // CheckExitsFilled has fired
    std::array<GroupSamples, kControllerGroups> samples{};
};

struct Flimb;

struct SimulationState {
    // The local player (null without one) and the match's players: owned; a slot may be
    // empty (null).
    PlayerRecord* localPlayer = nullptr;
    std::vector<std::unique_ptr<PlayerRecord>> players;
    int32_t runState = kRunNone;
    int32_t modeIndex = 0; // 3 Quantum quarrel, 4 Multiverse match ...
    std::array<GroupEntry, kControllerGroups> groups{};
    std::array<GroupStatistics, kControllerGroups> stats{};
    gfx::RECT visibleRect{}; // the game view's world rectangle, for placing sounds
    int32_t sessionKind = kSessionLocal;
    std::array<uint8_t, 8> detonation{};
    // Sheets whose frames come in pairs show the odd partner of an even frame while set.
    uint8_t alternateFrame = 0;
    LevelCounters counters;
    // The minimap shows the exits while this is 1.
    int32_t exitDisplay = 1;
    // Puzzle hints (the hint background layers) shown; switched by the "ShowHint" action.
    uint8_t hintsShown = 0;
    // The game's message log: chat lines, system messages and notices.
    MessageLog messages{100};
    // A recorded match is being played back (set by the session).
    uint8_t playbackRunning = 0;

    // Plays a sound for an event at a world point: at the listener inside the visible
    // rectangle (or without a view), else placed left or right and up or down of it.
    void PlayEffectAt(int soundId, int32_t x, int32_t y) const;
};

// The one simulation state: the game controller's part, set when the game's library loads.
SimulationState& Simulation();
void SetSimulationState(SimulationState* state);

// The first player whose own flimb has that id, or null.
PlayerRecord* FindPlayerByFlimb(uint32_t flimbId);
// True when the local player commands the group.
bool LocalPlayerControls(uint8_t group);
// The local player's spectator flag (false without a local player).
bool LocalPlayerIsSpectator();

// Spends one use of the action for the flimb's group (a budget between 1 and 198 goes
// down by one; 0 and unlimited budgets stay) and counts the use. An action or group outside
// its table is refused with a log line.
void UseGroupAction(uint8_t action, const Flimb& flimb);

// Set while a networked match runs (the session kind).
bool MatchFlagSet();
// Whether a recorded match is being played back (the playback state, which the session's
// playback sets).
bool IsPlaybackRunning();
// Shows a line in the chat (the game's message log, as a system line) and in the log.
void PostChatLine(const std::string& text, uint32_t argb);

// Tests: told of every PlayEffectAt with its world point, before it plays; null: none.
using EffectAtObserver = void (*)(int soundId, int32_t x, int32_t y, void* context);
void SetEffectAtObserver(EffectAtObserver observer, void* context);

// Told of every PlayEffectAt before it plays (tests count the effects); null for none.
using EffectAtListener = void (*)(int soundId, int32_t x, int32_t y);
void SetEffectAtListener(EffectAtListener listener);

// Plays a sound for an event at a world point (SimulationState::PlayEffectAt).
inline void PlayEffectAt(int soundId, int32_t x, int32_t y)
{
    Simulation().PlayEffectAt(soundId, x, y);
}
