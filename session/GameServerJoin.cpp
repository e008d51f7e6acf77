// The game server's clients joining and leaving, its levels, files and recordings.
#include "game/LevelNames.h"
#include "session/GameServer.h"
#include "session/RecordingCheck.h"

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
#include "net/NetClock.h"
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

// ---- Joining and leaving ------------------------------------------------------------------

int GameServer::FindClient(const IFlimbsStream* stream) const
{
    // Compares the pointers themselves; -1 means that no client holds this stream.
    for (const auto& [number, client] : clients_)
        if (client->stream.get() == stream)
            return number;
    return -1;
}

// Takes ownership at once, so the stream is also freed on the refusal path. The connection gets a
// number and an entry here, but becomes a player only when OnClientVersionOk accepts its answer to
// PLAYERID.
void GameServer::OnNewConnection(IFlimbsStream* stream)
{
    std::unique_ptr<IFlimbsStream> owned(stream);
    const std::string address = owned->PeerAddress();
    // Runs before the new entry exists, so the newcomer is not counted among the waiting ones and
    // cannot be picked as the oldest.
    if (!address.empty())
        LimitUnjoined(address);
    const int number = NewClientNumber();
    if (number < 0) {
        WriteLog("NEW CONNECTION %s REFUSED: every player number is taken\n", owned->GetName().c_str());
        owned->Send(MakeNetResult(kNrMemErr, 0, 0).data());
        return;
    }
    WriteLog("NEW CONNECTION DETECTED. Client = %d\n", number);
    auto client = std::make_unique<Client>();
    client->stream = std::move(owned);
    client->address = address;
    client->connectedMs = clock_();
    // The entry has to be in the map before the first SendTo, which addresses the client by its
    // number.
    clients_[number] = std::move(client);
    // Places go to joined players (see OnClientVersionOk); the editor's test play has its own.
    if (clients_.size() <= 1 || !SessionGame().EditorTest())
        SendTo(number, MakePlayerId(static_cast<uint8_t>(number), counter_), true);
    else
        SendTo(number, MakeNetResult(kNrMemErr, 0, 0), true);
}

int GameServer::NewClientNumber()
{
    // Counts upwards even if lower numbers have been freed meanwhile; those are searched only
    // after the counter has reached kMaxPlayers.
    if (nextClient_ < kMaxPlayers)
        return nextClient_++;
    for (int number = 0; number < kMaxPlayers; ++number)
        if (clients_.find(number) == clients_.end())
            return number;
    int oldest = -1;
    // The signed difference keeps the order right when the 32-bit clock wraps: a connection made
    // at 5 minus one made at 0xFFFFFFFB gives 10, so the second counts as older.
    for (const auto& [number, client] : clients_)
        if (!client->joined && (oldest < 0 || int32_t(client->connectedMs - clients_.at(oldest)->connectedMs) < 0))
            oldest = number;
    if (oldest >= 0) {
        WriteLog("Connection %s closed unjoined to free its number\n", ClientLabel(oldest).c_str());
        DropClient(oldest);
    }
    // Still -1 when every connection has joined; OnNewConnection then refuses the newcomer.
    return oldest;
}

// Drops connections until fewer than the limit wait: with a limit of 8 and 8 waiting, one goes and
// the new one becomes the eighth. Each round scans afresh and drops outside the scan, because
// dropping changes the map. The loop ends only because DropClient takes the entry away.
void GameServer::LimitUnjoined(const std::string& address)
{
    for (;;) {
        size_t count = 0;
        int oldest = -1;
        for (const auto& [number, client] : clients_) {
            // Joined connections do not count, so players sharing one address do not use up its
            // allowance.
            if (client->joined || client->address != address)
                continue;
            ++count;
            if (oldest < 0 || int32_t(client->connectedMs - clients_.at(oldest)->connectedMs) < 0)
                oldest = number;
        }
        // The second test covers the case that nothing is left to drop, which would otherwise pass
        // -1 to DropClient.
        if (count < kMaxUnjoinedPerAddress || oldest < 0)
            return;
        WriteLog("Connection %s closed: %zu connections from %s have not joined\n", ClientLabel(oldest).c_str(), count,
                 address.c_str());
        DropClient(oldest);
    }
}

