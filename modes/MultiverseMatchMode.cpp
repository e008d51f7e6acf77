/*
 * Runs a match in which each group scores the flimbs it brings home, against other groups or, in
 * single player, against a FlimbMaster replaying a recording. CreateStatsWidget clears the
 * per-group arrays, so it has to come before StartMatch, which loads the recording and notes the
 * sabotage flimbs. During play OnGoalReached adds to the scores, and CheckLose compares them with
 * what a group can still reach. GameOver turns the scores into a result and saves a single-player
 * win to the profile, from which EnabledDifficulties later opens the next difficulty. Options
 * reach the fields through ReadOptions or ApplyOptionChange.
 */
#include "modes/MultiverseMatchMode.h"

#include "app/ConsoleParam.h"
#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/Label.h"
#include "gui/PrimContainer.h"
#include "gui/TextButtons.h"
#include "modes/ArcadeModeStatsWidget.h"
#include "modes/GameModifier.h"
#include "modes/MatchEffects.h"
#include "modes/MatchOptions.h"
#include "modes/MatchWorld.h"
#include "modes/ModeFiles.h"
#include "modes/ModeOptionsPanel.h"
#include "modes/ModeStateHasher.h"

#include <cstdlib>

namespace {

ConsoleParam g_nukeBattle("nukebattle", ConsoleParamType::Int, "1",
                          "1: a beaten FlimbMaster concedes and its difficulties open in order; 0: neither");

bool NukeBattle()
{
    return g_nukeBattle.GetInt() != 0;
}

// Tested before a group number indexes the per-group arrays; the size_t casts used there would
// turn -1 into a huge index.
bool MultiverseInRange(int group)
{
    return group >= 0 && group < kGroupCount;
}

// Indexed by difficulty, Easy having no suffix.
constexpr const char* kDifficultySuffix[3] = {"", "-m", "-h"};
constexpr const char* kHeadIcon = "Graphics\\Menu\\IconButton\\flimb_head2.png";
constexpr uint32_t kEnabledColour = 0xFF808080;
constexpr uint32_t kDisabledColour = 0xFF404040;

struct DifficultyRow {
    const char* caption;
    const char* description;
};
// Rows stand in the order of the Difficulty values, because the panel uses the row index as the
// button's command id.
constexpr DifficultyRow kDifficultyRows[3] = {
    {"Easy", "The FlimbMaster may let a few flimbs perish."},
    {"Medium", "The FlimbMaster will save almost as many flimbs as possible."},
    {"Hard", "The FlimbMaster's best solution."},
};

// One row serves the options panel, the change handler and the key test. WriteOptions, ReadOptions
// and HashState name the flags one by one, so a new flag needs a line in each of those as well.
struct MultiverseFlagOption {
    const char* key;
    // A pointer to member lets the loops read and set the flag through this->*option.field.
    bool MultiverseMatchMode::*field;
    const char* caption;
    const char* tip;
    const char* announcement;
};
constexpr MultiverseFlagOption kFlagOptions[] = {
    {"sabotage_flimbs", &MultiverseMatchMode::sabotage, "Sabotage Flimbs",
     "If checked then sabotage flimbs will be placed in the other groups universe, if available.",
     "Sabotage flimbs are now "},
    {"big_sabotage", &MultiverseMatchMode::bigSabotage, "Big Flimb", "Make the sabotage flimbs big!",
     "Big sabotage flimbs are now "},
    {"shiftFlimb", &MultiverseMatchMode::shift, "Shift",
     "Shift up to 3 flimbs from your universe into your opponents by pressing 6.", "Flimb shifting is now "},
};

// Sends BATTLESKILL for the button's difficulty (its command id) and closes the panel.
void ChooseDifficulty(Primitive*, Button* button)
{
    if (!button)
        return;
    // The mode's difficulty is not touched here; it changes when the BATTLESKILL record comes back
    // through SetDifficulty.
    CurrentMatchEffects().SendBattleSkill(button->commandId);
    button->CloseOwningWindow();
}

} // namespace

