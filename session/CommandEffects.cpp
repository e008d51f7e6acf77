// The command executor: each room registers the command kinds it serves in one table, and
// ExecuteCommand runs a record's handler. Also the player helpers the rooms share.
#include "app/Log.h"
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "media/SoundManager.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "world/GameHooks.h"
#include "world/WorldState.h"

#include <cstdlib>

namespace {

// Live records and played-back ones both come through ExecuteCommand, which takes the command kind
// from the record and looks its handler up in a table built once. The helpers below work on the
// shared player list and message log of Controller(); those that need a client do nothing when
// there is none.
constexpr int kNoticeEffect = 12;

// The order of the rooms doesn't matter, since no two may serve the same kind.
CommandTable MakeCommandTable()
{
    CommandTable table;
    AddOrderCommands(table);
    AddHudCommands(table);
    AddPlayerCommands(table);
    AddMatchCommands(table);
    AddFileCommands(table);
    AddCameraCommands(table);
    return table;
}

} // namespace

void CommandTable::Add(uint8_t kind, CommandHandler handler)
{
    // A kind claimed twice stops the program when the table is built, instead of one handler
    // silently replacing the other.
    if (handlers_[kind]) {
        WriteLog("Two handlers for the command %s\n", NetCommandName(kind));
        std::abort();
    }
    handlers_[kind] = handler;
}

const CommandTable& Commands()
{
    static const CommandTable table = MakeCommandTable();
    return table;
}

PlayerRecord* FindEffectPlayer(int id)
{
    for (const auto& player : Controller().players)
        if (player->id == id)
            return player.get();
    return nullptr;
}

PlayerRecord& FindOrAddPlayer(uint8_t id)
{
    if (PlayerRecord* found = FindEffectPlayer(id))
        return *found;
    // Each player is its own heap object, so references handed out here stay valid when the list
    // grows.
    auto player = std::make_unique<PlayerRecord>();
    player->id = id;
    Controller().players.push_back(std::move(player));
    return *Controller().players.back();
}

void SetPlayerGroup(PlayerRecord& player, uint8_t group)
{
    player.group = group;
    player.spectator = group == kSpectatorGroup ? 1 : 0;
    player.control.fill(0);
    // Group 3 sets control[3] and team 3; a group of 8 or more controls nothing and keeps the
    // earlier team.
    if (group < 8) {
        player.control[group] = 1;
        player.team = group;
    }
}

bool IsHost()
{
    return CurrentServer() != nullptr;
}

int LevelKind()
{
    return SessionGame().LoadedLevel().kind;
}

void EmitStatus(const std::string& text)
{
    if (GameClient* client = CurrentClient())
        client->SignalStatusText(text);
}

void AddMessage(const std::string& text, int32_t speaker, bool sound)
{
    Controller().messages.Add(text, speaker);
    if (sound)
        soundManager.PlayEffect(kNoticeEffect, 1.0f);
}

void SendChatLine(const std::string& text)
{
    if (GameClient* client = CurrentClient())
        client->SendChatLine(text);
}

int ExecuteCommand(const uint8_t* record)
{
    const uint8_t id = RecordCommand(record);
    if (SessionVerbose())
        WriteLog("CLIENT CMD EXECUTE [%s] U[%d][%d] nc:%d\n", NetCommandName(id), ClientUpdateCounter(),
                 RecordStamp(record), World().clock.flimbsInPlay);
    // Nothing runs during a hash check. The -1 makes RunClientCommands end its pass, keeping a
    // record stamped ahead for the next one.
    if (IsHashCheckInProgress())
        return -1;
    if (const CommandHandler handler = Commands().Find(id))
        return handler(record);
    WriteLog("    NETWORK ERROR:UNKNOWN Message!!!!!!!!!!!!! ");
    return -1;
}
