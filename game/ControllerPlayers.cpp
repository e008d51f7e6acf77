// The controller's player list: look-ups, control of the groups, teams and avatars.
#include "game/GameController.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "world/GameHooks.h"
#include "media/ImageCache.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kLoadingAvatar = "User\\Avatars\\loading.png";

// The players in list order, empty slots skipped.
template <typename Visit>
void ForEachPlayer(Visit visit)
{
    for (const auto& player : Controller().players)
        if (player)
            visit(*player);
}

// Non-spectator players per team 0..7.
std::array<int32_t, kControllerGroups> PlayersPerTeam()
{
    // Indexed by team. Spectators and players whose team lies outside the table are in none of the
    // counts.
    std::array<int32_t, kControllerGroups> counts{};
    ForEachPlayer([&](const PlayerRecord& player) {
        if (!player.spectator && player.team < kControllerGroups)
            ++counts[player.team];
    });
    return counts;
}

// The lowest group number in use, or -1 when there is none.
int32_t FirstGroupInUse()
{
    const auto& groups = Controller().groups;
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].inUse)
            return static_cast<int32_t>(g);
    return -1;
}

void ReleaseAvatar(PlayerRecord& player)
{
    if (player.avatar)
        ImageCache::ReleaseImage(player.avatar);
    // Clearing the pointer keeps the image from being released twice and lets GetPlayerAvatar load
    // it again.
    player.avatar = nullptr;
}

