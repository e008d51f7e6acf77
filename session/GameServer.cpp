/*
 * Runs the hosting side of a match: it takes in client connections, reads their records, sends
 * commands out and steps the match through its states. Update is the per-frame entry; it announces
 * the server, services the hosts, drains each client's stream and ends in StateStep. A match goes
 * from the lobby through StartMatch to running, where SendTicks paces the simulation, then through
 * a checksum comparison back to the lobby. Every state change goes through SetState, which also
 * mirrors the current server's state into the controller. The counter_ stamps outgoing records and
 * advances once per tick sent.
 */
#include "session/GameServer.h"

#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/Uuid.h"
#include "game/GameController.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "net/IFlimbsStream.h"
#include "net/LanServerBroadcaster.h"
#include "net/PseudoTcpHost.h"
#include "net/WebStats.h"
#include "net/WorldServerClient.h"
#include "net/WorldServerHostAgent.h"
#include "net/flimbsworld.pb.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "session/NetInfoFile.h"
#include "session/SessionConsole.h"
#include "session/SessionHooks.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include "session/ServerPlayers.h"

using namespace netfield;
using namespace server;

namespace {

// Not an owner: the server's destructor clears this pointer when it still points at that server.
GameServer* g_currentServer = nullptr;

constexpr uint32_t kPingIntervalMs = 1000;
constexpr int kPauseSpacing = 20;

} // namespace

namespace server {

// The pointer belongs to the controller's player list and is good only while that record stays in
// it; an unknown id gives null.
PlayerRecord* FindPlayer(int id)
{
    for (const auto& player : Controller().players)
        if (player->id == id)
            return player.get();
    return nullptr;
}

int CountParticipants()
{
    int count = 0;
    for (const auto& player : Controller().players)
        count += player->spectator ? 0 : 1;
    return count;
}

// Returns the lowest group that no non-spectator plays in, or -1 when there is none. Groups not
// marked in use are passed over, unless no group is marked, and then all eight are open. With
// groups 0 and 2 in use and one player in group 0, the answer is 2.
int ChooseFreeGroup()
{
    std::array<int, 8> counts{};
    for (const auto& player : Controller().players)
        if (!player->spectator && player->group < 8)
            ++counts[player->group];
    bool anyInUse = false;
    for (const GroupEntry& group : Controller().groups)
        anyInUse = anyInUse || group.inUse;
    for (int g = 0; g < 8; ++g)
        if ((!anyInUse || Controller().groups[size_t(g)].inUse) && counts[size_t(g)] == 0)
            return g;
    return -1;
}

std::string HexGuid(const std::array<uint8_t, 16>& guid)
{
    return UuidToString(guid.data());
}

} // namespace server

GameServer* CurrentServer()
{
    return g_currentServer;
}

// The command hook and the controller's copy of the state change together with the pointer; with
// no server the copy reads 0.
void SetCurrentServer(GameServer* server)
{
    g_currentServer = server;
    SetGameServerCommands(server);
    Controller().hostServerState = server ? server->State() : 0;
}

// A pending end request survives only in the running and paused states, so a match paused after
// EndMatch still ends once it runs again. Only the current server writes the controller's copy.
void GameServer::SetState(int state)
{
    state_ = state;
    if (state != kRunning && state != kPaused)
        endRequested_ = false;
    if (g_currentServer == this)
        Controller().hostServerState = state;
}

// ---- Life -----------------------------------------------------------------------------------