void GameServer::CloseUnjoined()
{
    const uint32_t now = clock_();
    // The numbers are collected first, since dropping a client while walking clients_ would
    // invalidate the iterator.
    std::vector<int> late;
    for (const auto& [number, client] : clients_)
        if (!client->joined && TicksSince(now, client->connectedMs) > kJoinTimeoutMs)
            late.push_back(number);
    for (int number : late) {
        WriteLog("Connection %s did not join within %u ms; closed\n", ClientLabel(number).c_str(), kJoinTimeoutMs);
        DropClient(number);
    }
    // Kicked clients only have their stream closed here; their entry stays in the map. The
    // IsConnected test keeps a stream that is already closed from being closed again on later
    // calls.
    for (const auto& [number, client] : clients_)
        if (client->kicked && client->stream && client->stream->IsConnected() &&
            (client->stream->UnsentBytes() == 0 || TicksSince(now, client->kickedMs) > kKickCloseMs))
            client->stream->Close();
}

int GameServer::JoinedCount() const
{
    // A kicked client keeps its joined flag, so it holds its place until its entry is erased.
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c.second->joined; }));
}

// Turns a connection into a player. The newcomer first receives the existing players and the
// groups, then its own record goes to everybody, and last it is asked about the level, if one is
// loaded.
void GameServer::OnClientVersionOk(int number)
{
    const auto found = clients_.find(number);
    if (found == clients_.end())
        return;
    const std::string label = ClientLabel(number);
    if (found->second->joined) {
        WriteLog("Connection %s sent its join again; ignored\n", label.c_str());
        return;
    }
    // The newcomer is not marked joined yet, so it is not in the count: with maxPlayers 4 the
    // fourth is accepted and the fifth refused. A refused connection stays unjoined, and
    // CloseUnjoined ends it when its time is up.
    if (JoinedCount() >= std::max(0, maxPlayers)) {
        WriteLog("Connection %s refused: the match has %d players\n", label.c_str(), maxPlayers);
        SendTo(number, MakeNetResult(kNrMemErr, 0, 0), true);
        return;
    }
    WriteLog("CLIENT %s - Version ok\n", label.c_str());
    // Set before anything is sent, so a repeated version answer stops at the test above and cannot
    // create the player twice.
    found->second->joined = true;
    for (const auto& player : Controller().players) {
        SendTo(number, MakeNewPlayer(player->id, player->spectator ? 2 : 1, player->group, player->name,
                                     player->active, player->admin));
        SendTo(number, MakeProfileId(player->profileId, player->id));
    }
    for (uint8_t g = 0; g < 8; ++g)
        SendTo(number, MakeTeamChange(255, g, g));
    const bool running = Controller().runState != kRunNone;
    // The kind stays 1 in a lobby without the stats setting. A running match gives 2, or 3 with
    // the stats setting, and with that setting 3 also applies before the start once two
    // participants are there.
    uint8_t kind = 1;
    if (running || (StatsMatchSetting() && CountParticipants() >= 2))
        kind = StatsMatchSetting() ? 3 : 2;
    // The host's own player (client 0) takes the level's first group; counting its own record,
    // which its client in this process has made already, would push it off that group.
    int group = 0;
    if (number == 0) {
        // Walks down so that the lowest used group wins: with groups 2 and 5 in use, group is 5
        // first and then 2. If none is in use it stays 0.
        for (int g = 7; g >= 0; --g)
            if (level_.groupsInUse[size_t(g)])
                group = g;
    } else {
        // May be negative when no group is free; the record below then puts the newcomer into the
        // spectator group.
        group = ChooseFreeGroup();
    }
    const NetRecord newcomer = MakeNewPlayer(static_cast<uint8_t>(number), kind,
                                             static_cast<uint8_t>(group < 0 ? kSpectatorGroup : group), "", 1,
                                             number == 0 ? 1 : 0);
    Broadcast(newcomer);
    // Broadcast reaches only in-game clients, and the newcomer is not one yet, so it gets its own
    // record separately.
    SendTo(number, newcomer);
    Client& client = *clients_[number];
    if (!levelLoaded_) {
        // Without a level the stored GAMEDATA names none: the newcomer waits for one.
        client.inGame = true;
        return;
    }
    soundManager.PlayEffect(kEffectJoined, 1.0f);
    // With inGame still false and ready now cleared, broadcasts pass the newcomer by while it is
    // being asked about the level.
    client.ready = false;
    SendTo(number, MakeLevelQuery(GetFileTitle(level_.name, false), level_.crc, 0, 0));
}

