// The commands of a level's course: its load (GAMEDATA and the catch-up around it), the
// match's start, the peers' load results and checksums, and the game's end.
#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "game/GameController.h"
#include "game/LevelConfig.h"
#include "game/LevelForPlay.h"
#include "media/SoundManager.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/LoadingWindows.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"
#include "world/GameHooks.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"

#include <cstring>

using namespace netfield;

namespace {

// Only the host of a live match keeps a level's set-up: the one a match started with is kept
// under kLastPlayedConfig, and restored when the level is loaded again; what it restores
// reaches every peer (and the recording) as requests to the server.
bool KeepsLevelSetUp()
{
    return CommandState().sessionKind == kSessionLive && IsHost() && LevelKind() == 1;
}

void KeepLevelSetUp()
{
    if (KeepsLevelSetUp() && !SaveLevelConfig(kLastPlayedConfig))
        WriteLog("WARNING: the match's set-up could not be kept as \"%s\"\n", kLastPlayedConfig);
}

void RestoreLevelSetUp()
{
    if (KeepsLevelSetUp() && LoadLevelConfig(kLastPlayedConfig))
        WriteLog("Level configuration \"%s\" restored\n", kLastPlayedConfig);
}

void StartGame(const uint8_t* r)
{
    ClientCommandState& state = CommandState();
    state.matchStartSeen = true;
    // The HUD opens its match panel by itself once the match runs (its per-frame update).
    for (size_t g = 0; g < 8; ++g)
        Controller().groups[g].inUse = r[kStartGameGroups + g] ? 1 : 0;
    SessionGame().StartMatch();
    // On every peer, not only the admin's who pressed START MATCH: the level takes the screen.
    CloseLobbyForMatch();
    KeepLevelSetUp();
    if (state.playbackEnded) {
        // Back from a finished playback: the particles (switched off when it was left) run
        // again and the landscape's tiles are drawn anew.
        SetParticlesEnabled(true);
        if (Landscape* land = GameLandscape())
            land->FreeTiles();
        SnapshotFlimbs(true);
        SnapshotTraps(true);
    }
}

void FinishLevelLoad(bool startLevel)
{
    ClientCommandState& state = CommandState();
    state.waiting = false;
    state.drawing = true;
    const int kind = LevelKind();
    if (kind != 1)
        SessionGame().StartLevelMusic(1.0f);
    // Flimb lists are gathered afresh by each query, so none is kept to be refreshed here.
    FocusGameView();
    if (GameServer* server = CurrentServer()) {
        server->SetUpdateCounter(ClientUpdateCounter());
        server->NewSessionId();
        if (kind == 0)
            ReportGameStart();
    }
    if (kind == 1 && startLevel) {
        SessionGame().StartLevel();
    } else if (kind == 1) {
        if (state.sessionKind == kSessionLive)
            ShowPreGameLobby();
    } else {
        // A level that has not begun waits for the player's Start in its intro (when the HUD
        // shows one); a match under way (a checkpoint) goes on at once. The edit-only kinds
        // (2, 3: the editor's test copy) are played as a single player's level.
        const bool intro = ClientUpdateCounter() == 0 && state.sessionKind == kSessionLive && OfferLevelIntro();
        if (!intro)
            if (GameClient* client = CurrentClient())
                client->RequestStartMatch();
        SetLagSetting(75);
    }
}

int GameData(const uint8_t* r)
{
    ClientCommandState& state = CommandState();
    GameClient* client = CurrentClient();
    if (state.playbackEnded)
        state.playbackEnded = false;
    FlimbsGameBase::ResetForLevel();
    SetLoadQuickSetting(r[kGameDataLoadQuick]);
    const std::string name = GetText(r, kGameDataName, kGameDataNameBytes);
    const int code = SessionGame().LoadLevelForGameData(name, GetU32(r, kGameDataCrc));
    if (code == kNrLoadLevelOk) {
        GameClient::OpenTempRecording(name);
        GameController& controller = Controller();
        const bool multiplayer = LevelKind() == 1;
        controller.sessionKind = multiplayer ? kSessionNetworked : kSessionLocal;
        controller.matchKind = multiplayer ? 1 : 0;
        // A playback session has its own HUD (the playback viewer's), made with the session.
        if (state.sessionKind == kSessionLive)
            OpenLevelHud();
        if (client)
            client->SendNetResult(kNrLoadLevelOk);
        WriteLogChannel(4, "Game Map and Info loaded successfully!\n");
        RestoreLevelSetUp();
        PlaceGameViewForLevel();
        // A level the server loads again (a restart) comes without a catch-up around it:
        // it starts as the end of one starts it.
        if (!state.waiting && state.sessionKind == kSessionLive && !multiplayer)
            FinishLevelLoad(false);
        const PlayerRecord* local = Controller().localPlayer;
        state.matchStartSeen = false;
        if (state.waiting && local && local->spectator && client) {
            state.spectatorNotice = true; // told at the catch-up's end
            client->SendTeamChange(local->id, kSpectatorGroup);
        }
        return 0;
    }
    if (client)
        client->SendNetResult(static_cast<uint32_t>(code));
    if (code == kNrFileNotFound || code == kNrBadCrc)
        EmitStatus(TranslateText("Your version of the level [") + name + "]\n is different than the servers.");
    else
        EmitStatus(TranslateText("Failed to load level"));
    return -1;
}

void NetResult(const uint8_t* r)
{
    const uint32_t code = GetU32(r, kNetResultCode);
    const uint8_t playerId = r[kNetResultPlayer];
    if (SessionVerbose())
        WriteLog("CLIENT NETRESULT[%s] = %d\n", NetResultName(code), code);
    PlayerRecord* player = FindEffectPlayer(playerId);
    switch (code) {
    case kNrLoadLevelOk:
        if (player)
            player->loaded = 1;
        if (GameServer* server = CurrentServer()) {
            bool all = true;
            for (const auto& p : Controller().players)
                all = all && p->loaded;
            if (all)
                server->RequestChecksums();
        }
        break;
    case kNrBadChecksum:
        if (player)
            player->loaded = 0;
        break;
    case kNrMemErr:
        EmitStatus(TranslateText("The server you are trying to connect to has\nalready reached maximum capacity"));
        break;
    case kNrAuthenticateFail:
        // The player whose statistics account the host's check refused reads it in its log.
        AddMessage(TranslateText("Login Fail: FLIMBSTATS Authentication Failed."), -2);
        WriteLog("Login Fail: FLIMBSTATS Authentication Failed.\n");
        break;
    case kNrWaitForPlayers:
        if (!CommandState().waiting) {
            for (const auto& p : Controller().players)
                p->loaded = 0;
            if (LevelKind() == 1 && CommandState().sessionKind == kSessionLive)
                ShowPreGameLobby();
        }
        break;
    case kNrContinueGame:
        WriteLog("Continue Game\n");
        break;
    case kNrReset:
        HudClosePopups();
        FlimbsGameBase::ResetForLevel();
        break;
    case kNrFinished:
        if (player)
            player->finished = 1;
        break;
    case kNrFellBehind:
        // The host's server has told its player already.
        if (!IsHost() && player && player != Controller().localPlayer)
            AddMessage(player->name + " fell too far behind the match and had to leave.", -2);
        break;
    default:
        break;
    }
}

void Checksum()
{
    const Landscape* land = GameLandscape();
    const int32_t sum = land ? land->Checksum() : 0;
    WriteLog("HighPriorityParticles: %d\n", SessionGame().HighPriorityParticles());
    if (GameClient* client = CurrentClient())
        client->SendChecksum(static_cast<uint32_t>(sum));
}

void GameOver()
{
    WriteLogChannel(4, "The game is over\n");
    Controller().runState = kRunNone;
    if (Landscape* land = GameLandscape())
        land->SetFrontAlpha(96);
    SessionGame().EndMatch();
    GameClient::CloseRecording();
}

void NetLoad(const uint8_t* r)
{
    ClientCommandState& state = CommandState();
    if (GetU32(r, kNetLoadStart) == 1) {
        state.waiting = true;
        state.drawing = false;
        return;
    }
    if (!state.waiting)
        return;
    CloseNetLoadThrobber();
    FinishLevelLoad(GetU32(r, kNetLoadSecond) == 1);
    if (state.spectatorNotice) {
        state.spectatorNotice = false;
        AddMessage(state.matchStartSeen
                       ? TranslateText("You've joined a match in progress.  Please wait until the server starts a new "
                                       "match.\nPress ENTER to send a chat message to the other players.")
                       : TranslateText("You've joined as a spectator before the match started.  You will watch it "
                                       "when the host starts it.\nPress ENTER to send a chat message to the other "
                                       "players."),
                   -2);
    }
}

} // namespace

void AddMatchCommands(CommandTable& table)
{
    table.Add(kCmdStartGame, [](const uint8_t* r) { StartGame(r); return 0; });
    table.Add(kCmdGameData, GameData);
    table.Add(kCmdNetResult, [](const uint8_t* r) { NetResult(r); return 0; });
    table.Add(kCmdChecksum, [](const uint8_t*) { Checksum(); return 0; });
    table.Add(kCmdGameOver, [](const uint8_t*) { GameOver(); return 0; });
    table.Add(kCmdNetLoad, [](const uint8_t* r) { NetLoad(r); return 0; });
    table.Add(kCmdSession, [](const uint8_t* r) {
        std::memcpy(CommandState().sessionId.data(), r + 8, 16);
        return 0;
    });
}