GameServer::GameServer(bool networked, int port, Clock clock)
    : networked_(networked), clock_(clock ? std::move(clock) : Clock([] { return gameClock.Now(); })),
      receive_(new uint8_t[kMaxNetRecord]), alive_(std::make_shared<int>(0))
{
    storedGameData_ = NetRecord(kCmdGameData, NetCommandTable[kCmdGameData].size);
    sessionId_ = NewUuid();
    if (networked_ && PublicServerSetting())
        CreateIceHost();
    udpHost_ = std::make_unique<PseudoTcpHost>(port < 0 ? ServerPortSetting() : port);
    udpHost_->SignalStreamReady.connect([this](IFlimbsStream* stream) { OnNewConnection(stream); });
    // No client is connected yet, so the broadcasts inside ResetMatch reach nobody here; the call
    // serves to set the lobby state and the starting values.
    ResetMatch();
    SetPublic(PublicServerSetting());
    levelLoaded_ = false;
    if (networked_ && !announcer_ && !SessionGame().EditorTest()) {
        try {
            // LAN announcing is optional: if the broadcaster can't be made, the pointer stays
            // null, Announce returns early and the server runs on.
            announcer_ = std::make_unique<LanServerBroadcaster>();
        } catch (const GameException&) {
            WriteLog("Couldn't start LAN server broadcaster!\n");
        }
    }
    // All timers start from the same reading, so the first ping and announcement intervals are
    // measured from construction.
    lastPing_ = tickBase_ = lastAnnounce_ = clock_();
}

GameServer::~GameServer()
{
    // The clients and the recording go while both hosts still exist, and the hosts only after
    // that.
    clients_.clear();
    CloseRecording();
    announcer_.reset();
    if (iceHost_)
        iceHost_->DisconnectAll();
    iceHost_.reset();
    udpHost_.reset();
    // Has to come before the current pointer is cleared: SetState mirrors the state only for the
    // current server, and SetCurrentServer(nullptr) then brings the copy to 0.
    SetState(kDestroyed);
    if (g_currentServer == this)
        SetCurrentServer(nullptr);
    WriteLog("GameServer Destructed\n");
}

int GameServer::Port() const
{
    return udpHost_ ? udpHost_->Port() : 0;
}

void GameServer::NewSessionId()
{
    sessionId_ = NewUuid();
}

bool GameServer::ClientInGame(int client) const
{
    const auto found = clients_.find(client);
    return found != clients_.end() && found->second->inGame;
}

// ---- Sending ------------------------------------------------------------------------------

void GameServer::Broadcast(const uint8_t* message, bool keepStamp)
{
    // The stamp goes into a copy, so the caller's record is left as it was. Byte 1 holds just the
    // low eight bits of the counter: at 300 it is 44. With keepStamp the caller's own stamp goes
    // out.
    NetRecord copy = NetRecord::Copy(message);
    if (!keepStamp)
        copy[1] = static_cast<uint8_t>(counter_);
    if (SessionVerbose())
        WriteLog("SERVER2CLIENT [ALL] CMD [%s] C[%d]\n", NetCommandName(copy[0]), copy[1]);
    // Clients still joining are passed over here; SendTo asks only for a stream, so it can reach
    // them.
    for (auto& [number, client] : clients_)
        if (client->inGame && client->ready && client->stream)
            client->stream->Send(copy.data());
    // Recorded once per broadcast, however many clients received it. The range check must come
    // first, because the command byte indexes the table.
    if (copy[0] < kNetCommandCount && NetCommandTable[copy[0]].serverRecords)
        RecordMessage(copy.data());
}

void GameServer::SendTo(int number, const uint8_t* message, bool keepStamp)
{
    const auto found = clients_.find(number);
    if (found == clients_.end() || !found->second->stream)
        return;
    NetRecord copy = NetRecord::Copy(message);
    if (!keepStamp)
        copy[1] = static_cast<uint8_t>(counter_);
    // Byte 4 is cleared on every single-client send, even with keepStamp; Broadcast passes it on
    // unchanged.
    copy[4] = 0;
    if (SessionVerbose())
        WriteLog("SERVER2CLIENT[%d] CMD [%s] C[%d]\n", number, NetCommandName(copy[0]), copy[1]);
    found->second->stream->Send(copy.data());
}

void GameServer::RecordMessage(const uint8_t* message)
{
    if (recording_ && !recording_->suspended)
        recording_->WriteRecord(message);
}

void GameServer::OpenRecording(bool append)
{
    recording_ = std::make_unique<NetInfoFileWriter>();
    recording_->compressed = true;
    // On failure the writer is dropped, and RecordMessage then does nothing, so the match goes on
    // unrecorded.
    if (!recording_->Open(kServerRecordingPath, append)) {
        WriteLog("Couldn't open the server recording %s\n", kServerRecordingPath);
        recording_.reset();
    }
}

