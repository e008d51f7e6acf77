#pragma once
// What the rest of the game asks of the game modes: the bonus items a player can earn
// (modes/BonusItems.h) and the current game mode's operations (each gives the answer of
// "no game mode" while none is made).

// Start-up step "loading items": installs the FlimbMaster level list as the bonus items'
// boss-level lookup, then BonusItemList::Load (throws GameException), then installs the
// FlimbMaster unlock hook (modes/MatchEnd.h).
void LoadBonusItems();

// Set by the lobby: every group takes part in the match even when nobody plays it. Off at
// program start; read by the game modes.
extern bool allGroupsActive;

// ---- The current game mode and the operations other subsystems call on it ----------
// Each forwards to the current mode, or gives the no-mode answer when none is made. The
// simulation's own calls are in world/ModePort.h.
#include "world/ModePort.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _xmlNode xmlNode;
class GameMode;
class IInputDevice;

// The current game mode (null outside a level) and its replacement (the old one is
// deleted). The game controller and the level reader install what GameMode::Create made.
GameMode* CurrentGameMode();
void SetCurrentGameMode(std::unique_ptr<GameMode> mode);
// GameMode::Create(index) made current; null (and no mode) for an index outside 0 .. 6.
GameMode* CreateCurrentGameMode(int index);
void ClearCurrentGameMode();

// The game type of a match, which the end-of-match screens and achievements read. A
// network match is 2 whatever its mode; played alone, a Multiverse match (mode 4) is a
// battle with a FlimbMaster (4) and a Quantum loop (mode 5) is 5; any other level is 6 when
// started from the campaign's planet, else 1. Types 1 and 6 compare with world records.
enum : int {
    kGameTypeSinglePlayer = 1,
    kGameTypeNetwork = 2,
    kGameTypeFlimbMasterBattle = 4,
    kGameTypeQuantumLoop = 5,
    kGameTypeCampaign = 6,
};
int GameTypeOf(bool networked, int modeIndex, bool campaignLevel);
// That of the running match: the controller's session kind, the current mode, and whether a
// FlimbMaster is current (the planet's Play sets it, the main menu clears it).
int CurrentGameType();

// The mode table: key name and level-file prefix of an index ("" outside 0 .. 6), and the
// rescue rule: an unknown name or prefix gives 0, the rescue mode.
const char* GameModeKeyName(int index);
const char* GameModeShortCode(int index);
int GameModeIndexFromName(const std::string& name);
int GameModeIndexFromPrefix(const std::string& prefix);

// Set by every match start; nothing clears it (the particles and the game client test it).
bool IsMatchStarted();
void MarkMatchStarted();

void ModeStartMatch();
void ModeUpdate();
bool ModeIsMatchOver();
// Runs the mode's GameOver (nothing without a mode).
void ModeGameOver();
// FREEZETIME on every client: the new freeze count (no mode: 0).
int ModeCountFreeze();
int ModeFreezePenaltySeconds();
void ModeReadOptions(xmlNode* node, xmlNode* defaults);
void ModeWriteOptions(xmlNode* node);
// The GAME_MODE_OPTIONS document of the current mode ("" without one) and its reading.
std::string ModeStateDocument();
bool ModeReadStateDocument(const std::string& xml);
// Reloads the translated texts after a language change.
void ModeRefreshTexts();
// Each update command: the mode's NotifyModifiers and AllModifiersReady.
void ModeNotifyModifiers();
// The current mode's result code (no mode: 0, running).
int ModeResultCode();
// Whether a client records the executed command (no mode: yes).
bool ModeAcceptCommand(const uint8_t* record, size_t length);
// Whether a Multiverse load copies the level's sabotage flimbs into the other universes
// (no mode: no).
bool ModeCopiesFlimbsAcrossUniverses();

// Records the command executor hands to the current mode, checked before they are read:
// UPATE_MODIFIER (byte 6 the modifier id, u16 at 8 the flimb) has the modifier act on the
// flimb; BATTLESKILL (u32 at 8) sets the Multiverse difficulty. A short record, an unknown
// modifier, a vanished flimb, a difficulty outside 0 .. 2 or a mode without one is
// ignored with a log line; false then.
bool ModeApplyModifierRecord(const uint8_t* record, size_t length);
bool ModeApplyBattleSkill(const uint8_t* record, size_t length);

// The result the current mode's end of match would publish, without the end itself (no
// statistics, music or screens): a result code the mode was given (a win-lose trap), turned
// for the local group; else, in a single-player match, the rescue rule: 5 (lost) when an
// exit that is enabled and on holds fewer flimbs than it wants, else 6 (won). 0 while
// the match is not over, and without a mode.
int ModeSettledResult();
