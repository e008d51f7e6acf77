#pragma once
// The authoritative match server. It owns the connections of all clients, numbers them,
// checks and answers their requests, stamps everything it sends with its own update
// counter, paces the match with one UPDATE_FLIMBS tick per `lag` milliseconds, records the
// match, compares the clients' level checksums and replays recordings. It holds no game
// state: players and groups are read from the game controller of the hosting game.
#include "session/FileTransfer.h"
#include "session/NetCommand.h"
#include "session/SessionGame.h"
#include "session/SessionServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IFlimbsStream;
class LanServerBroadcaster;
class NetInfoFileWriter;
class PseudoTcpHost;
class WorldServerHostAgent;

class GameServer : public GameServerCommands {
public:
    enum ServerState : int { kConstructed = 0, kLobby = 1, kRunning = 2, kEndCheck = 3, kPaused = 4, kDestroyed = 5 };
    using Clock = std::function<uint32_t()>;

    // Binds the direct UDP host on `port` (negative: the "serverPORT" variable; 0: any free
    // port). The clock paces ticks and pings (the game clock unless given). Throws
    // GameException when the port cannot be bound.
    explicit GameServer(bool networked, int port = -1, Clock clock = {});
    ~GameServer() override;
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    void Update(bool processNetwork);
    // Stamps (unless keepStamp) and sends to every in-game, ready client; records it.
    void Broadcast(const uint8_t* message, bool keepStamp = false);
    void Broadcast(const NetRecord& message, bool keepStamp = false) { Broadcast(message.data(), keepStamp); }
    // Stamps (unless keepStamp), clears byte 4 and sends to one client; not recorded.
    void SendTo(int client, const uint8_t* message, bool keepStamp = false);
    void SendTo(int client, const NetRecord& message, bool keepStamp = false) { SendTo(client, message.data(), keepStamp); }
    // The request in the receive buffer from the client; false when refused or unknown.
    bool HandleClientCommand(int client);

    // A stream that a stream manager handed over (the server owns it from now on).
    void OnNewConnection(IFlimbsStream* stream);
    void OnClientVersionOk(int client);
    void OnClientLeft(int client);
    void Kick(int client);
    int FindClient(const IFlimbsStream* stream) const;

    bool LoadLevel(const std::string& name);
    // The same for a level its caller has resolved (nothing read again).
    bool LoadLevel(const SessionLevelInfo& level);
    bool PlayRecording(const std::string& name, const std::string& level) override;
    void SendCatchUp(int client);
    // Client -1: to everybody.
    void SendFile(int client, const std::string& name, uint32_t kind);
    void SendAvatars(int client);

    void ResetMatch();
    void ResetRecording();
    void StartMatch();
    void ContinueMatch();
    void RequestPause(int on, bool force);
    // Ends the running match at its next tick, as the game mode does when it is over: the
    // checksums are compared and GAMEOVER follows. False (nothing happens) when no match runs.
    bool EndMatch();
    void FreezeTime();
    void RequestChecksums();
    // 0 while a checksum is missing, 1 when all agree, 2 when one differs.
    int CompareChecksums();
    void PingTick(bool force);
    void BroadcastGameOver();
    void BroadcastCreateFlimb(int32_t x, int32_t y, uint8_t type, uint8_t param) override;
    void EnsureAdmin(int reason, bool republish);
    void SetPublic(bool on);
    // The listing of the match changed (players, groups, state).
    void Republish();

    int State() const { return state_; }
    int SavedState() const { return savedState_; }
    // Leaves a pause (the "pause" command): the state before it, a fresh tick base.
    void Resume();
    uint32_t UpdateCounter() const { return counter_; }
    void SetUpdateCounter(uint32_t counter) { counter_ = counter; }
    // The direct UDP host's bound port.
    int Port() const;
    void NewSessionId();
    const std::array<uint8_t, 16>& SessionId() const { return sessionId_; }
    bool LevelLoaded() const { return levelLoaded_; }
    const SessionLevelInfo& Level() const { return level_; }
    size_t ClientCount() const { return clients_.size(); }
    bool ClientInGame(int client) const;
    // The statistics account password the player's client sent (empty when none).
    std::string AccountPassword(int player) const;
    // Counts one tick sent by hand (the "update" command).
    void CountUpdate() { ++counter_; }

private:
    struct Client {
        std::unique_ptr<IFlimbsStream> stream;
        bool inGame = false;
        bool ready = true;
        bool levelOk = false; // answered NR_LOADLEVELOK since the match was reset
        FileAssembly upload;
        bool caughtUp = false;    // an in-game client's catch-up was sent
        uint32_t caughtUpMs = 0;  // when
        bool joined = false;      // answered PLAYERID with its version: it has a player
        uint32_t droppedRecords = 0;
        std::string lastDropReason;
        bool kicked = false;      // removed by the admin: closed once the removal has gone out
        uint32_t kickedMs = 0;
        std::string address;      // the peer's, when its stream knows it
        uint32_t connectedMs = 0;
        std::vector<std::pair<uint32_t, std::string>> levelSends; // when and which level, within a minute
    };