// A player name from the network names a file only when it stays a plain file name.
bool IsPlainFileName(const std::string& name)
{
    // An empty name fails too; PlayerAvatarPath tests for that separately, so that it logs only
    // names that are present but unusable.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

// ---- Members --------------------------------------------------------------------------------

PlayerRecord* GameController::FindPlayer(uint8_t playerId) const
{
    // The record stays owned by the list. It sits behind its own pointer, so adding players does
    // not move it, but removing the player or clearing the list ends its life.
    for (const auto& player : players)
        if (player && player->id == playerId)
            return player.get();
    return nullptr;
}

// Team -1 counts the players of all teams.
int32_t GameController::CountPlayers(int32_t team, bool withSpectators) const
{
    int32_t count = 0;
    for (const auto& player : players) {
        if (!player || (player->spectator && !withSpectators))
            continue;
        if (team == -1 || player->team == team)
            ++count;
    }
    return count;
}

// Tests the loaded flag, not the ready flag. Empty slots do not hold it up, and an empty list
// gives true.
bool GameController::AreAllPlayersReady() const
{
    return std::all_of(players.begin(), players.end(), [](const auto& p) { return !p || p->loaded; });
}

// The avatars are released while the records still exist, since a record holds only a plain
// pointer to its image. localPlayer points into the list and has to be cleared along with it.
void GameController::ClearPlayers()
{
    for (auto& player : players)
        if (player)
            ReleaseAvatar(*player);
    players.clear();
    localPlayer = nullptr;
}

void GameController::SetAdmin(PlayerRecord& player)
{
    // Every admin flag is cleared before the one is set, so the list never ends up with two
    // admins.
    for (auto& other : players)
        if (other)
            other->admin = 0;
    player.admin = 1;
    messages.Add(player.name + " is now the admin.", -1);
    HudRefresh();
    RefreshAdminScreens();
}

// Tries the picture received under the profile id, then the one cached under the player's name,
// then the loading picture. The results are game paths; GetUserPath is applied only for the
// existence tests.
std::string GameController::PlayerAvatarPath(const PlayerRecord& player) const
{
    const std::array<uint8_t, 16> none{};
    std::error_code failed;
    const std::string received = player.profileId != none ? ReceivedAvatarPath(player.profileId) : std::string();
    // With the error_code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!received.empty() && std::filesystem::is_regular_file(GetUserPath(received), failed))
        return received;
    if (IsPlainFileName(player.name)) {
        const std::string cached = "Cache\\Avatars\\" + player.name + ".jpg";
        if (std::filesystem::is_regular_file(GetUserPath(cached), failed))
            return cached;
    } else if (!player.name.empty()) {
        WriteLog("WARNING: player name [%s] names no avatar file; the loading picture is shown\n",
                 player.name.c_str());
    }
    return kLoadingAvatar;
}

// Loads the picture on first demand and keeps it in the record. A picture that arrives later is
// therefore seen only after ReleaseAvatar has cleared the pointer; a failed load leaves null and
// is tried again on the next call.
AnimSurface* GameController::GetPlayerAvatar(PlayerRecord& player)
{
    if (player.avatar)
        return player.avatar;
    player.avatar = ImageCache::GetImage(PlayerAvatarPath(player));
    // The hotspot is the middle of the frame: 32, 32 for a frame of 64 by 64.
    if (player.avatar)
        player.avatar->SetHotspot(player.avatar->frameWidth / 2, player.avatar->frameHeight / 2);
    return player.avatar;
}

// ---- Free operations ------------------------------------------------------------------------

void DumpPlayers()
{
    ForEachPlayer([](const PlayerRecord& player) {
        // Eight digits and the terminating zero. Control of groups 1 and 3 prints as 01010000 with
        // group=01, the first one held; a player without control shows group=255.
        char control[9] = {};
        int group = 255;
        for (size_t g = 0; g < 8; ++g) {
            control[g] = player.control[g] ? '1' : '0';
            if (player.control[g] && group == 255)
                group = static_cast<int>(g);
        }
        WriteLog("  [id=%02d] [%s - %s] team=%02d group=%02d control=%8s ready=%1d spectator=%d\n", player.id,
                 player.name.c_str(), player.accountName.c_str(), player.team, group, control, player.ready,
                 player.spectator);
    });
}

// Finds the record by id or appends a new one, then brings control and teams up to date. In a
// networked session the rebalancing may change the team, so the returned record can differ from
// the one passed in.
PlayerRecord& AddOrUpdatePlayer(const PlayerRecord& record, bool local)
{
    GameController& controller = Controller();
    PlayerRecord* stored = controller.FindPlayer(record.id);
    if (!stored) {
        controller.players.push_back(std::make_unique<PlayerRecord>());
        stored = controller.players.back().get();
    }
    // The copy below overwrites the whole record, so the stored avatar pointer is kept aside.
    // Otherwise the loaded image would be lost without a release.
    AnimSurface* avatar = stored->avatar;
    *stored = record;
    stored->avatar = avatar;
    // Passing false does not clear localPlayer, so an update of the local player's record leaves
    // it in place.
    if (local)
        controller.localPlayer = stored;
    AssignControl();
    RebalanceTeams();
    return *stored;
}

void AddLocalPlayerIfNone()
{
    if (!Controller().players.empty())
        return;
    PlayerRecord local;
    local.name = "local";
    AddOrUpdatePlayer(local, true);
}

// Rebuilds each player's control from scratch out of the spectator flag, the team and the groups'
// teams, so it has to run after a change to one of them.
void AssignControl()
{
    const GameController& controller = Controller();
    for (const auto& slot : controller.players) {
        if (!slot)
            continue;
        PlayerRecord& player = *slot;
        player.control = {};
        if (player.spectator)
            continue;
        // Checked before the team is used as an index into control below.
        if (player.team >= kControllerGroups) {
            WriteLog("WARNING: player %d has team %d, which is no group; it controls none\n", player.id, player.team);
            continue;
        }
        // With team control, a player of team 1 gets every group whose team is 1, for example
        // groups 0 and 2. Without it the team number is itself the group, so the same player gets
        // group 1 only.
        if (controller.teamControl) {
            for (size_t g = 0; g < controller.groups.size(); ++g)
                if (controller.groups[g].team == player.team)
                    player.control[g] = 1;
        } else {
            player.control[player.team] = 1;
        }
    }
}

// Picks the group in use with the fewest non-spectators. The comparison is strict, so a tie goes
// to the lowest number: counts 2, 1, 1 give group 1. Returns -1 when no group is in use.
int32_t PickGroupForNewPlayer()
{
    const auto counts = PlayersPerTeam();
    const auto& groups = Controller().groups;
    int32_t best = -1;
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].inUse && (best < 0 || counts[g] < counts[static_cast<size_t>(best)]))
            best = static_cast<int32_t>(g);
    return best;
}