// The widget gets this before the constructor body has run, so its own constructor must not count
// on modeIndex or on the -1 entries.
MultiverseMatchMode::MultiverseMatchMode() : statsWidget_(std::make_unique<ArcadeModeStatsWidget>(this))
{
    modeIndex = 4;
    for (auto& row : sabotageIds)
        row.fill(-1);
}

// Defined here because deleting the widget needs its full type, which the header only declares.
MultiverseMatchMode::~MultiverseMatchMode() = default;

std::string MultiverseMatchMode::RecordingPath(const std::string& levelPath, int level)
{
    // A level outside Easy to Hard falls back to Easy, which keeps the suffix index in range. With
    // the file title "maze", level 1 gives Level\Battles\fm_maze-m.flimbs.
    const int index = level >= kEasy && level <= kHard ? level : kEasy;
    return "Level\\Battles\\fm_" + GetFileTitle(levelPath, true) + kDifficultySuffix[index] + ".flimbs";
}

// An upper bound, since unreleased flimbs all count at the highest value. With 5 unreleased, a
// highest value of 10, a score of 30 and 20 points in play it gives 50 + 30 + 20 = 100. A group
// out of range gives 0.
int32_t MultiverseMatchMode::Potential(int group) const
{
    if (!MultiverseInRange(group))
        return 0;
    const MatchWorld& world = World();
    return world.CountUnreleased(group, false) * world.HighestFlimbValue() + scores[size_t(group)] +
           world.Tally(group).points;
}

bool MultiverseMatchMode::SetDifficulty(int32_t value)
{
    if (value < kEasy || value > kHard) {
        WriteLog("WARNING: BATTLESKILL %d is no difficulty; ignored\n", value);
        return false;
    }
    // Compared before the assignment, and assigned before the reload, because
    // LoadFlimbMasterRecording builds its path from difficulty.
    const bool changed = value != difficulty;
    difficulty = value;
    // Before StartMatch there is nothing to swap, as StartMatch loads the recording itself. Once
    // the first update has run the recording is left alone, so a replay is not exchanged midway.
    if (changed && started_ && World().UpdateCounter() == 0)
        LoadFlimbMasterRecording();
    return true;
}

void MultiverseMatchMode::LoadFlimbMasterRecording()
{
    MatchWorld& world = World();
    // Multiplayer has no FlimbMaster, and a running playback needs the slots that would be cleared
    // below.
    if (world.IsMultiplayerMatch() || world.PlaybackRunning())
        return;
    MatchEffects& effects = Effects();
    // Cleared before the load, so that a missing recording does not leave the previous
    // difficulty's replay in the slots.
    effects.ClearPlaybackSlots();
    const std::string recording = RecordingPath(world.LevelPath(), difficulty);
    if (effects.LoadPlayback(recording))
        WriteLog("The FlimbMaster plays [%s]\n", recording.c_str());
    else
        WriteLog("The FlimbMaster has no recording [%s]; its flimbs stand still\n", recording.c_str());
}

void MultiverseMatchMode::StartMatch()
{
    MatchWorld& world = World();
    LoadFlimbMasterRecording();
    started_ = true;
    const int local = world.LocalGroup();
    // The same sum as Potential without the score. It is taken before the loop below can take
    // special flimbs out of play.
    startPotential = MultiverseInRange(local) ? world.CountUnreleased(local, false) * world.HighestFlimbValue() +
                                          world.Tally(local).points
                                    : 0;
    GameMode::StartMatch();
    waitingShown = false;
    otherUniverseCounter = 0;
    const std::vector<FlimbInfo> specials = world.SpecialFlimbs(kAllGroups);
    // Without the sabotage option the level's special flimbs leave play; with it they stay,
    // doubled in size when bigSabotage is set. bigSabotage alone therefore changes nothing.
    for (const FlimbInfo& flimb : specials) {
        if (!sabotage)
            world.TakeOutOfPlay(flimb.id);
        else if (bigSabotage)
            world.SetSizeFactor(flimb.id, 2.0f);
    }
    if (sabotage)
        FillSabotageIds(specials);
}