// Announces the departure of a joined client. It does not erase the entry or close the stream.
void GameServer::OnClientLeft(int number)
{
    const auto found = clients_.find(number);
    if (found == clients_.end())
        return;
    // A joined connection has a player everywhere, whether or not it loaded the level yet; a
    // kicked one's removal went out already.
    const Client& client = *found->second;
    if (!client.joined || client.kicked)
        return;
    // Name and role are copied before the removal is broadcast, because the player record may be
    // gone afterwards.
    const PlayerRecord* player = FindPlayer(number);
    const bool participant = player && !player->spectator;
    const std::string name = player ? player->name : std::string();
    Broadcast(MakeNewPlayer(static_cast<uint8_t>(number), 0, 0, "", 0, 0));
    // Both maps are keyed by the client number, which NewClientNumber can hand out again to
    // somebody else.
    accountPasswords_.erase(number);
    refusalsTold_.erase(number);
    if (!name.empty())
        PostLocal(StringPrintf("%s has left the game.", name.c_str()));
    // Only a participant's departure pauses, not a spectator's. The pause is requested through the
    // host's own client, so without a local client nothing is paused.
    if (participant && AutoPauseSetting() && state_ == kRunning)
        if (GameClient* local = CurrentClient())
            local->SendSetHostVariable(kHostVarPause, 1);
}

// Marks the client instead of dropping it. From then on Refusal rejects its requests, OnClientLeft
// announces nothing more, and CloseUnjoined closes the stream.
void GameServer::Kick(int number)
{
    const auto found = clients_.find(number);
    if (found == clients_.end())
        return;
    const PlayerRecord* player = FindPlayer(number);
    const std::string name = player ? player->name : StringPrintf("Player%d", number);
    // Must precede clearing inGame below: Broadcast skips clients that are not in game, so the
    // kicked player would otherwise never receive its own removal.
    Broadcast(MakeNewPlayer(static_cast<uint8_t>(number), 0, 0, "", 0, 0));
    PostLocal(name + " has been kicked by the server");
    // The player's own game reads its removal before the connection ends.
    found->second->inGame = false;
    found->second->kicked = true;
    // Starts the kKickCloseMs wait, after which the stream is closed even if data is still unsent.
    found->second->kickedMs = clock_();
}

// Makes sure that an active in-game player is admin. If there is none, the last active in-game
// player in the controller's list is promoted with a kind 4 record.
void GameServer::EnsureAdmin(int reason, bool republish)
{
    if (reason > 3)
        return;
    if (republish)
        Republish();
    const PlayerRecord* last = nullptr;
    for (const auto& player : Controller().players) {
        if (!ClientInGame(player->id))
            continue;
        if (player->admin && player->active)
            return;
        if (player->active)
            last = player.get();
    }
    if (last) {
        Broadcast(MakeNewPlayer(last->id, 4, last->group, last->name, 1, 1));
        return;
    }
    // Reached only when no active player is in game. The level is restarted only for reason 0 and
    // only if the match runs or updates were already counted, so an untouched lobby is left alone.
    if (reason == 0 && SessionGame().PlayKind() == 1 &&
        (Controller().runState != kRunNone || ClientUpdateCounter() > 0)) {
        WriteLog("Restarting the level\n");
        RestartLevelForAll();
    }
}

// Can be called repeatedly: an existing agent is kept when switching on, and switching off without
// one does nothing. A server still in kConstructed stays unlisted.
void GameServer::SetPublic(bool on)
{
    if (on) {
        if (state_ == kConstructed || SessionGame().PlayKind() != 1 || iceHost_ || SessionGame().EditorTest())
            return;
        CreateIceHost();
        return;
    }
    if (iceHost_) {
        iceHost_->DisconnectAll();
        iceHost_.reset();
    }
}

void GameServer::CreateIceHost()
{
    iceHost_ = std::make_unique<WorldServerHostAgent>();
    iceHost_->SignalStreamReady.connect([this](IFlimbsStream* stream) { OnNewConnection(stream); });
    // The slots below hold only this weak token and test it before they touch the server. alive_
    // is declared after iceHost_ and is therefore released before the agent is destroyed, so a
    // signal arriving during that destruction finds it expired.
    std::weak_ptr<int> alive = alive_;
    iceHost_->Client()->SignalConnection.connect([alive](bool connected) {
        if (!alive.expired() && !connected)
            WriteLog("Can't connect to the public server\n");
    });
    iceHost_->Client()->SignalLogin.connect([this, alive](const flimbsworld::ServerLoginResult* result) {
        // iceHost_ is tested as well because SetPublic can remove the agent while the server lives
        // on. A login that comes before a level is loaded publishes nothing; LoadLevel does that
        // later.
        if (!alive.expired() && result && result->result() == 1 && levelLoaded_ && iceHost_)
            iceHost_->Publish(true);
    });
    // Builds the listing anew at each call, so it shows the level, state and players of that
    // moment.
    iceHost_->listingSource = [this] {
        HostListing listing;
        listing.matchText = level_.title;
        listing.levelFile = GetFileTitle(level_.name, true);
        listing.modeValue = static_cast<uint32_t>(level_.modeIndex);
        listing.maxPlayers = static_cast<uint32_t>(maxPlayers);
        listing.serverState = static_cast<uint32_t>(state_);
        for (const auto& player : Controller().players) {
            HostListing::Player entry;
            entry.name = player->name;
            entry.profileId = player->profileId;
            entry.observer = player->spectator != 0;
            listing.players.push_back(entry);
        }
        return listing;
    };
}

