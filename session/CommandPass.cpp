// The client's per-frame command pass, the command state and the feeding of the playback
// slots.
#include "app/GameClock.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "net/IFlimbsStream.h"
#include "net/NetClock.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelGlobals.h"
#include "modes/ModeServices.h"
#include "modes/OrderFields.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/NetInfoFile.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

using namespace netfield;

// The game modes read the orders' fields by their own names.
static_assert(orderfield::kFlimbTypeFlimb == kFlimbTypeFlimb && orderfield::kFlimbTypeSubKind == kFlimbTypeSubKind &&
              orderfield::kHighlightFlimb == kHighlightFlimb && orderfield::kModifierIndex == kUpdateModifierIndex &&
              orderfield::kModifierFlimb == kUpdateModifierFlimb);

namespace {

constexpr int kPassMultiverseMode = 4;
constexpr int kPassLoopMode = 5;
constexpr int32_t kGhostIdOffset = 10000;
constexpr uint32_t kGhostTrapOffset = 50000;

ClientCommandState* g_state = nullptr;
// A record stamped ahead of the client, kept between passes.
NetRecord g_pending;

const uint8_t* HeldBackTick()
{
    static NetRecord tick = MakeUpdateFlimbs();
    tick[1] = static_cast<uint8_t>(ClientUpdateCounter());
    return tick.data();
}

// A tick of a live, running match that lies further from this client than the 8-bit stamp
// reaches (after an outage): executing it, or anything after it, would diverge silently.
bool TickOutOfReach(uint32_t counter, const uint8_t* record)
{
    const ClientCommandState& state = CommandState();
    return RecordCommand(record) == kCmdUpdateFlimbs && state.sessionKind == kSessionLive && !state.waiting &&
           Controller().runState == kRunRunning && !StampReachable(counter, record);
}

// How long a client that asked to catch up waits for the catch-up's start, and how many
// updates after a catch-up a new gap counts as the catch-up having failed.
constexpr uint32_t kRejoinWaitMs = 10000;
constexpr uint32_t kRejoinSettleUpdates = 256;

bool IsCatchUpStart(const uint8_t* record)
{
    return RecordCommand(record) == kCmdNetLoad && GetU32(record, kNetLoadStart) == 1;
}

// The client cannot bridge the gap: the server is told (it names the player to everybody),
// the connection closes, then the player is told.
void LeaveFallenBehind(GameClient& client, const char* why)
{
    WriteLog("CLIENT ERROR: %s; leaving the match\n", why);
    CommandState().rejoin = {};
    client.SendNetResult(kNrFellBehind);
    if (IFlimbsStream* stream = client.Stream())
        stream->Close();
    client.SignalStatusText(
        TranslateText("The connection to the server was interrupted for too long; you have left the match."));
}

// The first answer to a gap: ask the server for the match so far, as a late joiner does
// (its LEVELQUERY answer). False when that was tried already and did not hold.
bool AskToCatchUp(GameClient& client, uint32_t counter, const uint8_t* record)
{
    WriteLog("CLIENT ERROR: the server's tick (stamp %d, high %d) is out of reach of update %u\n",
             RecordStamp(record), record[kRecordHighStamp] & 0x7F, counter);
    ClientCommandState::Rejoin& rejoin = CommandState().rejoin;
    if (rejoin.retried && counter < rejoin.settledAt)
        return false;
    const SessionLevelInfo& level = SessionGame().LoadedLevel();
    rejoin = {};
    rejoin.requested = true;
    rejoin.requestedMs = gameClock.Now();
    WriteLog("Asking the server to catch up with the match (level %s)\n", level.name.c_str());
    client.SendLevelQuery(level.name, level.crc, true);
    return true;
}

// While a catch-up asked for is awaited, what arrives before its start is dropped: the
// catch-up brings the match again from the server's recording.
bool DroppedBeforeCatchUp(const uint8_t* record)
{
    ClientCommandState::Rejoin& rejoin = CommandState().rejoin;
    if (!rejoin.requested)
        return false;
    if (!IsCatchUpStart(record)) {
        ++rejoin.dropped;
        return true;
    }
    WriteLog("The catch-up begins; %u records dropped while waiting for it\n", rejoin.dropped);
    rejoin.requested = false;
    rejoin.catchingUp = true;
    rejoin.retried = true;
    return false;
}

// After each executed record: our catch-up has ended, or a level began that was not ours.
void FollowRejoin(const uint8_t* run)
{
    ClientCommandState& state = CommandState();
    ClientCommandState::Rejoin& rejoin = state.rejoin;
    if (rejoin.catchingUp && !state.waiting) {
        rejoin.catchingUp = false;
        rejoin.settledAt = ClientUpdateCounter() + kRejoinSettleUpdates;
        WriteLog("Caught up with the match at update %u\n", ClientUpdateCounter());
    } else if (!rejoin.catchingUp && !rejoin.requested && run[0] == kCmdGameData) {
        rejoin = {};
    }
}

int PlayedLevelKind()
{
    return SessionGame().LoadedLevel().kind;
}

} // namespace