// Each sabotage flimb is recorded under its group and the universe strip it stands in, so
// that its death can be announced.
void MultiverseMatchMode::FillSabotageIds(const std::vector<FlimbInfo>& specials)
{
    const MatchWorld& world = World();
    const std::vector<int> universes = MatchFigures::EnabledGroups(world);
    const int strips = int(universes.size());
    for (const FlimbInfo& flimb : specials) {
        // The flimb's x position picks the strip, counted over the enabled groups only.
        const int strip = MatchFigures::StripOf(int32_t(flimb.x), world.WorldWidth(), strips);
        if (strip < 0 || !MultiverseInRange(flimb.group))
            continue;
        // The strip number is turned back into a group number: with groups 1 and 4 enabled, strip
        // 1 is the universe of group 4. Each pair of groups holds one id, so a later flimb of the
        // same pair replaces the earlier one.
        sabotageIds[size_t(flimb.group)][size_t(universes[size_t(strip)])] = flimb.id;
    }
}

// Beyond the base rule, the match stays open while the FlimbMaster's group has live flimbs, so its
// replay can finish scoring. A group out of range does not hold the match up.
bool MultiverseMatchMode::IsMatchOver()
{
    if (!GameMode::IsMatchOver())
        return false;
    return !MultiverseInRange(flimbMasterGroup) || World().Tally(flimbMasterGroup).live == 0;
}

void MultiverseMatchMode::UpdateMessages()
{
    GameMode::UpdateMessages();
    MatchWorld& world = World();
    MatchEffects& effects = Effects();
    // A concededAt of 0 means no concession is pending. The comparison is strict: a concession
    // noted at update 500 is announced at 601 at the earliest, and the reset below keeps it from
    // repeating.
    if (concededAt != 0 && world.UpdateCounter() - concededAt > kConcessionDelay) {
        effects.PostNotice(TranslateText("The FlimbMaster has conceded defeat!"));
        effects.SendUpdateGroup(flimbMasterGroup);
        concededAt = 0;
    }
    if (world.IsMultiplayerMatch() || waitingShown)
        return;
    const int local = world.LocalGroup();
    if (!MultiverseInRange(local) || !MultiverseInRange(flimbMasterGroup))
        return;
    const int32_t mine = world.Tally(local).total + world.CountUnreleased(local, false);
    const int32_t theirs = world.Tally(flimbMasterGroup).total + world.CountUnreleased(flimbMasterGroup, false);
    // The increment sits last in the condition, so loseStreak rises here only when the player has
    // no flimbs left and the FlimbMaster has at least one. The notice waits until it reaches 2,
    // and waitingShown then stops further ones.
    if (mine == 0 && theirs >= 1 && ++loseStreak >= 2) {
        waitingShown = true;
        effects.PostNotice(TranslateText("Please wait for the FlimbMaster to finish.  You can press ") +
                           KeyNameForAction("ShowFMView") + TranslateText(" to watch."));
    }
}

// Looks for a match that is already settled by comparing the points one side has banked with the
// most the other can still reach. The player's own elimination is tested first and ends the check.
void MultiverseMatchMode::CheckLose()
{
    MatchWorld& world = World();
    const int local = world.LocalGroup();
    if (!MultiverseInRange(local))
        return;
    const int32_t mine = Potential(local);
    const bool multiplayer = world.IsMultiplayerMatch();
    for (int g = 0; g < kGroupCount; ++g) {
        // In multiplayer every other group with players is a rival; in single player only the
        // FlimbMaster's group is.
        const bool rival = multiplayer ? g != local && MatchFigures::HasPlayers(world, g) : g == flimbMasterGroup;
        // Strictly greater, because an equal score could still be reached: against a potential of
        // 100, a rival on 101 eliminates the player and one on 100 does not.
        if (rival && scores[size_t(g)] > mine) {
            Effects().SendChat(world.LocalPlayerName() +
                               TranslateText(" has been mathematically eliminated from this match."));
            loseCheckFinished = true;
            return;
        }
    }
    if (!multiplayer && NukeBattle() && MultiverseInRange(flimbMasterGroup) &&
        scores[size_t(local)] > Potential(flimbMasterGroup)) {
        // Raised to at least 1, since 0 would read as no concession. UpdateMessages announces it
        // after the delay.
        concededAt = std::max<uint32_t>(world.UpdateCounter(), 1);
        loseCheckFinished = true;
    }
}

