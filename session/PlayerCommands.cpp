// The lobby's commands: players joining, named, changing group or leaving, their pings and
// profiles.
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/SessionConsole.h"
#include "session/SessionHooks.h"
#include "world/GameHooks.h"
#include "world/Groups.h"

#include <cstring>

using namespace netfield;

namespace {

void RemovePlayer(int id)
{
    auto& players = Controller().players;
    for (auto it = players.begin(); it != players.end(); ++it) {
        if ((*it)->id != id)
            continue;
        // localPlayer is a plain pointer to a record the list owns, so it is cleared before the
        // erase destroys that record.
        if (Controller().localPlayer == it->get())
            Controller().localPlayer = nullptr;
        // The iterator is no longer valid after the erase, hence the return at once. Just the
        // first record with the id goes.
        players.erase(it);
        return;
    }
}

void PlayerId(const uint8_t* r)
{
    // The record tells this client which id is its own. The player is created if the list lacks
    // it, and NewPlayer later recognises its own record through the localPlayer set here.
    PlayerRecord& local = FindOrAddPlayer(r[kPlayerIdClient]);
    local.name = UserNameSetting();
    Controller().localPlayer = &local;
    GameClient* client = CurrentClient();
    // The server gets an answer either way. On a mismatch the local player stays set, and the
    // status text appears even when there is no client to answer with.
    if (GetU16(r, kPlayerIdVersion) != kProtocolVersion) {
        if (client)
            client->SendNetResult(kNrWrongVersion);
        EmitStatus(TranslateText("Your version of Flimbs is not the same\nas the version the server is running."));
    } else if (client) {
        client->SendNetResult(kNrVersionOk);
    }
}

void UpdateUsername(const uint8_t* r)
{
    PlayerRecord* player = FindEffectPlayer(r[kUserPlayer]);
    if (!player)
        return;
    const std::string name = GetText(r, kUserName, kUserNameBytes);
    // This has to precede the assignment of the new name, because the old one tells a first naming
    // from a rename. Player 3 still called "Player3" is announced as joining; once it has a real
    // name, later changes pass silently. The host's own player is not announced.
    if (IsHost() && player != Controller().localPlayer && player->name == StringPrintf("Player%d", player->id))
        SendChatLine(StringPrintf("%s has joined the game.", name.c_str()));
    player->name = name;
    // The name a player sends is its statistics account's; the local player's account is the
    // profile's (a relayed copy of its own record carries no password).
    if (player != Controller().localPlayer)
        player->accountName = name;
    // Relayed copies carry no password: the host takes it from its server.
    const GameServer* server = IsHost() ? CurrentServer() : nullptr;
    player->accountPassword = server ? server->AccountPassword(player->id) : GetText(r, kPassword, kPasswordBytes);
    player->finished = 0;
    // Comes last because the account name and password it checks are filled in above.
    if (IsHost())
        ValidatePlayerAccount(*player);
}

// The kind selects the work: 0 removes the player, 4 hands over the admin role, 5 sets whether the
// player may become admin, and all others add the player or refresh its record.
void NewPlayer(const uint8_t* r)
{
    const uint8_t id = r[kNewPlayerId];
    const uint8_t kind = r[kNewPlayerKind];
    switch (kind) {
    case 0:
        // The host's server posts its own line; every other client tells its player here.
        if (const PlayerRecord* leaving = FindEffectPlayer(id);
            leaving && leaving != Controller().localPlayer && !leaving->name.empty() && !CurrentServer()) {
            // The line is built before RemovePlayer destroys the record that holds the name.
            const std::string line = StringPrintf("%s has left the game.", leaving->name.c_str());
            Controller().messages.Add(line, -2);
            WriteLog("%s\n", line.c_str());
        }
        RemovePlayer(id);
        break;
    case 4:
        // Everyone's flag is cleared before one is set, so a single player holds the role
        // afterwards. An id that names nobody leaves the present admin in place.
        if (PlayerRecord* player = FindEffectPlayer(id)) {
            for (const auto& other : Controller().players)
                other->admin = 0;
            player->admin = 1;
            WriteLog("%s is now the admin.\n", player->name.c_str());
        }
        break;
    case 5:
        if (PlayerRecord* player = FindEffectPlayer(id))
            player->allowAdmin = r[kNewPlayerActive] ? 1 : 0;
        break;
    default: {
        PlayerRecord& player = FindOrAddPlayer(id);
        std::string name = GetText(r, kNewPlayerName, kNewPlayerNameBytes);
        // UpdateUsername compares against this exact form to spot a player who has not been named
        // yet, so both places must change together.
        if (name.empty())
            name = StringPrintf("Player%d", id);
        player.name = name;
        player.accountName = GetText(r, kNewPlayerText2, kNewPlayerText2Bytes);
        SetPlayerGroup(player, r[kNewPlayerGroup]);
        if (kind == 2 || kind == 3)
            player.spectator = 1;
        player.active = r[kNewPlayerActive];
        player.admin = r[kNewPlayerAdmin];
        // When the record describes this client's own player, the client replies with its name and
        // profile id, and with its avatar for level kind 1. PlayerId must have set localPlayer
        // before, or nothing is sent.
        if (&player == Controller().localPlayer) {
            if (GameClient* client = CurrentClient()) {
                client->SendUsername();
                client->SendProfileId();
                if (LevelKind() == 1)
                    client->SendAvatar(CurrentProfile().AvatarDataPath());
            }
        }
        break;
    }
    }
    // The host's server checks that an admin remains (kinds 0 to 3; the others do nothing).
    if (GameServer* server = CurrentServer())
        server->EnsureAdmin(kind, true);
}

void RequestPing(const uint8_t* r)
{
    // A host keeps the pings it has and ignores those in the record. Elsewhere each player's time
    // is a u16 at twice its id, so player 3 is read 6 bytes into the table; the id limit keeps the
    // read within kMaxPlayers entries.
    if (!IsHost())
        for (const auto& player : Controller().players)
            if (player->id < kMaxPlayers)
                player->ping = GetU16(r, kRequestPingTimes + 2 * player->id);
    if (GameClient* client = CurrentClient()) {
        const PlayerRecord* local = Controller().localPlayer;
        // Answers as player 0 when there is no local player or its id is out of range.
        client->SendPing(local && local->id < kMaxPlayers ? local->id : 0);
    }
}

void TeamChange(const uint8_t* r)
{
    const uint32_t playerId = GetU32(r, kTeamChangePlayer);
    const uint8_t group = r[kTeamChangeGroup];
    // Player 255 stands for no player: the record then sets the team of a whole group, and group
    // numbers of 8 and up are ignored.
    if (playerId == 255) {
        if (group < 8)
            Controller().groups[group].team = r[kTeamChangeTeam];
        return;
    }
    // Once a playback has ended, the change goes to the local player, whatever id the record
    // carries.
    PlayerRecord* player = CommandState().playbackEnded ? Controller().localPlayer : FindEffectPlayer(int(playerId));
    if (!player)
        return;
    const uint8_t old = player->group;
    // A repeated record stops here, so it brings no second message and no republishing.
    if (group == old)
        return;
    // Spectator changes are announced by the host through chat, while joining a group is a message
    // each client adds for itself. Going from spectator to group 2 gives only the "no longer a
    // spectator" line. The limit of 8 also guards the index into kGroupNames.
    if (group == kSpectatorGroup) {
        if (IsHost())
            SendChatLine(StringPrintf("%s is now a spectator.", player->name.c_str()));
    } else if (old == kSpectatorGroup) {
        if (IsHost())
            SendChatLine(StringPrintf("%s is no longer a spectator.", player->name.c_str()));
    } else if (group < 8) {
        AddMessage(StringPrintf("%s has joined the %s group.", player->name.c_str(), kGroupNames[group]), -2);
    }
    // A change to kAnyGroup ends here with the player's group unchanged, though a message may
    // already have gone out.
    if (group == kAnyGroup)
        return;
    // The group is stored before Republish, so the server sends out the new one.
    SetPlayerGroup(*player, group);
    if (GameServer* server = CurrentServer())
        server->Republish();
    if (player == Controller().localPlayer && group < kGroupCount)
        ShowLocalGroup(group); // a spectator has no belt of its own
}

void ProfileId(const uint8_t* r)
{
    // Copies as many bytes as profileId holds, so the record must carry at least that many from
    // kProfileIdBytes on.
    if (PlayerRecord* player = FindEffectPlayer(static_cast<int>(GetU32(r, kProfileIdPlayer))))
        std::memcpy(player->profileId.data(), r + kProfileIdBytes, player->profileId.size());
    // Happens even when the id matched no player.
    if (GameServer* server = CurrentServer())
        server->Republish();
}

} // namespace

void AddPlayerCommands(CommandTable& table)
{
    table.Add(kCmdPlayerId, [](const uint8_t* r) { PlayerId(r); return 0; });
    table.Add(kCmdUpdateUsername, [](const uint8_t* r) { UpdateUsername(r); return 0; });
    table.Add(kCmdNewPlayer, [](const uint8_t* r) { NewPlayer(r); return 0; });
    table.Add(kCmdRequestPing, [](const uint8_t* r) { RequestPing(r); return 0; });
    table.Add(kCmdTeamChange, [](const uint8_t* r) { TeamChange(r); return 0; });
    table.Add(kCmdProfileId, [](const uint8_t* r) { ProfileId(r); return 0; });
}