// ---- The command state --------------------------------------------------------------------

ClientCommandState::ClientCommandState() = default;
ClientCommandState::~ClientCommandState() = default;

void ClientCommandState::Clear()
{
    if (recording)
        recording->Close();
    recording.reset();
    sessionKind = kSessionLive;
    waiting = false;
    spectatorNotice = matchStartSeen = false;
    checkpoint = false;
    lastPlaybackUpdate = acknowledgedUpdate = nextPlaybackUpdate = 0;
    halfUpdate = false;
    msPerUpdate = kDefaultMsPerUpdate;
    for (PlaybackSlot& slot : slots)
        slot = {};
    playbackLength = 0;
    playbackPath.clear();
    playbackEnded = false;
    drawing = true;
    recordingAllowed = true;
    sessionId = {};
    battleSkill = 0;
    rejoin = {};
}

void ClientCommandState::ClearForLevel()
{
    checkpoint = false;
    halfUpdate = false;
    lastPlaybackUpdate = acknowledgedUpdate = 0;
}

ClientCommandState& CommandState()
{
    if (!g_state)
        g_state = new ClientCommandState; // lives for the program: sessions reset it
    return *g_state;
}

void ResetCommandState()
{
    CommandState().Clear();
    g_pending = {};
    ResetCommandDownloads();
}

uint32_t ClientUpdateCounter()
{
    return World().clock.updateCounter;
}

void RecordExecuted(const uint8_t* record, bool fed)
{
    ClientCommandState& state = CommandState();
    if (!state.recording || !state.recording->IsOpen() ||
        !NetCommandTable[RecordCommand(record) % kNetCommandCount].clientRecords)
        return;
    if (fed) {
        const int mode = CurrentGameModeIndex();
        if (mode == kPassMultiverseMode || mode == kPassLoopMode)
            return;
    } else if (!ModeAcceptCommand(record, RecordLength(record))) {
        return;
    }
    state.recording->WriteRecord(record);
}