void MultiverseMatchMode::GameOver()
{
    // A result code set beforehand is published as it is; the scores are not compared and no
    // difficulty is recorded as beaten.
    if (resultCode != kResultRunning) {
        PublishResult();
        return;
    }
    MatchWorld& world = World();
    const int local = world.LocalGroup();
    const int32_t mine = MultiverseInRange(local) ? scores[size_t(local)] : 0;
    if (world.IsMultiplayerMatch()) {
        int32_t best = 0;
        int sharing = 0;
        for (int g = 0; g < kGroupCount; ++g) {
            if (!MatchFigures::HasPlayers(world, g))
                continue;
            const int32_t score = scores[size_t(g)];
            // The first group with players always sets best, whatever its score. Scores of 40, 70
            // and 70 end with best 70 and sharing 2, so the groups on 70 tie and the one on 40
            // loses.
            if (sharing == 0 || score > best) {
                best = score;
                sharing = 1;
            } else if (score == best) {
                ++sharing;
            }
        }
        world.SetMatchResult(mine != best ? kResultLost : sharing == 1 ? kResultWon : kResultTie);
    } else {
        const int32_t theirs = MultiverseInRange(flimbMasterGroup) ? scores[size_t(flimbMasterGroup)] : 0;
        const int32_t gap = std::abs(mine - theirs);
        if (mine > theirs) {
            world.SetMatchResult(kResultSingleWon);
            // The detail separates a narrow win from a clear one by a tenth of the winner's score,
            // in whole numbers: 100 to 95 has a gap of 5, below 10, and gives 0; 100 to 80 gives
            // 2.
            world.SetMatchResultDetail(gap < mine / 10 ? 0 : 2);
        } else {
            // Equal scores come here too, so the player has to beat the FlimbMaster to win. The
            // tenth is now taken of the FlimbMaster's score.
            world.SetMatchResult(kResultSingleLost);
            world.SetMatchResultDetail(gap < theirs / 10 ? 130 : 129);
        }
    }
    BaseGameOver();
    if (!world.IsMultiplayerMatch() && world.MatchResult() == kResultSingleWon) {
        LevelStats stats;
        // EnabledDifficulties looks the level up under the same file title, so both must build it
        // alike.
        stats.fileName = GetFileTitle(world.LevelPath(), true);
        CurrentProfile().SaveSkillLevel(stats, difficulty);
        if (difficulty == kHard)
            Effects().PostNotice(TranslateText("Impressive."));
    }
}

void MultiverseMatchMode::CreateStatsWidget(xmlNode* level)
{
    scores.fill(0);
    // Back to -1, the mark for no flimb, because zero would look like an id to OnFlimbDied.
    for (auto& row : sabotageIds)
        row.fill(-1);
    firstScore.fill(0);
    otherUniverseCounter = 0;
    GameMode::CreateStatsWidget(level);
}

void MultiverseMatchMode::OnGoalReached(int group, int32_t flimbId)
{
    const MatchWorld& world = World();
    FlimbInfo flimb;
    if (!MultiverseInRange(group) || !world.FindRecord(flimbId, flimb))
        return;
    scores[size_t(group)] += flimb.points;
    // Zero stands for no score yet, so later goals leave the recorded update alone.
    if (firstScore[size_t(group)] == 0)
        firstScore[size_t(group)] = world.UpdateCounter();
}

