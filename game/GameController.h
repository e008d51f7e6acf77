#pragma once
// The game controller: the state of the level being played that the session, the world,
// the HUD and the modes read: the simulation's part (run state, group budgets and
// statistics, the session kind and the view rectangle sounds are placed by:
// world/SimulationState.h), players, the message log and the level's names. One global
// object (Controller()); main thread only.
//
// Its operations live by purpose: players (ControllerPlayers.cpp), groups and statistics
// (ControllerGroups.cpp), level names and checkpoints (ControllerLevel.cpp), level
// configurations (LevelConfig.h), completion records (LevelCompletion.h), loading and
// starting a level (LevelForPlay.h).
#include "game/LevelChooserEntry.h"
#include "platform/gfx/D3DTypes.h"
#include "traps/GroupTraps.h"
#include "world/ActionChecks.h"
#include "world/SimulationState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimSurface;
class Trap;
struct Flimb;

class GameController : public SimulationState {
public:
    std::string levelFile; // the level's path without its first folder ("s_dm_x.flevel")
    std::string levelTitle;
    int32_t matchResult = -1;
    // How the single-player Multiverse match ended: 0 or 2 a close or clear win, 130 or 129 a
    // close or clear loss.
    int32_t matchResultDetail = 0;
    // The game view shows another universe than the local player's (Multiverse matches):
    // the universe it shows, counted on from the player's own (0).
    int32_t otherViewSwitch = 0;
    // Set by the front end: a level start then neither saves the last level in the
    // profile nor shows "Lonely Match" nor reports the game start.
    uint8_t frontEndFlag = 0;
    // The level runs as a test play started from the level editor.
    uint8_t editorTest = 0;
    // Every group whose team equals a player's team is that player's.
    uint8_t teamControl = 0;
    // The game time (ms) at which the level started.
    uint32_t levelStartTime = 0;
    // The settings of the level loaded for play.
    LevelChooserEntry currentLevel;

    // ---- Level names and checkpoints -------------------------------------------------------
    // The level file name; without keepExtension the first ".flevel" is cut out.
    std::string GetLevelName(bool keepExtension) const;
    // The level's checkpoint recordings in the profile's order: with byNumber false the
    // automatic one ("\auto-"), else the one whose name has "-<number>" 9 characters before
    // its end. Nothing happens when there is none.
    void LoadCheckpoint(bool byNumber, int32_t number);
    // Restarts the level from a checkpoint recording (a bare file name lies in the
    // profile's Checkpoints folder); a missing, damaged or cut-short file, or another
    // level's, shows "There is no checkpoint available for this level" and leaves the
    // running level untouched. False when nothing was played.
    bool PlayCheckpointFile(const std::string& path);

    // ---- Players ---------------------------------------------------------------------------
    PlayerRecord* FindPlayer(uint8_t playerId) const;
    // Players of the team (any team for -1); spectators only when asked.
    int32_t CountPlayers(int32_t team, bool withSpectators) const;
    // True when every player has loaded the level (true for none).
    bool AreAllPlayersReady() const;
    void ClearPlayers();
    // Makes the player the match admin, tells the message log and refreshes the HUD and
    // the multiplayer screens that are open.
    void SetAdmin(PlayerRecord& player);
    // Where the player's avatar comes from: the picture received from the player in the
    // match (ReceivedAvatarPath) when it exists, else "Cache\Avatars\<name>.jpg" when that
    // exists, else "User\Avatars\loading.png". A name that could leave the folder gets the
    // loading picture.
    std::string PlayerAvatarPath(const PlayerRecord& player) const;
    // The avatar, loaded on first use from PlayerAvatarPath; hot spot at its centre.
    AnimSurface* GetPlayerAvatar(PlayerRecord& player);

    // The view's reading of the match: game state 2 keeps the belt and the action shortcuts
    // closed; matchKind 1 (a multiplayer match) with matchRunning non-zero limits the zoom;
    // a recorded match is being played back (playbackRunning); the game server's state on the match host
    // (4: pending types are shown over the flimbs). Set by the session.
    int32_t gameState = 0;
    int32_t matchKind = 0;
    int32_t matchRunning = 0;
    int32_t hostServerState = 0;
};

