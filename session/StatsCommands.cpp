// The statistics' part of the commands: a player's account checked as it joins, a level's
// start reported with the match's snapshot.
#include "game/GameController.h"
#include "net/StatsSnapshot.h"
#include "net/WebStats.h"
#include "session/CommandRooms.h"
#include "session/MatchStats.h"
#include "session/SessionGame.h"

void ValidatePlayerAccount(const PlayerRecord& player)
{
    GlobalWebStats().ValidateAccount(player.name, player.accountPassword);
}

void ReportGameStart()
{
    const std::string& level = SessionGame().LoadedLevel().path;
    RenewDefaultMatchGuid();
    GlobalWebStats().SendGameStart(level, GatherStatsSnapshot(level));
}
