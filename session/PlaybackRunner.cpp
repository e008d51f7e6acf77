/*
 * Replays a recording through the program's one shared game state and gathers how it ended.
 * RunPlaybackFile sets up a PlaybackScope, loads the file into slot 0, checks that its level
 * resolves, and then steps one update at a time until the slot is free. The outcome is read from
 * the controller, the mode and the world while the scope still stands. As all of that state is
 * global, two runs must not overlap. The text functions at the end work from the filled result
 * alone and touch no game state.
 */
#include "session/PlaybackRunner.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "modes/ModeServices.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/NetCommand.h"
#include "session/SessionGame.h"
#include "session/SessionServices.h"
#include "world/StateHash.h"
#include "world/WorldState.h"

#include <chrono>

namespace {

// The local group: the local player's, else group 0 (a playback has no local player).
uint8_t LocalGroup()
{
    const PlayerRecord* local = Controller().localPlayer;
    // A team outside the controller's groups also falls back to 0, so the result is always below
    // kControllerGroups.
    return local && local->team < kControllerGroups ? local->team : 0;
}

// Marks the run as a playback for the game (and the level's checksum rules) while it lasts.
class PlaybackScope {
public:
    // The current client is remembered before client_ takes its place, so the destructor can put
    // it back. Recording is forbidden after ResetCommandState, as a reset coming later could undo
    // it.
    PlaybackScope() : client_(), previous_(CurrentClient())
    {
        ResetCommandState();
        SetCurrentClient(&client_);
        CommandState().recordingAllowed = false;
        SetPlaybackRunning(true);
        Controller().playbackRunning = 1;
    }
    // Runs on every way out, exceptions included. The previous client is reinstated before client_
    // is destroyed, so the current client never points at a dead object. The command state is
    // reset, not restored: what it held before the run is gone.
    ~PlaybackScope()
    {
        Controller().playbackRunning = 0;
        SetPlaybackRunning(false);
        SetCurrentClient(previous_);
        ResetCommandState();
    }
    PlaybackScope(const PlaybackScope&) = delete;
    PlaybackScope& operator=(const PlaybackScope&) = delete;

private:
    GameClient client_;
    GameClient* previous_;
};

// The level of the slot's first GAMEDATA; empty when it has none.
std::string RecordedLevel(const PlaybackSlot& slot)
{
    // The first GAMEDATA decides, and later ones in the same slot are not looked at.
    for (const NetRecord& record : slot.records)
        if (record.Command() == kCmdGameData)
            return GetText(record.data(), netfield::kGameDataName, netfield::kGameDataNameBytes);
    return {};
}

} // namespace

PlaybackRunResult RunPlaybackFile(const std::string& path, const PlaybackRunOptions& options)
{
    PlaybackRunResult result;
    const auto started = std::chrono::steady_clock::now();
    {
        PlaybackScope scope;
        ClientCommandState& state = CommandState();
        try {
            GameClient::LoadPlayback(path);
            const PlaybackSlot& slot = state.slots[0];
            const std::string level = RecordedLevel(slot);
            SessionLevelInfo info;
            // Both checks come before the first update, so a recording that cannot be played fails
            // without stepping the game.
            if (level.empty())
                throw GameException("the playback names no level");
            if (!SessionGame().ResolveLevel(level, info))
                throw GameException(StringPrintf("the level [%s] cannot be loaded", level.c_str()));
            state.sessionKind = kPlaybackPlaying;
            // Each pass plays a single update, which lets afterUpdate see the world between
            // updates. The slot becoming free is what ends the loop.
            while (!slot.Free()) {
                GameClient::RunPlayback(1);
                if (options.afterUpdate)
                    options.afterUpdate(World().clock.updateCounter);
            }
            // Resolving the level earlier did not load it; that happens while the records play. An
            // empty name here means the load never succeeded.
            if (SessionGame().LoadedLevel().name.empty())
                throw GameException(StringPrintf("the level [%s] cannot be loaded", level.c_str()));
            result.ok = true;
        } catch (const GameException& failure) {
            result.error = failure.what();
            WriteLog("Playback %s failed: %s\n", path.c_str(), failure.what());
        }
        // Stands outside the try block, so a failed run also reports the game as it stands, next
        // to its error. It must stay inside the scope's braces, ahead of the resets in the
        // destructor.
        FillPlaybackOutcome(result);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

void FillPlaybackOutcome(PlaybackRunResult& result)
{
    result.level = GetFileTitle(SessionGame().LoadedLevel().name, true);
    result.updates = World().clock.updateCounter;
    result.result = ModeResultCode();
    // A recording holds no GAMEOVER (it is not recorded): the result the end would publish.
    result.matchResult = Controller().matchResult;
    // Without a published result the mode's settled one is used: a settled 3 is reported as a tie,
    // while 0 becomes -1 and reads as unfinished.
    if (result.matchResult <= 0) {
        const int settled = ModeSettledResult();
        result.matchResult = settled > 0 ? settled : -1;
    }
    SumExitCounters(LocalGroup(), result.saved, result.required);
    result.stateHash = WorldStateHash();
}

const char* PlaybackOutcome(const PlaybackRunResult& result)
{
    switch (result.matchResult) {
    case 1:
    case 6:
        return "win";
    case 2:
    case 5:
        return "loss";
    case 3:
        return "tie";
    case 4:
        return "no score";
    default:
        return "unfinished";
    }
}

std::string StateHashText(uint64_t hash)
{
    // Padding to 16 digits keeps the texts comparable: 0xAB gives 00000000000000ab. The cast
    // matches the format on platforms where uint64_t is another type.
    return StringPrintf("%016llx", static_cast<unsigned long long>(hash));
}

std::string PlaybackResultLine(const std::string& path, const PlaybackRunResult& result)
{
    if (!result.ok)
        return StringPrintf("Playback %s: failed: %s", path.c_str(), result.error.c_str());
    // A run too short to measure gives a rate of 0 instead of a division by zero; 3000 updates in
    // 1.5 seconds give 2000.
    const double rate = result.seconds > 0.0 ? result.updates / result.seconds : 0.0;
    return StringPrintf("Playback %s: level %s, result %s, saved %d of %d required, %u updates, state hash %s, "
                        "%.0f updates per second",
                        path.c_str(), result.level.c_str(), PlaybackOutcome(result), result.saved, result.required,
                        result.updates, StateHashText(result.stateHash).c_str(), rate);
}