void GameServer::CloseRecording()
{
    if (recording_)
        recording_->Close();
    recording_.reset();
}

// Shown, played and logged on the hosting machine only; nothing is sent to the clients.
void GameServer::PostLocal(const std::string& text, int sound)
{
    Controller().messages.Add(text, -2);
    soundManager.PlayEffect(sound, 1.0f);
    WriteLog("%s\n", text.c_str());
}

// ---- The per-frame update -----------------------------------------------------------------

void GameServer::Announce()
{
    const uint32_t now = clock_();
    const uint32_t elapsed = now - lastAnnounce_;
    // Moved on even without an announcer, so one created later isn't handed all the time that
    // passed before it.
    lastAnnounce_ = now;
    if (!announcer_)
        return;
    if (!announcer_->Tick(elapsed))
        return;
    ServerRecord record;
    record.serverID = sessionId_;
    record.server_name = WorldServerHostAgent::ServerNameSetting();
    record.level_guid = level_.name;
    record.level_title = level_.title;
    record.gameMode = level_.modeIndex;
    record.players = static_cast<int>(Controller().players.size());
    record.max_players = maxPlayers;
    record.server_state = state_;
    record.server_port = Port();
    record.game_version = kServerGameVersion;
    announcer_->Send(record);
}

void GameServer::Update(bool processNetwork)
{
    Announce();
    if (iceHost_)
        iceHost_->Pump();
    if (udpHost_)
        udpHost_->Update();
    if (processNetwork) {
        // The numbers are copied first because handling a record can erase clients, which would
        // break an iteration over the map. Each number is looked up again before use, as an
        // earlier client's command may have removed it.
        std::vector<int> numbers;
        for (const auto& entry : clients_)
            numbers.push_back(entry.first);
        for (int number : numbers) {
            const auto found = clients_.find(number);
            if (found == clients_.end())
                continue;
            Client& client = *found->second;
            if (!client.stream || !client.stream->IsConnected()) {
                // Called while the client's entry still exists; the erase after it ends the life
                // of the client reference.
                OnClientLeft(number);
                clients_.erase(number);
                continue;
            }
            ReceiveFrom(number, client);
        }
        SendKeepAlives();
        CloseUnjoined();
    }
    // Runs even when network processing is off, so ticks, pings and state changes go on.
    StateStep();
}

void GameServer::SendKeepAlives()
{
    const uint32_t now = clock_();
    if (TicksSince(now, lastKeepAlive_) < GameClient::kKeepAliveMs)
        return;
    lastKeepAlive_ = now;
    const NetRecord alive = MakeKeepAlive();
    for (const auto& [number, client] : clients_)
        if (client->stream && client->stream->IsConnected())
            SendTo(number, alive.data());
}

void GameServer::ReceiveFrom(int number, Client& client)
{
    // Drains every record waiting on the stream. They share one buffer, so HandleClientCommand has
    // to finish with a record before the next one is read into it.
    while (client.stream && client.stream->Receive(receive_.get(), static_cast<int>(kMaxNetRecord))) {
        const RecordFault fault = ValidateRecord(receive_.get(), kMaxNetRecord);
        if (fault == RecordFault::BadId) {
            WriteLog("NETINFO from client contains an invalid type.  Disconnecting client!\n");
        } else if (fault == RecordFault::BadSize) {
            WriteLog("NETINFO from client contains invalid CMD SIZE.  Disconnecting client\n");
        } else if (fault != RecordFault::None) {
            WriteLog("NETINFO from client contains invalid data (%s).  Disconnecting client!\n",
                     RecordFaultText(fault));
        } else {
            HandleClientCommand(number);
            // The command may have removed this client, and the client reference would then
            // dangle. Returning here keeps the loop condition from touching it.
            if (clients_.find(number) == clients_.end())
                return;
            continue;
        }
        // Any malformed record ends the connection; the rest of the stream is not read.
        DropClient(number);
        return;
    }
}