void GameServer::Republish()
{
    if (iceHost_ && levelLoaded_)
        iceHost_->Publish(false);
}

// ---- Levels, files and recordings ---------------------------------------------------------

bool GameServer::LoadLevel(const std::string& name)
{
    if (SessionVerbose())
        WriteLog("Loading %s..\n", name.c_str());
    // One byte of the GAMEDATA name field is kept free for the terminating zero.
    if (name.size() > kGameDataNameBytes - 1) {
        WriteLog("Level name too long for GAMEDATA (%zu bytes): %s\n", name.size(), name.c_str());
        return false;
    }
    SessionLevelInfo info;
    // Everything up to here leaves level_ and the match untouched, so a level that cannot be
    // resolved does not disturb a running game.
    if (!SessionGame().ResolveLevel(name, info)) {
        if (!fileManager || !fileManager->Exists(SessionGame().MakeLevelPath(name), -1))
            WriteLogChannel(2, "[GameServer can't open file %s]\n", name.c_str());
        else
            WriteLogChannel(2, "GameServer can't get level info: %s]\n", name.c_str());
        return false;
    }
    return LoadLevel(info);
}

// Only the name length can make this fail, and it is tested before anything changes. It is tested
// again here because callers may come directly with a resolved level.
bool GameServer::LoadLevel(const SessionLevelInfo& info)
{
    if (info.name.size() > kGameDataNameBytes - 1) {
        WriteLog("Level name too long for GAMEDATA (%zu bytes): %s\n", info.name.size(), info.name.c_str());
        return false;
    }
    level_ = info;
    // The lag is the milliseconds per tick: kind 1 runs at about 11 ticks a second (1000 / 90),
    // kind 0 at about 13 (1000 / 75). Other kinds keep the present setting.
    if (level_.kind == 1)
        SetLagSetting(90, false);
    else if (level_.kind == 0)
        SetLagSetting(75, false);
    ResetMatch();
    // Both resets must come before the broadcasts below, since Broadcast also records what it
    // sends.
    ResetRecording();
    // Broadcast skips clients that are not ready, so the flag left over from the previous level is
    // lifted first.
    for (auto& entry : clients_)
        entry.second->ready = true;
    if (level_.kind == 1) {
        // The query has to go out before the flags are cleared, or it would reach nobody.
        // Afterwards the GAMEDATA broadcast below passes these clients by; for other kinds it
        // reaches every in-game client at once.
        Broadcast(MakeLevelQuery(GetFileTitle(level_.name, false), level_.crc, 0, 0));
        for (auto& entry : clients_)
            entry.second->ready = false;
    }
    // The level counts its updates from 0, as on a server just made: a restarted level's
    // records are stamped as a fresh load's (the clients run GAMEDATA whatever its stamp).
    counter_ = 0;
    storedGameData_ = MakeGameData(level_.name, level_.crc, static_cast<uint8_t>(LoadQuickSetting()));
    Broadcast(storedGameData_);
    levelLoaded_ = true;
    // A world-server login that came before the level lists the match now.
    if (iceHost_)
        iceHost_->Publish(true);
    WriteLogChannel(2, "GameInfo has been loaded\n");
    return true;
}

// Reads the whole file into memory and sends it in chunks; a file that cannot be opened is logged
// and nothing is sent.
void GameServer::SendFile(int number, const std::string& name, uint32_t kind)
{
    const int handle = fileManager ? fileManager->Open(name) : 0;
    if (!handle) {
        WriteLog("Failed to send file %s\n", name.c_str());
        return;
    }
    std::vector<uint8_t> bytes(fileManager->GetSize(handle));
    const size_t got = bytes.empty() ? 0 : fileManager->Read(handle, bytes.data(), bytes.size());
    fileManager->Close(handle);
    // Cuts the buffer to what was really read, so that a short read does not send trailing zeros
    // as file content.
    bytes.resize(got);
    // An avatar file is named after its player's number, as SendAvatars does it, so "5" gives
    // owner 5. Other kinds carry owner 0.
    const uint32_t owner = kind == kFileKindAvatar ? static_cast<uint32_t>(std::atoi(name.c_str())) : 0;
    for (const NetRecord& chunk : MakeFileChunks(name, bytes.data(), bytes.size(), kind, owner)) {
        if (number < 0)
            Broadcast(chunk);
        else
            SendTo(number, chunk);
    }
}

