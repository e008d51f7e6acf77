// The end of a match: the published result, the base GameOver (stats and achievements,
// music, the end screens, the player's profile, the upload) and the result table.
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SteamStats.h"
#include "app/StringUtil.h"
#include "modes/BonusItems.h"
#include "modes/GameMode.h"
#include "modes/MatchEffects.h"
#include "modes/MatchEnd.h"
#include "modes/MatchWorld.h"
#include "modes/ModeServices.h"
#include "world/CampaignContext.h"
#include "world/CampaignHooks.h"
#include "world/EditorTestLevel.h"

#include <algorithm>
#include <ctime>

namespace {

// Closes a match: fixes its result, then does the bookkeeping and the end screens. PublishResult
// turns the mode's code into the local group's view and stores it in the world. BaseGameOver reads
// it back from there, so the world's result must be set before it runs. A multiplayer match ends
// with the result table. Other matches book their gains in the profile, unless played from the
// editor, and queue popups. One process-wide unlock hook can add popups of its own.
UnlockHook& TheUnlockHook()
{
    // Created on the first call and empty until SetUnlockHook fills it, so BaseGameOver tests it
    // before calling it.
    static UnlockHook hook;
    return hook;
}

int CountMatchPlayers(const MatchWorld& world)
{
    int count = 0;
    // Spectators don't count, so they can't lift a match over the player thresholds of the
    // achievements.
    for (const MatchPlayer& player : world.Players())
        count += player.spectator ? 0 : 1;
    return count;
}

std::string SessionTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct. Its years count from 1900 and its months from 0,
    // so tm_year 124 with tm_mon 0 prints as 2024-01.
    localtime_r(&now, &local);
    return StringPrintf("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour, local.tm_min, local.tm_sec);
}

// Keeps the better of each figure (by its kind's rule) as the level's personal best.
void UpdateBestStats(PlayerProfile& profile, const std::string& level, const GroupStats& rows)
{
    std::vector<BestStat> best = profile.ReadBestStats(level);
    for (const auto& row : rows.rows) {
        const StatKindInfo* info = FindStatKind(row->kind);
        // Rows of an unknown kind have no name or direction to compare by, so they are left out of
        // the bests.
        if (!info)
            continue;
        BestStat* kept = nullptr;
        for (BestStat& stat : best)
            if (stat.type == info->name)
                kept = &stat;
        // Appending may move the vector's elements, but it happens only while kept is null, so no
        // pointer into it is used afterwards. An equal value changes nothing. Where lower is
        // better, a stored 40 gives way to 35 but not to 45.
        if (!kept)
            best.push_back(BestStat{info->name, row->value});
        else if (info->higherIsBetter ? row->value > kept->value : row->value < kept->value)
            kept->value = row->value;
    }
    profile.WriteBestStats(level, best);
}

} // namespace

std::string ResultMusic(int result)
{
    switch (result) {
    case kResultSingleWon: return "single_vic01.ogg";
    case kResultSingleLost: return "single_lose01.ogg";
    case kResultWon: return "multi_vic01.ogg";
    case kResultLost:
    case kResultNobodyScored: return "multi_lose00.ogg";
    case kResultTie: return "multi_tie01.ogg";
    // A match still running, or an unknown code, gives an empty name, and BaseGameOver then starts
    // no music.
    default: return {};
    }
}

std::string OutcomeMessage(int result)
{
    return TranslateText(result == kResultSingleWon ? "You have passed this puzzle!" : "You did not pass this puzzle.");
}

void SetUnlockHook(UnlockHook hook)
{
    TheUnlockHook() = std::move(hook);
}

CampaignGain ComputeCampaignGain(const std::string& levelPath, bool passed, int32_t levelPoints, int32_t passesBefore,
                                 bool fragmentObtained)
{
    CampaignGain gain;
    std::string bossName;
    const CampaignHooks& hooks = TheCampaignHooks();
    // Set before the pass test, because the session record needs it for failed matches and replays
    // too.
    gain.finalLevel = !levelPath.empty() && hooks.findBossOfFinalLevel && hooks.findBossOfFinalLevel(levelPath, bossName);
    // Points and the fragment are paid for the first pass only: 300 level points give 300 with
    // passesBefore 0 and nothing with passesBefore 1.
    if (!passed || passesBefore > 0)
        return gain;
    gain.points = std::max(levelPoints, int32_t(0));
    gain.fragment = gain.finalLevel && !fragmentObtained;
    return gain;
}

void InstallFlimbMasterUnlockHook()
{
    // The lambda captures nothing and fetches the campaign hooks when it is called, so they may be
    // filled in after this installation.
    SetUnlockHook([](const std::string&, bool passed, const BonusGains& gains) {
        std::vector<EndOfLevelPopup> popups;
        if (!passed || (gains.points <= 0 && gains.medallions <= 0))
            return popups;
        if (const CampaignHooks& hooks = TheCampaignHooks(); hooks.newlyUnlocked)
            for (auto& [bossName, image] : hooks.newlyUnlocked(gains.points, gains.medallions))
                popups.push_back({EndOfLevelPopup::Kind::FlimbMasterUnlocked, bossName, image});
        return popups;
    });
}