    void ReceiveFrom(int number, Client& client);
    // The number of a new connection: the next one while below kMaxPlayers, then the lowest
    // free one, else the oldest unjoined connection's (which is closed); -1 when every
    // number belongs to a player.
    int NewClientNumber();
    // Closes the oldest unjoined connection from `address` while it has too many.
    void LimitUnjoined(const std::string& address);
    // Closes connections that have not joined in time, and kicked ones once their removal
    // was acknowledged (or kKickCloseMs passed).
    void CloseUnjoined();
    int JoinedCount() const;
    void DropClient(int number);
    void StateStep();
    void SendTicks();
    // Once a second a keep-alive to every connected client, so that the stream finds a
    // client that went silent as a client finds a silent host.
    void SendKeepAlives();
    bool HandleNetResult(int client, const std::string& label);
    bool HandleLevelQueryAnswer(int client);
    // The name the host shows for a client: its player's, else its log label.
    std::string ShownName(int client, const std::string& label) const;
    bool HandleFileData(int client);
    // Whether the level may go to the client now (one transfer at a time, a few a minute).
    bool LevelTransferAllowed(int client, const std::string& name);
    bool HandleTypeChange(int client);
    bool HandleTeamChange(int client);
    bool HandleUsername(int client);
    bool HandleHostVariable(int client);
    std::string ClientLabel(int client) const;
    bool IsAdminOrHost(int client) const;
    // Why a request may not act (a connection that has not joined, a record naming another
    // player, a host-only result); null when it may.
    const char* Refusal(int client) const;
    // One log line per dropped request (once a connection floods: at powers of ten and when
    // the reason changes).
    void NoteDropped(int client, const char* why);
    // Every player has loaded the level (its own client told the server so, or the game
    // controller's loaded flag is set).
    bool AllPlayersReady() const;
    void RecordMessage(const uint8_t* message);
    void OpenRecording(bool append);
    void CloseRecording();
    void Announce();
    // The world-server host agent with its hand-over, listing and login slots.
    void CreateIceHost();
    void PostLocal(const std::string& text, int sound = 12);

    std::map<int, std::unique_ptr<Client>> clients_;
    int nextClient_ = 0;
    std::unique_ptr<WorldServerHostAgent> iceHost_;
    std::unique_ptr<PseudoTcpHost> udpHost_;
    SessionLevelInfo level_;
    bool levelLoaded_ = false;
    NetRecord storedGameData_;
    std::string pendingUpload_; // the level the server asked its clients for
    std::map<int, std::string> accountPasswords_; // by player id, for the account check
    std::map<int, std::string> refusalsTold_;     // by player id: the account it was told was refused
    uint32_t counter_ = 0;
    // The state, mirrored to the controller's hostServerState while this is the current server.
    void SetState(int state);
    int state_ = kConstructed;
    int savedState_ = kConstructed;
    uint32_t tickBase_ = 0;
    uint32_t lastPing_ = 0;
    uint32_t lastKeepAlive_ = 0;
    int pingReplies_ = 0;
    std::unique_ptr<NetInfoFileWriter> recording_;
    std::unique_ptr<LanServerBroadcaster> announcer_;
    uint32_t lastAnnounce_ = 0;
    std::array<uint8_t, 16> sessionId_{};
    int32_t lastPauseUpdate_ = -100;
    bool endRequested_ = false;
    bool networked_;
    Clock clock_;
    std::unique_ptr<uint8_t[]> receive_;
    std::shared_ptr<int> alive_;
};

// The current server (null when this game hosts none).
GameServer* CurrentServer();
void SetCurrentServer(GameServer* server);

// The server recording and the catch-up copy (game paths under the user folder).
constexpr const char* kServerRecordingPath = "Cache\\Log\\server_info.flimbs";
constexpr const char* kCatchUpPath = "Cache\\Log\\netload_current_temp.flimbs";
// Levels go to one client one transfer at a time, at most this many a minute and each level
// once a minute.
constexpr size_t kLevelSendsPerMinute = 3;
constexpr uint32_t kLevelSendWindowMs = 60000;
// A connection that has not joined (answered PLAYERID) within this time is closed, and one
// address holds at most this many such connections (a new one replaces the oldest).
constexpr uint32_t kJoinTimeoutMs = 5000;
constexpr size_t kMaxUnjoinedPerAddress = 8;
constexpr uint32_t kKickCloseMs = 2000;
// The least time between two catch-ups of one client already in the match.
constexpr uint32_t kCatchUpAgainMs = 2000;