void GameServer::DropClient(int number)
{
    OnClientLeft(number);
    clients_.erase(number);
}

void GameServer::StateStep()
{
    switch (state_) {
    case kLobby:
        PingTick(true);
        // Tested on every lobby step. A mismatch clears the offender's flags, so the next step
        // finds it unanswered and the notice isn't repeated each frame.
        if (CompareChecksums() == 2) {
            PostLocal("Player has an invalid checksum.  Try another level.");
            if (SessionGame().PlayKind() == 1 && CurrentGameModeIndex() == 4) {
                WriteLog("Restarting the level\n");
                RestartLevelForAll();
            }
        }
        if (StatsMatchSetting()) {
            for (const auto& player : Controller().players) {
                if (player->reported)
                    continue;
                // Asked again on each lobby step until the account is accepted; the reported flag
                // then keeps the result from being broadcast again.
                if (GlobalWebStats().IsAccountValid(player->name, player->accountPassword)) {
                    player->reported = 1;
                    Broadcast(MakeNetResult(kNrFinished, 1, player->id));
                    continue;
                }
                // A refused account: its player is told once (again after a new name or password).
                const std::string account = player->name + "\n" + player->accountPassword;
                if (GlobalWebStats().IsAccountRefused(player->name, player->accountPassword) &&
                    refusalsTold_[player->id] != account) {
                    refusalsTold_[player->id] = account;
                    WriteLog("The FlimbStats account of %s was refused\n", player->name.c_str());
                    SendTo(player->id, MakeNetResult(kNrAuthenticateFail, 0, player->id));
                }
            }
        }
        break;
    case kRunning:
        PingTick(false);
        SendTicks();
        break;
    case kEndCheck: {
        // Zero means that answers are still due, so the server stays in this state and looks again
        // next step. A mismatch ends the match too, but with a notice first.
        const int result = CompareChecksums();
        if (result != 0) {
            SetState(kLobby);
            if (result == 2)
                PostLocal("Endgame checksum does not match.  Win/loss results are not valid.");
            BroadcastGameOver();
        }
        break;
    }
    case kPaused:
        // No ticks, but the pings go on so that a client that went away is noticed.
        PingTick(false);
        break;
    default:
        break;
    }
}

void GameServer::SendTicks()
{
    if (Controller().runState == kRunNone)
        return;
    const uint32_t lag = static_cast<uint32_t>(LagSetting());
    const uint32_t now = clock_();
    // The signed difference keeps the comparison right when the millisecond clock wraps past its
    // 32-bit limit.
    if (int32_t(now - (tickBase_ + lag)) <= 0)
        return;
    // At most two ticks go out per call. With a lag of 100, a base of 1000 and the clock at 1250,
    // ticks go out for 1100 and 1200 and the base stays at 1200, keeping the odd 50 ms. At 1450
    // the same two go out, but the base jumps to 1450.
    int sent = 0;
    while (sent < 2) {
        tickBase_ += lag;
        // Checked before each tick, so once the match is over no further tick is sent and the
        // checksums are asked for at that point.
        if (endRequested_ || ModeIsMatchOver()) {
            SetState(kEndCheck);
            RequestChecksums();
            return;
        }
        NetRecord tick = MakeUpdateFlimbs();
        tick[5] = HighStamp(counter_);
        Broadcast(tick);
        // Raised after the broadcast, so both stamp bytes of a tick come from the same counter
        // value.
        ++counter_;
        ++sent;
        if (int32_t(now - (tickBase_ + lag)) <= 0)
            break;
    }
    // A server that fell behind drops the missed ticks instead of bursting.
    if (sent == 2 && int32_t(now - (tickBase_ + lag)) > 0)
        tickBase_ = now;
}

// Only sets a flag; SendTicks acts on it when the next tick falls due. False means there was no
// running match to end.
bool GameServer::EndMatch()
{
    if (state_ != kRunning || Controller().runState == kRunNone)
        return false;
    endRequested_ = true;
    return true;
}