void MultiverseMatchMode::OnFlimbDied(int32_t flimbId)
{
    const MatchWorld& world = World();
    // Only the host announces, which keeps one death from being reported by each client in turn.
    if (!world.IsHost() || !world.IsMultiplayerMatch())
        return;
    FlimbInfo flimb;
    // Bit 0 of flags2 suppresses the announcement.
    if (world.FindRecord(flimbId, flimb) && (flimb.flags2 & 1))
        return;
    // The row is the flimb's own group and the column the universe it was placed in, which is the
    // order the message names them.
    for (int i = 0; i < kGroupCount; ++i)
        for (int j = 0; j < kGroupCount; ++j)
            if (sabotageIds[size_t(i)][size_t(j)] == flimbId)
                Effects().SendChat(StringPrintf(
                    TranslateText("Sabotage flimb for group %d in group %d's universe is dead!").c_str(), i, j));
}

// trackedGroup carries two kinds of value: the local group's number in multiplayer, but in single
// player -1 when the player is behind and 1 when ahead. Equal scores are settled by TieBreakGroup.
void MultiverseMatchMode::DecideResult()
{
    const MatchWorld& world = World();
    const int local = world.LocalGroup();
    if (world.IsMultiplayerMatch()) {
        trackedGroup = local;
        return;
    }
    const int32_t mine = MultiverseInRange(local) ? scores[size_t(local)] : 0;
    const int32_t theirs = MultiverseInRange(flimbMasterGroup) ? scores[size_t(flimbMasterGroup)] : 0;
    if (mine != theirs)
        trackedGroup = mine < theirs ? -1 : 1;
    else
        trackedGroup = world.TieBreakGroup() == local ? -1 : 1;
}

void MultiverseMatchMode::AddHudStatIcons(std::vector<GameModeStatsWidget*>& list)
{
    GameMode::AddHudStatIcons(list);
    statsWidget_->Refresh();
    // The list gets a plain pointer; the mode keeps ownership, so the list must not outlive it.
    list.push_back(statsWidget_.get());
}

// A group out of range still gets its score and first-goal rows, filled with 0. The qdot row
// appears in single player only.
GroupStats MultiverseMatchMode::AddEndOfMatchStats(int group)
{
    const MatchWorld& world = World();
    GroupStats record(group);
    const bool inRange = MultiverseInRange(group);
    if (!world.IsMultiplayerMatch())
        AppendQdotStat(record, inRange ? qdotCounts[size_t(group)] : 0, qdotTotal);
    record.rows.push_back(std::make_unique<GameStat>(kStatScore, inRange ? scores[size_t(group)] : 0));
    record.rows.push_back(std::make_unique<GameStat>(kStatFirst, inRange ? int32_t(firstScore[size_t(group)]) : 0));
    AppendGameStat(record, world, freezeCount, group, kStatLost, true);
    AppendGameStat(record, world, freezeCount, group, kStatMorphs, true);
    return record;
}

// In single player the FlimbMaster's flimbs (made in the other universe) count from 10000;
// the recordings replayed there rely on it.
uint32_t MultiverseMatchMode::NextFlimbId(int, int group, int, int)
{
    MatchWorld& world = World();
    if (world.IsMultiplayerMatch() || group != flimbMasterGroup)
        return world.TakeFlimbId();
    // The first id is 10000, the next 10001. StartMatch and CreateStatsWidget reset the counter,
    // so each match hands out the same sequence.
    const int32_t id = kOtherUniverseIds + otherUniverseCounter++;
    FlimbInfo live;
    // A clash is only logged; the id is returned all the same, since another number would break
    // the sequence.
    if (world.FindFlimb(id, live))
        WriteLog("WARNING: flimb id %d of the other universe is already in use\n", id);
    return uint32_t(id);
}