// The one controller.
GameController& Controller();

// "Level\Solutions\<level>.flimbs" when the level's solution recording exists; else "".
std::string GetSolutionPath();

// ---- Start-up and reset ---------------------------------------------------------------------
// Run state 0; the current game mode destroyed; the group entries, the visible rectangle and
// the per-level counters zeroed; the system messages removed from the message log.
void ResetGameController();

// ---- Players (ControllerPlayers.cpp) --------------------------------------------------------
// One log line per player.
void DumpPlayers();
// Finds the player with the record's id or appends one, copies the record in (keeping the
// cached avatar), makes it the local player when asked, then AssignControl and
// RebalanceTeams. Returns the stored record.
PlayerRecord& AddOrUpdatePlayer(const PlayerRecord& record, bool local);
// Adds a local player named "local" when the list is empty.
void AddLocalPlayerIfNone();
// Every player's control flags from its team (or, under team control, from the groups'
// teams); spectators control nothing.
void AssignControl();
// The group in use with the fewest non-spectator players (the lowest on a tie); -1 when
// no group is in use.
int32_t PickGroupForNewPlayer();
// Networked match: players on a group not in use (outside mode 4: every player) get the
// group PickGroupForNewPlayer chooses (0 when none), and the server is told.
void RebalanceTeams();
void RemovePlayer(uint8_t playerId);
int32_t CountTeamsWithPlayers();
// The team of the n-th team (0..7 order) with non-spectator players; when there are fewer,
// the first group in use, or -1.
int32_t GetNthTeamWithPlayers(int8_t n);
void ClearReadyFlags();
void ReleasePlayerAvatars();
// "Cache\Avatars\<profile id as 32 lowercase hex digits>.jpg": where a player's avatar
// received in a match is kept.
std::string ReceivedAvatarPath(const std::array<uint8_t, 16>& profileId);

// ---- Groups and statistics (ControllerGroups.cpp) -------------------------------------------
int32_t SumGroupStat(uint8_t group);
// The group's score; for 255 the sum over the groups in use.
int32_t GetGroupScore(uint8_t group);
// The group's alive flimbs; for 255 the sum over all groups.
int32_t CountGroupFlimbs(uint8_t group);
Trap* FindStartTrapOfGroup(uint8_t group);
Trap* FindExitTrapOfGroup(uint8_t group);
Trap* FindCameraTrapOfGroup(uint8_t group);
// The group's Start traps release nothing more; in a local match no Copier copies again.
void StopGroupSupply(uint8_t group);
// The group order (the group goes SuperNova): its detonation flag raised, its supply stopped
// and the fuses of its flimbs lit one after another. A group outside 0 .. 7 is ignored.
void DetonateGroup(uint8_t group);
// The message log's system line with sound effect 12 (37 with the flag).
void AnnounceMessage(const std::string& text, bool alternativeSound);
// The flimb-type captions (read by the belt and the profile), then the mode's texts.
void RefreshFlimbTypeCaptions();
const std::string& FlimbTypeCaption(int type);
// Every group not in use: its Start and Exit traps disabled and hidden.
void DisableUnusedGroupTraps();
// Over the group's Exit traps: flimbs taken in, and the number wanted.
void SumExitCounters(uint8_t group, int32_t& takenIn, int32_t& wanted);
void RecordGroupSample(uint8_t group, uint8_t value);
// Samples in runs whose value is not the group itself.
uint32_t CountSamplesNotOwn(uint8_t group);
// "s", "m", "f" give 0, 1, 2; anything else 0.
int32_t LevelPrefixIndex(const std::string& prefix);
// Logs "CHEAT MODE ACTIVATED!" for "quelp".
void CheckCheatWord(const std::string& typed);
// Starts the level's music, looped, at 1.0 (0.6 in a networked match).
void PlayLevelMusic();