void GameServer::PingTick(bool force)
{
    const uint32_t now = clock_();
    // With three clients, zero or three replies let the next round go, while one or two hold it
    // back. The lobby forces the round regardless, but the interval applies in either case.
    const bool answered = pingReplies_ == 0 || pingReplies_ >= static_cast<int>(clients_.size());
    if (!(answered || force) || TicksSince(now, lastPing_) <= kPingIntervalMs)
        return;
    pingReplies_ = 0;
    lastPing_ = now;
    std::array<uint16_t, 16> pings{};
    for (const auto& player : Controller().players)
        if (player->id < kMaxPlayers)
            pings[player->id] = player->ping;
    // Reliable, so that a client that stopped answering loses its connection within
    // seconds even in a quiet or paused match.
    Broadcast(MakeRequestPing(pings, kDeliveryUnordered));
}

// ---- Match control ------------------------------------------------------------------------

void GameServer::ResetMatch()
{
    // Far enough back that a pause is allowed at once: at counter 0 the distance is 100, well over
    // the spacing of 20.
    lastPauseUpdate_ = -100;
    SetState(kLobby);
    Republish();
    for (const auto& player : Controller().players)
        player->loaded = 0;
    for (auto& entry : clients_)
        entry.second->levelOk = false;
    Broadcast(MakeNetResult(kNrWaitForPlayers, 0, 0));
    if (StatsMatchSetting()) {
        int participants = 0;
        // In a statistics match the first two non-spectators get groups 0 and 1, and everyone else
        // is sent to the spectator group.
        for (const auto& player : Controller().players) {
            uint8_t group = kSpectatorGroup;
            if (!player->spectator && participants < 2)
                group = static_cast<uint8_t>(participants++);
            Broadcast(MakeTeamChange(player->id, group, 0xFF));
        }
    }
}

void GameServer::ResetRecording()
{
    // Closed before the reset is broadcast, so that record lands in neither the old recording nor
    // the new one.
    CloseRecording();
    WriteLog("Reset Server Session (New netload file)\n");
    Broadcast(MakeNetResult(kNrReset, 0, 0));
    OpenRecording(false);
}

void GameServer::StartMatch()
{
    if (SessionVerbose())
        WriteLog("Server starting to run..\n");
    // A match under way is not started again (a second Start would announce it twice).
    if (state_ == kConstructed || state_ == kPaused || state_ == kRunning)
        return;
    if (!AllPlayersReady()) {
        if (SessionVerbose())
            WriteLog("bad checksum\n");
        PostLocal("Some players are still loading the level, please try again in a few seconds.");
        return;
    }
    SetState(kRunning);
    // Restarts the tick clock, or the time spent in the lobby would count as overdue ticks.
    tickBase_ = lastPing_ = clock_();
    Republish();
    NewSessionId();
    Broadcast(MakeSession(sessionId_));
    // For play kind 1 a group takes part if a non-spectator plays it or it has a start trap;
    // otherwise the level's own flags replace the player test.
    std::array<uint8_t, 8> groups{};
    for (size_t g = 0; g < 8; ++g) {
        if (SessionGame().PlayKind() == 1) {
            bool played = false;
            for (const auto& player : Controller().players)
                played = played || (!player->spectator && player->group == g);
            groups[g] = (played || SessionGame().GroupHasStartTrap(static_cast<uint8_t>(g))) ? 1 : 0;
        } else {
            // The level's groups, and the groups its loaded world adds (a Multiverse level's
            // FlimbMaster group, whose universe the loader made).
            groups[g] = (level_.groupsInUse[g] || SessionGame().GroupHasStartTrap(static_cast<uint8_t>(g))) ? 1 : 0;
        }
    }
    Broadcast(MakeStartGame(groups));
    Broadcast(MakeSetHostVariable(kHostVarMsPerUpdate, static_cast<uint32_t>(LagSetting())));
}

// Either the player's loaded flag or its client's levelOk is enough. A player without a client
// entry depends on the flag alone, and an empty player list counts as ready.
bool GameServer::AllPlayersReady() const
{
    for (const auto& player : Controller().players) {
        const auto found = clients_.find(player->id);
        const bool answered = found != clients_.end() && found->second->levelOk;
        if (!player->loaded && !answered)
            return false;
    }
    return true;
}