std::array<bool, 3> MultiverseMatchMode::EnabledDifficulties() const
{
    bool beaten[3] = {false, false, false};
    LevelStats stats;
    const std::string level = World().LevelPath();
    stats.fileName = GetFileTitle(level, true);
    CurrentProfile().GetSkillLevel(stats, beaten);
    const bool open = !NukeBattle();
    // Medium and Hard each need their recording and a win one step below. With only Easy beaten,
    // Medium opens if its -m file exists and Hard stays shut. Setting nukebattle to 0 opens both
    // without looking for the files.
    return {true, open || (GameFileExists(RecordingPath(level, kMedium)) && beaten[kEasy]),
            open || (GameFileExists(RecordingPath(level, kHard)) && beaten[kMedium])};
}

void MultiverseMatchMode::BuildPreGamePanel(PrimContainer* parent)
{
    if (!parent)
        return;
    if (auto* start = dynamic_cast<Button*>(parent->FindChild("START"))) {
        // The plain START button takes the Easy choice and goes through the same handler as the
        // icon buttons.
        start->commandId = kEasy;
        start->onClick = ChooseDifficulty;
    }
    auto panel = std::make_unique<PrimContainer>();
    panel->SetName("difficulty");
    FlimbsLayoutEngine engine(panel.get());
    engine.SetMargins(0.0f, 0.0f, 0.0f, 0.0f);
    engine.AddLabel(TranslateText("VS."), "vs_lab", false);
    engine.NewRow();
    const std::array<bool, 3> enabled = EnabledDifficulties();
    for (int level = kEasy; level <= kHard; ++level) {
        const DifficultyRow& row = kDifficultyRows[level];
        // The loop index becomes the button's command id, which ChooseDifficulty sends as the
        // difficulty.
        IconButton* button = engine.AddIconButton(TranslateText(row.caption), row.caption, kHeadIcon, level);
        if (button) {
            button->enabled = enabled[size_t(level)] ? 1 : 0;
            button->textColour = enabled[size_t(level)] ? kEnabledColour : kDisabledColour;
            button->onClick = ChooseDifficulty;
        }
        engine.AddLabel(TranslateText(row.description), nullptr, false);
        engine.NewRow();
    }
    engine.Finish();
    engine.FitContainer();
    // release gives up this function's ownership as the panel joins the parent.
    parent->AddChild(panel.release());
}

bool MultiverseMatchMode::IsSinglePlayerAid()
{
    return !World().IsMultiplayerMatch() && difficulty != kHard;
}

std::vector<GroupStats> MultiverseMatchMode::BuildResultTable()
{
    const MatchWorld& world = World();
    if (world.IsMultiplayerMatch())
        return GameMode::BuildResultTable();
    std::vector<GroupStats> table;
    // The player's row comes first and the FlimbMaster's second; the other groups are left out in
    // single player.
    table.push_back(AddEndOfMatchStats(world.LocalGroup()));
    table.push_back(AddEndOfMatchStats(flimbMasterGroup));
    return table;
}

void MultiverseMatchMode::ApplyOptionChange(Primitive* control)
{
    if (!control) {
        GameMode::ApplyOptionChange(control);
        return;
    }
    bool handled = false;
    for (const MultiverseFlagOption& option : kFlagOptions) {
        if (control->name != option.key)
            continue;
        const bool now = control->IsChecked();
        // Only a real change is stored and announced, so setting a box to its present value stays
        // quiet.
        if (now != this->*option.field) {
            this->*option.field = now;
            AnnounceOptionFlag(option.announcement, now);
        }
        handled = true;
    }
    if (control->name == "fm_group") {
        const int group = control->GetIntValue();
        // A group out of range is dropped but still counts as handled, so the base mode does not
        // receive the key.
        if (MultiverseInRange(group)) {
            flimbMasterGroup = group;
            // The world holds its own copy of the group, so both are set together here and in
            // ReadOptions.
            World().SetFlimbMasterGroup(group);
        }
        handled = true;
    }
    if (!handled) {
        GameMode::ApplyOptionChange(control);
        return;
    }
    MatchEffects& effects = Effects();
    // The whole state document is sent rather than the one option. Controls left to the base mode
    // have returned before this point.
    if (effects.HasGameClient())
        effects.SendGameModeState(WriteModeStateDocument(*this));
}