// Moves only players whose team is not a group in use; spectators and everyone else stay where
// they are. Sessions that are not networked are left alone.
void RebalanceTeams()
{
    GameController& controller = Controller();
    if (controller.sessionKind != kSessionNetworked)
        return;
    bool changed = false;
    for (const auto& slot : controller.players) {
        if (!slot || slot->spectator)
            continue;
        PlayerRecord& player = *slot;
        if (player.team < kControllerGroups && controller.groups[player.team].inUse)
            continue;
        // Picked afresh for each player, so earlier moves count. With groups 0 and 1 in use and
        // empty, two stranded players go to 0 and then to 1.
        const int32_t group = PickGroupForNewPlayer();
        // Without a group in use the player gets team 0, since -1 cast to a byte would become 255.
        player.team = static_cast<uint8_t>(group < 0 ? 0 : group);
        SendPlayerTeamChange(player.id, player.team);
        changed = true;
    }
    // Control is derived from the team, so it is out of date once a team has changed.
    if (changed)
        AssignControl();
}

void RemovePlayer(uint8_t playerId)
{
    GameController& controller = Controller();
    auto& players = controller.players;
    const auto found =
        std::find_if(players.begin(), players.end(), [&](const auto& p) { return p && p->id == playerId; });
    if (found != players.end()) {
        // Erasing destroys the record, so localPlayer is dropped and the avatar released first. An
        // unknown id removes nothing, though control is still rebuilt.
        if (controller.localPlayer == found->get())
            controller.localPlayer = nullptr;
        ReleaseAvatar(**found);
        players.erase(found);
    }
    AssignControl();
}

int32_t CountTeamsWithPlayers()
{
    const auto counts = PlayersPerTeam();
    return static_cast<int32_t>(std::count_if(counts.begin(), counts.end(), [](int32_t c) { return c > 0; }));
}

// n counts from 0 over the teams that have non-spectators. With counts 0, 3, 0, 1, n = 0 gives
// team 1 and n = 1 gives team 3. A larger or negative n falls back to the first group in use,
// which may be -1.
int32_t GetNthTeamWithPlayers(int8_t n)
{
    const auto counts = PlayersPerTeam();
    int32_t seen = 0;
    for (size_t team = 0; team < counts.size(); ++team) {
        if (counts[team] == 0)
            continue;
        if (seen == n)
            return static_cast<int32_t>(team);
        ++seen;
    }
    return FirstGroupInUse();
}

// Clears loaded as well as ready, so AreAllPlayersReady is false afterwards as long as the list
// holds a player.
void ClearReadyFlags()
{
    ForEachPlayer([](PlayerRecord& player) {
        player.ready = 0;
        player.loaded = 0;
    });
}

void ReleasePlayerAvatars()
{
    ForEachPlayer([](PlayerRecord& player) { ReleaseAvatar(player); });
}

std::string ReceivedAvatarPath(const std::array<uint8_t, 16>& profileId)
{
    // Two lower-case digits per byte make 32 characters. The zero padding keeps different ids
    // apart: bytes 01 and 10 give "0110", where unpadded digits would give "110", the same as
    // bytes 11 and 00.
    std::string hex;
    for (uint8_t b : profileId)
        hex += StringPrintf("%02x", b);
    return "Cache\\Avatars\\" + hex + ".jpg";
}
