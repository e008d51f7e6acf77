#pragma once
// The command executor's table: each room of the game registers the handlers of the command
// kinds it serves, and ExecuteCommand looks a record's kind up. Also the few player helpers
// the rooms share.
#include <array>
#include <cstdint>
#include <string>

constexpr int kMultiverseMode = 4;
constexpr int kLoopMode = 5;

struct PlayerRecord;

// A command's effect: 0 done, -1 stop the pass.
using CommandHandler = int (*)(const uint8_t* record);

class CommandTable {
public:
    // One handler per kind; a second registration of a kind is a programming error.
    void Add(uint8_t kind, CommandHandler handler);
    // Null for a kind no room serves.
    CommandHandler Find(uint8_t kind) const { return handlers_[kind]; }

private:
    std::array<CommandHandler, 256> handlers_{};
};

// The rooms, each in its own file.
void AddOrderCommands(CommandTable& table);   // the simulation's orders
void AddHudCommands(CommandTable& table);     // chat lines and the history strip
void AddPlayerCommands(CommandTable& table);  // the lobby and its players
void AddMatchCommands(CommandTable& table);   // a level's load, its match and its end
void AddFileCommands(CommandTable& table);    // levels and avatars sent between peers
void AddCameraCommands(CommandTable& table);  // the recorded camera

// The table every room has registered into.
const CommandTable& Commands();

// Shared by the rooms.
PlayerRecord* FindEffectPlayer(int id);
PlayerRecord& FindOrAddPlayer(uint8_t id);
void SetPlayerGroup(PlayerRecord& player, uint8_t group);
bool IsHost();
// The loaded level's kind (1 a multiplayer match).
int LevelKind();
// A status line for the client's connection window.
void EmitStatus(const std::string& text);
// A line in the message list, with the notice sound unless told otherwise.
void AddMessage(const std::string& text, int32_t speaker, bool sound = true);
void SendChatLine(const std::string& text);
// The statistics' part of the commands: a joining player's account checked (by the host),
// a level's start reported.
void ValidatePlayerAccount(const PlayerRecord& player);
void ReportGameStart();