void RunClientCommands()
{
    ClientCommandState& state = CommandState();
    state.checkpoint = false;
    GameClient* client = CurrentClient();
    if (state.sessionKind == kPlaybackPlaying) {
        PumpPlayback(false);
    } else if (state.sessionKind != kPlaybackPaused && client) {
        client->Pump();
        bool left = false;
        if (state.rejoin.requested && TicksSince(gameClock.Now(), state.rejoin.requestedMs) > kRejoinWaitMs) {
            LeaveFallenBehind(*client, "the catch-up asked for did not come");
            left = true;
        }
        NetRecord received;
        if (left) {
            g_pending = {};
        } else if (!g_pending.empty()) {
            received = std::move(g_pending);
            g_pending = {};
        } else if (const uint8_t* next = client->Receive()) {
            received = NetRecord::Copy(next);
        }
        while (!received.empty()) {
            if (DroppedBeforeCatchUp(received.data())) {
                const uint8_t* next = client->Receive();
                if (!next)
                    break;
                received = NetRecord::Copy(next);
                continue;
            }
            const bool over = ModeIsMatchOver();
            const uint32_t counter = ClientUpdateCounter();
            if (TickOutOfReach(counter, received.data())) {
                if (!AskToCatchUp(*client, counter, received.data()))
                    LeaveFallenBehind(*client, "a catch-up did not bridge the gap");
                break;
            }
            const uint8_t* run = received.data();
            bool kept = false;
            // A record stamped ahead waits for its update; GAMEDATA and a catch-up's start
            // never do, as they replace the world that would run up to it.
            if (!over && received[0] != kCmdGameData && !IsCatchUpStart(received.data()) &&
                RebuildUpdateNumber(counter, received[1]) > counter) {
                run = HeldBackTick();
                kept = true;
            }
            bool skip = false;
            if (run[0] == kCmdUpdateFlimbs) {
                const int mode = CurrentGameModeIndex();
                if (CurrentGameMode() && PlayedLevelKind() != 1 && (mode == kPassMultiverseMode || mode == kPassLoopMode))
                    PumpPlayback(true);
                skip = over;
            }
            if (!skip) {
                if (ExecuteCommand(run) == -1) {
                    if (kept)
                        g_pending = std::move(received);
                    break;
                }
                RecordExecuted(run, false);
                FollowRejoin(run);
            }
            if (!kept) {
                const uint8_t* next = CurrentClient() == client ? client->Receive() : nullptr;
                if (!next)
                    break;
                received = NetRecord::Copy(next);
            }
            if (state.waiting && ClientUpdateCounter() % 10 == 0) {
                client->Pump();
                if (GameServer* server = CurrentServer())
                    server->Update(true);
            }
        }
    }
    if (state.lastPlaybackUpdate != state.acknowledgedUpdate) {
        const int fps = state.framesPerSecond > 0 ? state.framesPerSecond : 60;
        const int64_t due = int64_t(state.lastPlaybackUpdate) + state.msPerUpdate / 2 - (1000 / fps) / 2;
        if (int64_t(gameClock.Now()) >= due) {
            state.halfUpdate = true;
            state.acknowledgedUpdate = state.lastPlaybackUpdate;
        }
    } else {
        state.halfUpdate = false;
    }
    if (state.checkpoint && state.sessionKind == kSessionLive) {
        const std::string path = CurrentProfile().CheckpointPath(SessionGame().LoadedLevel().name, true, 0, false);
        GameClient::SavePlayback(path, true);
        HudRefresh(); // the restore button shows now that the level has a checkpoint
    }
    state.checkpoint = false;
}

// ---- Feeding the playback slots -----------------------------------------------------------