void GameServer::SendAvatars(int number)
{
    for (int player = 0; player < kMaxPlayers; ++player) {
        if (!FindPlayer(player))
            continue;
        const std::string name = StringPrintf("%d", player);
        if (fileManager && fileManager->Exists(name, -1))
            SendFile(number, name, kFileKindAvatar);
    }
}

// Replays the server's recording of the match so far to one client. The recording is closed,
// copied, read from the copy and reopened for appending, so each path through here has to end with
// OpenRecording.
void GameServer::SendCatchUp(int number)
{
    // Closed first so that the copy holds everything recorded up to now.
    CloseRecording();
    const std::string from = GetUserPath(kServerRecordingPath);
    const std::string to = HostPathForWrite(kCatchUpPath);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), error);
    // A successful copy clears the error left by create_directories, so only the outcome of the
    // copy decides below.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    NetInfoFileReader reader(kMaxNetRecord);
    if (!error && reader.Open(kCatchUpPath)) {
        NetRecord start = MakeNetLoad(1);
        SendTo(number, start, true);
        uint8_t lastStamp = 0;
        while (const uint8_t* stored = reader.ReadRecord()) {
            NetRecord record = NetRecord::Copy(stored);
            // An invalid record ends the replay early, but the end marker still follows, so the
            // client is not left in loading mode.
            if (ValidateRecord(record.data(), record.size()) != RecordFault::None)
                break;
            // Only every 75th tick is sent: stamps 74 and 149 go out, 75 to 148 do not. Other
            // records are all sent, with the stamps they were recorded with.
            if (record.Command() == kCmdUpdateFlimbs && RecordStamp(record.data()) % 75 != 74)
                continue;
            SendTo(number, record, true);
            lastStamp = RecordStamp(record.data());
        }
        // The end runs right after the last record sent.
        NetRecord end = MakeNetLoad(0);
        // Byte 1 is the stamp; sending with keepStamp leaves this value in place of the server's
        // present counter. It is 0 when no record was sent.
        end[1] = lastStamp;
        SendTo(number, end, true);
    } else {
        WriteLog("Couldn't open the catch-up recording %s\n", kCatchUpPath);
    }
    Broadcast(MakeSetHostVariable(kHostVarMsPerUpdate, static_cast<uint32_t>(LagSetting())));
    // Opened for appending, since a new file would lose the match so far for the next catch-up.
    OpenRecording(true);
}

// Plays a recording to all clients in place of the match. Until the reader is open, a failure
// returns false and leaves the running match as it is.
bool GameServer::PlayRecording(const std::string& requested, const std::string& level)
{
    std::string name = ToLowerAscii(requested);
    // A bare name is looked up in the playback folder, so "Demo" becomes demo.flimbs there; a name
    // that contains the extension is taken as a complete path.
    if (name.find(".flimbs") == std::string::npos)
        name = PlaybackFolder() + name + ".flimbs";
    // Read whole before the running match is given up for it.
    const RecordingCheck check = level.empty() ? CheckRecording(name) : CheckRecordingOfLevel(name, level);
    if (!check.ok) {
        WriteLog("The recording cannot be played: %s\n", check.error.c_str());
        return false;
    }
    NetInfoFileReader reader(kMaxNetRecord);
    if (!reader.Open(name))
        return false;
    ResetMatch();
    ResetRecording();
    Broadcast(MakeNetLoad(1));
    while (const uint8_t* stored = reader.ReadRecord()) {
        NetRecord record = NetRecord::Copy(stored);
        if (ValidateRecord(record.data(), record.size()) != RecordFault::None) {
            WriteLog("Recording %s contains invalid data\n", name.c_str());
            // The records before this one have already gone out, so playback counts as begun and
            // the method still returns true.
            break;
        }
        if (record.Command() == kCmdUpdateFlimbs) {
            // Skipped ticks are counted too, so the counter keeps up with the recording: ticks
            // stamped 0 to 149 add 150, although only 74 and 149 are broadcast.
            ++counter_;
            if (RecordStamp(record.data()) % 75 != 74)
                continue;
        }
        Broadcast(record, true);
    }
    Broadcast(MakeSetHostVariable(kHostVarMsPerUpdate, static_cast<uint32_t>(LagSetting())));
    return true;
}