// These keys must match the ones ReadOptions looks up, or a saved option would not be found again.
void MultiverseMatchMode::WriteOptions(xmlNode* node)
{
    GameMode::WriteOptions(node);
    if (!node)
        return;
    XmlAddChildInt(node, "sabotage_flimbs", sabotage ? 1 : 0);
    XmlAddChildInt(node, "big_sabotage", bigSabotage ? 1 : 0);
    XmlAddChildInt(node, "fm_group", flimbMasterGroup);
    XmlAddChildInt(node, "shiftFlimb", shift ? 1 : 0);
}

void MultiverseMatchMode::ReadOptions(xmlNode* node, xmlNode* defaults)
{
    GameMode::ReadOptions(node, defaults);
    ReadOptionFlag(node, defaults, "sabotage_flimbs", sabotage);
    ReadOptionFlag(node, defaults, "big_sabotage", bigSabotage);
    ReadOptionFlag(node, defaults, "shiftFlimb", shift);
    // Read into a local first, so that the field and the world never receive a number that names
    // no group; a 9, for example, becomes 1.
    int32_t group = flimbMasterGroup;
    ReadOptionNumber(node, defaults, "fm_group", group);
    if (!MultiverseInRange(group)) {
        WriteLog("WARNING: fm_group %d names no group; the FlimbMaster plays group 1\n", group);
        group = 1;
    }
    flimbMasterGroup = group;
    World().SetFlimbMasterGroup(group);
    if (shift)
        MakeShiftModifier();
}

void MultiverseMatchMode::MakeShiftModifier()
{
    MatchEffects& effects = Effects();
    if (!effects.IsHudOpen())
        return;
    std::unique_ptr<GameModifier> modifier = GameModifier::Make(GameModifier::kShift);
    if (!modifier)
        return;
    // Attached through a plain pointer before the move below empties the local one; the modifiers
    // list then owns the object.
    effects.AttachModifier(modifier.get());
    modifiers.push_back(std::move(modifier));
}

// The rows the base mode makes come first, then the flags in table order, then the group chooser.
// The layout argument is not used.
std::unique_ptr<PrimContainer> MultiverseMatchMode::BuildOptionsPanel(LayoutEngine*)
{
    ModeOptionsPanel built = BeginOptionsPanel();
    for (const MultiverseFlagOption& option : kFlagOptions)
        built.AddCheckBox(option.key, option.caption, option.tip, this->*option.field);
    built.AddGroupChoice("fm_group", "FM Group", "FlimbMaster group when played as singleplayer", flimbMasterGroup);
    return built.Finish();
}

std::string MultiverseMatchMode::GetObjectiveText()
{
    return TranslateText("Beam up more flimb energy than the other groups.") + GameMode::GetObjectiveText();
}

// The order of the fields and their types are part of the hash: a flag feeds one byte, a number
// eight. Reordering or adding a field changes the result for the same state.
void MultiverseMatchMode::HashState(ModeStateHasher& hasher) const
{
    GameMode::HashState(hasher);
    for (bool flag : {sabotage, bigSabotage, shift})
        hasher.Add(flag);
    for (int32_t score : scores)
        hasher.Add(score);
    for (const auto& row : sabotageIds)
        for (int32_t id : row)
            hasher.Add(id);
    for (uint32_t update : firstScore)
        hasher.Add(update);
    hasher.Add(flimbMasterGroup);
    hasher.Add(difficulty);
    hasher.Add(otherUniverseCounter);
}

bool MultiverseMatchMode::IsOptionKey(const std::string& key) const
{
    for (const MultiverseFlagOption& option : kFlagOptions)
        if (key == option.key)
            return true;
    // Keys that are not this mode's own are left for the base mode to recognise.
    return key == "fm_group" || GameMode::IsOptionKey(key);
}