void GameMode::GameOver()
{
    BaseGameOver();
}

void GameMode::PublishResult()
{
    MatchWorld& world = World();
    int result = resultCode;
    // The code is written from the winning group's side. With winningGroup 2 and local group 1,
    // kResultWon is published as kResultLost. Ties and kResultNobodyScored read the same for
    // everyone, and without a winning group the code passes through as it is. The mode's own
    // resultCode is not changed.
    if (winningGroup != kNoGroup && world.LocalGroup() != winningGroup) {
        switch (result) {
        case kResultWon: result = kResultLost; break;
        case kResultLost: result = kResultWon; break;
        case kResultSingleLost: result = kResultSingleWon; break;
        case kResultSingleWon: result = kResultSingleLost; break;
        default: break;
        }
    }
    world.SetMatchResult(result);
    BaseGameOver();
}

void GameMode::BaseGameOver()
{
    MatchWorld& world = World();
    MatchEffects& effects = Effects();
    const int result = world.MatchResult();
    const bool multiplayer = world.IsMultiplayerMatch();
    const int local = world.LocalGroup();
    // The local group may lie outside the group range, so this is checked before its score is
    // read.
    const bool localInRange = local >= 0 && local < kGroupCount;

    if (multiplayer) {
        const int players = CountMatchPlayers(world);
        // A lone player's match counts neither as a win nor as a loss. With more players, anything
        // but kResultWon goes to mp_loss, ties included.
        if (players > 1) {
            if (result == kResultWon) {
                SteamStats::AddToStat("mp_wins");
                if (players > 2)
                    SteamStats::UnlockAchievement("ACH_MULTI_WIN");
                if (localInRange && world.GroupStats(local).score == 0)
                    SteamStats::UnlockAchievement("ACH_MULTISAFE");
            } else {
                SteamStats::AddToStat("mp_loss");
            }
            if (players == 8)
                SteamStats::UnlockAchievement("ACH_MULTI_8");
        }
    }

    // Only a status of -1 is replaced; one set earlier stands.
    if (world.EndStatus() == -1) {
        if (result == kResultSingleWon)
            world.SetEndStatus(1);
        else if (result == kResultSingleLost)
            world.SetEndStatus(129);
    }

    if (effects.IsHudOpen())
        effects.CloseHudPopups();

    const bool editorTest = world.EditorTestPlay();
    std::string recording;
    if (!world.LocalIsSpectator()) {
        // A test play from the editor is kept under one name, for its review only.
        recording = SaveMatchRecording(editorTest ? kEditorTestRecording : std::string());
        // The session record keeps just the name after the last backslash. A spectator saves
        // nothing, so the name stays empty.
        const size_t slash = recording.find_last_of('\\');
        if (slash != std::string::npos)
            recording.erase(0, slash + 1);
    }

    if (const std::string music = ResultMusic(result); !music.empty())
        effects.PlayMusic(music);

    if (multiplayer) {
        effects.ShowEndOfMatchScreen(BuildResultTable());
        // Everything below, from the popups to the profile and the upload, is for matches that are
        // not multiplayer.
        return;
    }

    std::vector<EndOfLevelPopup> popups{{EndOfLevelPopup::Kind::MatchResult, OutcomeMessage(result)}};
    const bool passed = result == kResultSingleWon;
    const std::string level = world.LevelPath();
    const bool finalBoss = EqualsNoCase(GetFileTitle(level, true), kFinalBossLevel);
    CampaignGain campaign;
    if (!editorTest) {
        PlayerProfile& profile = CurrentProfile();
        // Without a level path there is no node; the match is then only logged and no gains are
        // booked.
        std::unique_ptr<LevelStats> stats = level.empty() ? nullptr : profile.GetLevelStatsNode(level, true);
        if (stats) {
            stats->groupID = local;
            if (passed)
                UpdateBestStats(profile, level, AddEndOfMatchStats(local));
            const uint32_t now = world.GameClockMs(), start = world.LevelStartMs();
            // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2. The comparison
            // keeps the unsigned difference from wrapping when the clock is not past the start.
            const int32_t seconds = now > start ? int32_t((now - start + 500u) / 1000u) : 0;
            SingleplayerTotals totals = profile.LoadSingleplayerTotals();
            totals.playtimeTotal += seconds;
            BonusGains gains;
            // The QDot bonus is paid once per level, for collecting all of them in a passed match.
            // The test on qdotTotal keeps a level without QDots from counting as complete.
            if (passed && qdotTotal > 0 && GetLocalQdotCount() >= qdotTotal && !stats->qdotsObtained) {
                stats->qdotsObtained = true;
                gains.qdots = qdotTotal;
                totals.qdotsTotal += qdotTotal;
            }
            const int32_t levelPoints = CurrentLevelPoints();
            // Must run before fragmentObtained is set below, or the first win would find its
            // fragment already taken.
            campaign = ComputeCampaignGain(level, passed, levelPoints, stats->nPasses, stats->fragmentObtained);
            gains.points = campaign.points;
            totals.pointsTotal += campaign.points;
            if (campaign.fragment) {
                stats->fragmentObtained = true;
                gains.medallions = 1;
                totals.medallionTotal += 1;
            }
            // The bonus items and the FlimbMaster unlocks compare the totals before this level's gains.
            std::vector<EndOfLevelPopup> bonusPopups = UnlockEarnedBonusItems(level, passed, gains);
            if (const UnlockHook& hook = TheUnlockHook())
                for (EndOfLevelPopup& popup : hook(level, passed, gains))
                    popups.push_back(std::move(popup));
            // Stored only after the bonus items and the hook have run, since both compare against
            // the earlier totals.
            profile.SetSingleplayerTotals(totals);
            for (EndOfLevelPopup& popup : bonusPopups)
                popups.push_back(std::move(popup));
            // The tests below use the totals loaded again after storing, not the local sums.
            totals = profile.LoadSingleplayerTotals();
            if (passed) {
                if (EqualsNoCase(GetFileTitle(level, true), "Beatall") && totals.playtimeTotal < kSpeedrunSeconds) {
                    SteamStats::UnlockAchievement("ACH_SPEEDRUN");
                    SteamStats::SetStat("speedrun", totals.playtimeTotal);
                }
                if (totals.medallionTotal == 9)
                    SteamStats::UnlockAchievement("ACH_FM_EASY");
                if (finalBoss)
                    SteamStats::UnlockAchievement(kFinalBossAchievement);
                const CampaignHooks& hooks = TheCampaignHooks();
                // Without the hook the level counts as already complete, so neither the statistic
                // nor the notice follows.
                const CampaignCompletion completion = hooks.completeLevel
                    ? hooks.completeLevel(level, world.LevelTitle(), modeIndex) : CampaignCompletion::AlreadyComplete;
                if (completion != CampaignCompletion::AlreadyComplete)
                    SteamStats::AddToStat("puzzle_complete");
                if (completion == CampaignCompletion::PuzzleUnlocked)
                    effects.PostNotice(TranslateText("Kudos! You have unlocked this puzzle in the level editor."));
            }
            // Checked after a lost battle too, as this stands outside the test for a pass.
            if (world.GameType() == kGameTypeFlimbMasterBattle) {
                if (profile.CountLevelsWithSkill(1) >= 21)
                    SteamStats::UnlockAchievement("ACH_FM_MEDIUM");
                if (profile.CountLevelsWithSkill(2) >= 21)
                    SteamStats::UnlockAchievement("ACH_FM_HARD");
            }
            SessionRecord session;
            session.id = stats->nAttempts + 1;
            session.passed = passed;
            // Each passed session records the level's full points, even a replay that adds nothing
            // to the totals.
            session.points = passed ? levelPoints : 0;
            session.final = campaign.finalLevel;
            session.group = local;
            session.time = SessionTimeStamp();
            session.playback = recording;
            session.savedFlimbs = MatchFigures::Saved(world, local);
            profile.RecordSession(*stats, session);
            // Comes last, once the totals and the session have been handed to the profile.
            SaveProgress();
        } else {
            WriteLog("WARNING: no level statistics for [%s]\n", level.c_str());
        }
    }

    // The outro follows the campaign's last level and a FlimbMaster's final level the first
    // time it is beaten (its medallion fragment); a replay earns no second medallion.
    // Its text names the FlimbMaster beaten; empty after the campaign's last.
    if (passed && (finalBoss || campaign.fragment)) {
        std::string bossName;
        const CampaignHooks& hooks = TheCampaignHooks();
        if (!finalBoss && hooks.findBossOfFinalLevel)
            hooks.findBossOfFinalLevel(level, bossName);
        popups.push_back({EndOfLevelPopup::Kind::FinalVideo, bossName});
    }
    // Queued in one go, so the order is fixed here: result, hook popups, bonus items, final video.
    effects.QueueEndOfLevelPopups(popups);

    if (passed && !editorTest)
        effects.UploadResult(level);
}

std::vector<GroupStats> GameMode::BuildResultTable()
{
    const MatchWorld& world = World();
    std::vector<GroupStats> table;
    if (!world.IsMultiplayerMatch()) {
        table.push_back(AddEndOfMatchStats(world.LocalGroup()));
    } else {
        // Groups without players get no rows, so the table can be shorter than kGroupCount.
        for (int g = 0; g < kGroupCount; ++g)
            if (MatchFigures::HasPlayers(world, g))
                table.push_back(AddEndOfMatchStats(g));
    }
    SortResultTable(table);
    return table;
}