// Returns to running without a new session id or a start command, unlike StartMatch.
void GameServer::ContinueMatch()
{
    if (state_ == kConstructed || state_ == kPaused || !AllPlayersReady())
        return;
    SetState(kRunning);
    Broadcast(MakeNetResult(kNrContinueGame, 0, 0xFF));
    tickBase_ = lastPing_ = clock_();
}

void GameServer::RequestPause(int on, bool force)
{
    if (on == 0) {
        if (state_ == kPaused)
            SetState(savedState_);
    } else if (state_ != kPaused) {
        // The spacing is counted in ticks, not milliseconds: after a pause at counter 100, another
        // is refused at 119 and allowed at 120. Force and god mode skip the test.
        const int32_t now = static_cast<int32_t>(counter_);
        if (!force && now - lastPauseUpdate_ < kPauseSpacing && !GodModeSetting()) {
            PostLocal("Pausing is unavailable right now, try again in a second.");
            soundManager.PlayEffect(kEffectRefused, 1.0f);
            return;
        }
        lastPauseUpdate_ = now;
        // Saved only on entering the pause; saving again while paused would store kPaused itself,
        // and no resume could leave it.
        savedState_ = state_;
        SetState(kPaused);
    }
    Republish();
    tickBase_ = clock_();
}

void GameServer::Resume()
{
    if (state_ != kPaused)
        return;
    SetState(savedState_);
    if (iceHost_)
        iceHost_->Pump();
    // The paused time is written off, so no ticks are sent to make up for it.
    tickBase_ = clock_();
}

void GameServer::FreezeTime()
{
    if (state_ != kPaused) {
        savedState_ = state_;
        SetState(kPaused);
    }
    Republish();
    tickBase_ = clock_();
    // Sent even when the server was already paused, so the clients are told of the freeze either
    // way.
    Broadcast(MakeFreezeTime());
}

void GameServer::RequestChecksums()
{
    WriteLog("Requesting Checksum\n");
    // Old answers are cleared before asking, so CompareChecksums returns 0 until every player has
    // replied anew.
    for (const auto& player : Controller().players)
        player->checksumReceived = 0;
    Broadcast(MakeChecksum(0));
}

// Returns 0 while it can't decide, 1 when all agree and 2 when any differed. Player 0 is the
// reference; spectators must have answered and loaded, but their sums aren't compared. If players
// 0 and 1 hold 5000 and player 2 holds 4000, player 2 is marked unloaded and the result is 2.
int GameServer::CompareChecksums()
{
    const auto& players = Controller().players;
    if (players.empty())
        return 0;
    for (const auto& player : players)
        if (!player->checksumReceived || !player->loaded)
            return 0;
    const PlayerRecord* reference = FindPlayer(0);
    if (!reference)
        return 0;
    bool differed = false;
    for (const auto& player : players) {
        if (player->spectator || player->checksum == reference->checksum)
            continue;
        WriteLog("Client %d has a bad level checksum. Expected [%d @ update %d], Received [%d @ update %d]\n",
                 player->id, static_cast<int32_t>(reference->checksum), static_cast<int32_t>(reference->checksumUpdate),
                 static_cast<int32_t>(player->checksum), static_cast<int32_t>(player->checksumUpdate));
        // Clearing both flags and levelOk makes AllPlayersReady fail until this player has loaded
        // the level again.
        player->loaded = 0;
        player->checksumReceived = 0;
        if (const auto found = clients_.find(player->id); found != clients_.end())
            found->second->levelOk = false;
        Broadcast(MakeNetResult(kNrBadChecksum, 0, player->id));
        differed = true;
    }
    return differed ? 2 : 1;
}

void GameServer::BroadcastGameOver()
{
    Broadcast(MakeGameOver(ClientUpdateCounter()));
}

void GameServer::BroadcastCreateFlimb(int32_t x, int32_t y, uint8_t type, uint8_t param)
{
    Broadcast(MakeServerCreateFlimb(x, y, type, param));
}