namespace {

bool GhostFeeds(uint8_t id, const uint8_t* r)
{
    switch (id) {
    case kCmdCreateFlimb:
        return (r[kCreateFlimbKind] & 0x7F) == 'c';
    case kCmdUpdateFlimbType:
    case kCmdHighlight:
    case kCmdGulpChange:
    case kCmdNetBash:
    case kCmdUpdateTrap:
    case kCmdDecoration:
        return true;
    default:
        return false;
    }
}

// The multiverse mode's ghosts live in their own id range and half of the world.
// False when the record stays out of the ghost: a recorded group order of the FlimbMaster's
// own group (the recorded match's opponent, say its concession), which is not the recorded
// player's.
bool ShiftToGhostRange(NetRecord& r)
{
    const int32_t half = LandscapeWidth() / 2;
    switch (r.Command()) {
    case kCmdCreateFlimb:
        r.U16(kCreateFlimbId, static_cast<uint16_t>(GetU16(r.data(), kCreateFlimbId) + kGhostIdOffset));
        r.U32(kCreateFlimbX, GetU32(r.data(), kCreateFlimbX) + static_cast<uint32_t>(half));
        break;
    case kCmdUpdateFlimbType:
        if (r[kFlimbTypeSubKind] != 'B' || GetU16(r.data(), kFlimbTypeFlimb) >= kControllerGroups) {
            r.U16(kFlimbTypeFlimb, static_cast<uint16_t>(GetU16(r.data(), kFlimbTypeFlimb) + kGhostIdOffset));
        } else {
            // The recorded player's group order is the FlimbMaster's.
            const int32_t ghostGroup = CurrentLevelGlobals().flimbMasterGroup;
            if (GetU16(r.data(), kFlimbTypeFlimb) == ghostGroup)
                return false;
            r.U16(kFlimbTypeFlimb, static_cast<uint16_t>(ghostGroup));
        }
        break;
    case kCmdHighlight:
    case kCmdGulpChange:
        static_assert(kHighlightFlimb == kGulpChangeFlimb);
        r.U16(kHighlightFlimb, static_cast<uint16_t>(GetU16(r.data(), kHighlightFlimb) + kGhostIdOffset));
        break;
    case kCmdDecoration:
        r.U16(kDecorationFlimb, static_cast<uint16_t>(GetU16(r.data(), kDecorationFlimb) + kGhostIdOffset));
        break;
    case kCmdUpdateTrap:
        r.U32(kUpdateTrapId, GetU32(r.data(), kUpdateTrapId) + kGhostTrapOffset);
        break;
    case kCmdNetBash:
        r.U32(kNetBashA, GetU32(r.data(), kNetBashA) + static_cast<uint32_t>(half));
        break;
    default:
        break;
    }
    return true;
}

// Feeds one update of the slot: records up to and including an UPDATE_FLIMBS.
void FeedOneUpdate(PlaybackSlot& slot, bool ghost)
{
    while (!slot.Free()) {
        const NetRecord& stored = slot.records[slot.cursor++];
        const uint8_t id = stored.Command();
        // A ghost's update ends at its UPDATE_FLIMBS, which is not run (the live game runs
        // its own); without that stop one call would feed the whole slot.
        if (ghost && id == kCmdUpdateFlimbs)
            return;
        if (ghost && !GhostFeeds(id, stored.data()))
            continue;
        if (ghost && CurrentGameModeIndex() == kPassMultiverseMode) {
            NetRecord copy = stored;
            if (!ShiftToGhostRange(copy))
                continue;
            ExecuteCommand(copy.data());
            RecordExecuted(copy.data(), true);
        } else {
            ExecuteCommand(stored.data());
            RecordExecuted(stored.data(), true);
        }
        if (id == kCmdUpdateFlimbs)
            return;
    }
}

} // namespace

void PumpPlayback(bool ghost)
{
    ClientCommandState& state = CommandState();
    for (PlaybackSlot& slot : state.slots) {
        if (slot.Free())
            continue;
        int fed = 0;
        while (!slot.Free()) {
            if (!ghost) {
                const uint32_t lag = static_cast<uint32_t>(LagSetting());
                if (int32_t(gameClock.Now() - (state.nextPlaybackUpdate + lag)) <= 0)
                    break;
            }
            FeedOneUpdate(slot, ghost);
            if (ghost)
                break;
            state.lastPlaybackUpdate = state.nextPlaybackUpdate;
            state.msPerUpdate = static_cast<uint32_t>(LagSetting());
            state.nextPlaybackUpdate += static_cast<uint32_t>(LagSetting());
            if (++fed == 5) {
                state.nextPlaybackUpdate = gameClock.Now();
                break;
            }
        }
        if (!slot.Free())
            continue;
        if (!ghost) {
            state.sessionKind = kPlaybackFinished;
            return;
        }
        slot.records.clear();
        slot.cursor = 0;
        // The FlimbMaster's recording is over: what is left of its group goes SuperNova, so
        // that the match can end.
        if (CurrentGameModeIndex() == kPassMultiverseMode && Controller().matchRunning == 1)
            if (GameClient* client = CurrentClient())
                client->SendUpdateGroup(CurrentLevelGlobals().flimbMasterGroup);
    }
}
