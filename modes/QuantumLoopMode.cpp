/*
 * Lets one player play a level group by group, with the recorded turns of the other groups
 * replayed alongside. CreateStatsWidget sets the level name and picks a group whose turn is open,
 * the pre-game panel may change it through ChooseGroup, and StartMatch loads the other groups'
 * recordings. During play, AcceptCommand and MayIssueMorph hold the player to activeGroup, and
 * NextFlimbId gives repeatable ids. SaveProgress writes the turn to disk before GameOver judges
 * the exits. The recording paths depend on levelName, so it must be set before a turn is loaded,
 * saved or deleted. HorzGroupSelect is the row of group buttons in that panel.
 */
#include "modes/QuantumLoopMode.h"

#include "modes/HorzGroupSelect.h"

#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiClock.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/MatchEffects.h"
#include "modes/MatchWorld.h"
#include "modes/ModeFiles.h"
#include "modes/OrderFields.h"
#include "modes/ScorePanels.h"

#include <algorithm>

namespace {

constexpr const char* kFramePicture = "Graphics\\Menu\\FlimbGroupSelector\\group-select.png";
constexpr const char* kFlagPicture = "Graphics\\HUD\\InGame\\capture-flag.png";
constexpr const char* kGroupPictureFolder = "Graphics\\Menu\\Eom\\Expressions";
// In the units of GuiFrameElapsed.
constexpr uint32_t kFramePeriod = 80;

bool LoopInRange(int group)
{
    return group >= 0 && group < kGroupCount;
}

// The screen factor of the flag's offset: width / 1024 on screens wider than 4:3, else
// height / 768.
float FlagScale()
{
    // Compared by cross-multiplying: 1920 x 1080 gives 5760 > 4320 and so 1920 / 1024 = 1.875,
    // while 1024 x 768 is exactly 4:3 and gives 768 / 768 = 1.
    const float width = float(GetScreenWidth()), height = float(GetScreenHeight());
    return width * 3.0f > height * 4.0f ? width / 1024.0f : height / 768.0f;
}

// The kinds of order the turn mode looks at.
constexpr uint8_t kOrderFlimbType = 2;
constexpr uint8_t kOrderHighlight = 5;

} // namespace

// ---- HorzGroupSelect -------------------------------------------------------------------

HorzGroupSelect::HorzGroupSelect(const std::vector<int>& groups, int selected, const std::array<bool, 8>& done)
    : done_(done)
{
    SetName("HorzGroupSelect");
    frame_ = ImageCache::GetImage(kFramePicture);
    flag_ = ImageCache::GetImage(kFlagPicture);
    float x = 0.0f, height = 0.0f;
    for (int group : groups) {
        const std::string label = CurrentMatchWorld().GroupLabel(group);
        auto* button = new GraphicButton(kGroupPictureFolder, "perfect_" + label + ".png", 1);
        button->SetName(("group_" + label).c_str());
        button->toolTip = TranslateText("Play as this group");
        // The button carries its group in commandId, which the click handler reads back.
        button->commandId = group;
        button->onClick = [this](Primitive*, Button* pressed) {
            // The frame moves first, so the picker already shows the new choice when onChoose
            // runs.
            Select(pressed->commandId);
            if (onChoose)
                onChoose(pressed->commandId);
        };
        float w = 0.0f, h = 0.0f;
        button->GetSize(&w, &h);
        button->SetPosition(x, 0.0f);
        // The gap is added after the last button too, so the row's width includes it.
        x += w + ToVirtualX(8.0f * GetUiScale());
        height = std::max(height, h);
        AddChild(button);
        buttons_.emplace_back(group, button);
    }
    SetSize(buttons_.empty() ? kEmptyWidth : x, height);
    // A group without a button leaves the selection as it was.
    Select(selected);
}

HorzGroupSelect::~HorzGroupSelect()
{
    ImageCache::ReleaseImage(frame_);
    ImageCache::ReleaseImage(flag_);
}

GraphicButton* HorzGroupSelect::ButtonOf(int group) const
{
    for (const auto& [g, button] : buttons_)
        if (g == group)
            return button;
    return nullptr;
}

void HorzGroupSelect::Select(int group)
{
    // Ignoring unknown groups keeps the frame on a button that exists.
    if (ButtonOf(group))
        selected_ = group;
}

void HorzGroupSelect::SetDone(const std::array<bool, 8>& done)
{
    done_ = done;
}

void HorzGroupSelect::Update()
{
    PrimContainer::Update();
    frameClock_ += GuiFrameElapsed();
    if (frame_ && frame_->frameCount > 1 && frameClock_ >= kFramePeriod) {
        // A slow frame may cover several periods: a clock of 170 advances two pictures and keeps
        // 10. Keeping the remainder holds the speed steady, and the modulo wraps to the first
        // picture.
        frame_->SetFrame((frame_->currentFrame + int(frameClock_ / kFramePeriod)) % frame_->frameCount);
        frameClock_ %= kFramePeriod;
    }
}

void HorzGroupSelect::Draw()
{
    // The buttons are drawn first, so that flags and frame lie on top of them.
    PrimContainer::Draw();
    if (!visible || !highlight)
        return;
    const float s = GetUiScale();
    if (flag_ && flag_->frameWidth > 0) {
        const float fs = FlagScale();
        for (const auto& [group, button] : buttons_) {
            // done_ has eight entries and is indexed without a check, so the groups given to the
            // constructor must lie in 0 to 7.
            if (!done_[size_t(group)])
                continue;
            const float w = float(flag_->frameWidth) * s, h = float(flag_->frameHeight) * s;
            // Near the upper right corner. With both scales 1, a flag of 20 x 30 on a button with
            // right edge 200 and top 100 starts at x 175 and y 90.
            const float x = button->rect.right - w - 5.0f * fs, y = button->rect.top - 25.0f * fs + h / 2.0f;
            DrawImageFrame(flag_, flag_->frameWidth, flag_->frameHeight, 0, FloatRect{x, y, x + w, y + h},
                           WithAlpha(0xFFFFFFFFu, alpha));
        }
    }
    const GraphicButton* chosen = ButtonOf(selected_);
    if (chosen && frame_ && frame_->frameWidth > 0) {
        const float w = float(frame_->frameWidth) * s, h = float(frame_->frameHeight) * s;
        // The 9 units taken off here are added back in the rectangle, so the frame is centred: a
        // frame 120 wide on a button from 100 to 200 spans 90 to 210.
        const float cx = (chosen->rect.left + chosen->rect.right) / 2.0f - 9.0f * s;
        const float top = chosen->rect.top + 4.0f * s;
        DrawImageFrame(frame_, frame_->frameWidth, frame_->frameHeight, frame_->currentFrame,
                       FloatRect{cx - w / 2.0f + 9.0f * s, top, cx + w / 2.0f + 9.0f * s, top + h},
                       WithAlpha(0xFFFFFFFFu, alpha));
    }
}

// ---- QuantumLoopMode -------------------------------------------------------------------

QuantumLoopMode::QuantumLoopMode()
{
    modeIndex = 5;
}

QuantumLoopMode::~QuantumLoopMode() = default;

// One file for each level and group; saving a group's turn again uses the same path.
std::string QuantumLoopMode::TurnRecordingPath(int group) const
{
    return StringPrintf("%s\\Playbacks\\Abnormal\\%s%d.flimbs", CurrentProfile().GetPath().c_str(), levelName.c_str(),
                        group);
}

void QuantumLoopMode::StartMatch()
{
    MatchWorld& world = World();
    // Opens SaveProgress again, which works once a match.
    progressSaved_ = false;
    // A recorded match follows the group it was played with and loads no turn files.
    if (world.RecordedPlayback()) {
        const int local = world.LocalGroup();
        activeGroup = uint8_t(LoopInRange(local) ? local : kNoGroup);
    } else if (!world.PlaybackRunning()) {
        MatchEffects& effects = Effects();
        // Turns left in the slots from an earlier match would otherwise be replayed as well. The
        // active group's own file is passed over below, since that turn is being played anew.
        effects.ClearPlaybackSlots();
        for (int g = 0; g < kGroupCount; ++g)
            if (g != activeGroup && GameFileExists(TurnRecordingPath(g)) && !effects.LoadPlayback(TurnRecordingPath(g)))
                WriteLog("The turn of group %d is not replayed\n", g);
    }
    GameMode::StartMatch();
}

bool QuantumLoopMode::IsMatchOver()
{
    // Stands in place of the base's test and does not call it.
    return resultCode != kResultRunning || MultiplayerEndTest();
}

void QuantumLoopMode::SaveProgress()
{
    if (progressSaved_)
        return;
    // Set before the work, so a failed save is not tried again in the same match.
    progressSaved_ = true;
    MatchWorld& world = World();
    GameMode::SaveProgress();
    // A turn without a morph writes no file and is not marked as done.
    if (!LoopInRange(activeGroup) || MatchFigures::MorphsUsed(world, activeGroup) == 0)
        return;
    // A turn whose recording is not on the disk is not done: the group is offered again.
    const std::string path = TurnRecordingPath(activeGroup);
    if (Effects().SavePlayback(path).empty()) {
        WriteLog("The turn of group %d could not be recorded\n", int(activeGroup));
        Effects().PostNotice(TranslateText("This group's turn could not be saved."));
        return;
    }
    // Profile and turnDone change only after the file is written, since a group marked as done is
    // passed over when the next turn is picked.
    CurrentProfile().SaveQloopGroup(levelName, activeGroup);
    turnDone[activeGroup] = true;
}

std::unique_ptr<FlimbsWindow5> QuantumLoopMode::CreateScorePanel()
{
    return std::make_unique<QuantumLoopScore>();
}

void QuantumLoopMode::GameOver()
{
    // Comes before the early return, so the turn is kept whether or not a result is already set,
    // and also when the level is lost.
    SaveProgress();
    if (resultCode != kResultRunning) {
        PublishResult();
        return;
    }
    MatchWorld& world = World();
    bool short_ = false;
    // Looks at the exits of the whole level, not just the active group's. One enabled goal exit
    // with 9 saved of 10 required loses the level; with no such exit it counts as won.
    for (const ExitInfo& exit : world.Exits())
        if (exit.enabled && exit.countsTowardGoal && exit.saved < exit.required)
            short_ = true;
    world.SetMatchResult(short_ ? kResultSingleLost : kResultSingleWon);
    BaseGameOver();
}

void QuantumLoopMode::CreateStatsWidget(xmlNode* level)
{
    MatchWorld& world = World();
    // Has to come first: the profile entry and the recording paths are both looked up by this
    // name.
    levelName = GetFileTitle(world.LevelPath(), true);
    turnDone = CurrentProfile().LoadQloopGroup(levelName);
    const std::vector<int> enabled = MatchFigures::EnabledGroups(world);
    int chosen = kNoGroup;
    // Takes the first enabled group whose turn is open: with groups 0, 1 and 3 and only 0 done,
    // that is 1. If all are done, the first enabled group is played again; with none enabled,
    // kNoGroup remains.
    for (int g : enabled)
        if (!turnDone[size_t(g)]) {
            chosen = g;
            break;
        }
    if (chosen == kNoGroup && !enabled.empty())
        chosen = enabled.front();
    activeGroup = uint8_t(chosen);
    if (!world.RecordedPlayback())
        Effects().SendTeamChange(activeGroup);
    GameMode::CreateStatsWidget(level);
}

void QuantumLoopMode::ChooseGroup(int group)
{
    // In a recorded match the group is fixed by the recording.
    if (World().RecordedPlayback() || !LoopInRange(group))
        return;
    activeGroup = uint8_t(group);
    // The picker does not exist before BuildPreGamePanel has run.
    if (groupPicker_)
        groupPicker_->Select(group);
    Effects().SendTeamChange(group);
}

void QuantumLoopMode::ClearTurns()
{
    // Files, profile record and turnDone are cleared together: StartMatch goes by the files and
    // the choice of the next group by the record, so a leftover in one would contradict the other.
    // The files of groups the level does not enable go too.
    for (int g = 0; g < kGroupCount; ++g)
        DeleteUserFile(TurnRecordingPath(g));
    CurrentProfile().RemoveQloopRecord(levelName);
    turnDone.fill(false);
    if (groupPicker_)
        groupPicker_->SetDone(turnDone);
    if (!World().RecordedPlayback())
        Effects().SendTeamChange(activeGroup);
}

void QuantumLoopMode::AddHudStatIcons(std::vector<GameModeStatsWidget*>& list)
{
    GameMode::AddHudStatIcons(list);
    const MatchWorld& world = World();
    const int group = LoopInRange(activeGroup) ? activeGroup : 0;
    // Made once and kept by the mode; the list receives a plain pointer, so it must not delete the
    // icon. With no valid active group it starts out as group 0.
    if (!activeIcon_) {
        activeIcon_ = std::make_unique<GameModeStatsWidget>(group, "Graphics\\HUD\\InGame\\stat_flimb_{group-label}.png",
                                                            world.GroupColour(group),
                                                            TranslateText("The flimb group you can control!"));
        activeIcon_->SetText(TranslateText("ACTIVE"));
    }
    // The player may have chosen another group since the icon was made.
    if (LoopInRange(activeGroup) && activeIcon_->Group() != activeGroup) {
        activeIcon_->SetGroup(activeGroup);
        activeIcon_->SetColour(world.GroupColour(activeGroup));
    }
    list.push_back(activeIcon_.get());
}

bool QuantumLoopMode::AcceptsFlimb(int32_t value)
{
    return value == 0;
}

GroupStats QuantumLoopMode::AddEndOfMatchStats(int group)
{
    const MatchWorld& world = World();
    GroupStats record(group);
    if (!world.IsMultiplayerMatch())
        AppendQdotStat(record, LoopInRange(group) ? qdotCounts[size_t(group)] : 0, qdotTotal);
    // The level is solved by the turns together, so these three rows add up the enabled groups and
    // come out the same in each group's record: 4 saved by one and 6 by another show as 10. The
    // qdot count is the given group's own.
    int32_t saved = 0, lost = 0, morphs = 0;
    for (int g : MatchFigures::EnabledGroups(world)) {
        saved += MatchFigures::Saved(world, g);
        lost += world.GroupStats(g).lost;
        morphs += MatchFigures::MorphsUsed(world, g);
    }
    record.rows.push_back(std::make_unique<GameStat>(kStatFlimbs, saved));
    record.rows.push_back(std::make_unique<GameStat>(kStatLost, lost));
    record.rows.push_back(std::make_unique<GameStat>(kStatMorphs, morphs));
    AppendGameStat(record, world, freezeCount, group, kStatTime, true);
    return record;
}

bool QuantumLoopMode::MayIssueMorph(int32_t flimbId, int showMessage)
{
    FlimbInfo flimb;
    // A flimb that cannot be found is refused like one of another group.
    if (World().FindFlimb(flimbId, flimb) && flimb.group == activeGroup)
        return true;
    if (showMessage)
        Effects().PostNotice(TranslateText("You can only issue morphs to the active group."));
    return false;
}

// In single player a flimb of the n-th release of the i-th Start or Copier trap (Start traps
// first) is 100 + 1000 i + n in every turn, so that recorded orders find it again.
uint32_t QuantumLoopMode::NextFlimbId(int, int, int originTrapId, int count)
{
    MatchWorld& world = World();
    if (world.IsMultiplayerMatch())
        return world.TakeFlimbId();
    std::vector<int32_t> traps;
    for (const StartTrapInfo& start : world.StartTraps())
        traps.push_back(start.id);
    for (int32_t copier : world.CopierTrapIds())
        traps.push_back(copier);
    // The position in this list is part of the id, so the list must come out in the same order in
    // each turn. An origin that is not listed, or a negative count, takes an ordinary id.
    const auto it = std::find(traps.begin(), traps.end(), originTrapId);
    if (it == traps.end() || count < 0)
        return world.TakeFlimbId();
    // Release 5 of the third trap gets 100 + 2000 + 5 = 2105. The count has to stay below 1000:
    // release 1000 of the first trap would give 1100, the second trap's first id.
    const uint32_t id = kTrapIdBase + kTrapIdStride * uint32_t(it - traps.begin()) + uint32_t(count);
    FlimbInfo live;
    // A clash is logged and the id is still returned.
    if (world.FindFlimb(int32_t(id), live))
        WriteLog("WARNING: flimb id %u of trap %d is already in use\n", id, originTrapId);
    return id;
}

void QuantumLoopMode::BuildPreGamePanel(PrimContainer* parent)
{
    if (!parent)
        return;
    const float s = GetUiScale();
    auto* caption = new SimpleLabel(4, 0xFFFFFFFF, 0, TranslateText("Select your group"));
    caption->FitToText();
    caption->SetName("select_lab");
    float y = 0.0f;
    float width = 0.0f, height = 0.0f;
    parent->GetSize(&width, &height);
    // Starts at the parent's present height, so the new rows go below what it already holds.
    y = height;
    caption->SetPosition(0.0f, y);
    parent->AddChild(caption);
    y += caption->GetSizeVirtual().y + Primitive::ToVirtualY(5.0f * s);
    groupPicker_ = std::make_unique<HorzGroupSelect>(MatchFigures::EnabledGroups(World()), activeGroup, turnDone);
    // The mode owns the picker through groupPicker_, so the parent must not delete it on closing.
    groupPicker_->deleteWhenClosed = 0;
    // This handler and the one on the clear button hold the mode's address, so the mode must
    // outlive the panel.
    groupPicker_->onChoose = [this](int group) { ChooseGroup(group); };
    groupPicker_->SetPosition(0.0f, y);
    parent->AddChild(groupPicker_.get());
    auto* clear = new GraphicButton("Graphics\\Menu\\Eom\\ButtonIcons", "reset_icon.png", 1);
    clear->SetName("Clear");
    clear->toolTip = TranslateText("Clear recorded morphs for all groups");
    clear->onClick = [this](Primitive*, Button*) { ClearTurns(); };
    // On the picker's row, just right of its end.
    clear->SetPosition(groupPicker_->GetSizeVirtual().x + Primitive::ToVirtualX(10.0f * s), y);
    parent->AddChild(clear);
}

bool QuantumLoopMode::AcceptCommand(const uint8_t* record, size_t length)
{
    // Ten bytes reach up to the sub-kind at offset 9, the last byte read below. A shorter record
    // is let through without a look.
    if (!record || length < 10)
        return true;
    const MatchWorld& world = World();
    if (record[orderfield::kCommand] == kOrderHighlight) {
        FlimbInfo flimb;
        // Low byte first: 0x39 and 0x08 give 0x0839, which is 2105.
        const int32_t id = orderfield::ReadU16At(record, orderfield::kHighlightFlimb);
        // Refused only if the flimb exists and belongs to another group; an unknown id passes.
        return !(world.FindFlimb(id, flimb) && flimb.group != activeGroup);
    }
    // With the sub-kind 'B' the order is aimed at a group instead of one flimb, and such orders
    // are not accepted in this mode.
    if (record[orderfield::kCommand] == kOrderFlimbType && record[orderfield::kFlimbTypeSubKind] == 'B')
        return false;
    return true;
}

void QuantumLoopMode::CheckLose()
{
    const MatchWorld& world = World();
    const int local = world.LocalGroup();
    // The notice is for an active group with no flimbs left, and it is pointless once the local
    // group is done. These returns leave loseCheckFinished unset, so a later call can test again.
    if (!LoopInRange(activeGroup) || world.Tally(activeGroup).total != 0 || (LoopInRange(local) && world.GroupDone(local)))
        return;
    Effects().PostNotice(TranslateText("There are no more active flimbs remaining.  Press ") +
                         KeyNameForAction("SuperNova") + TranslateText(" to go SuperNova and remove the rest."));
    loseCheckFinished = true;
}

std::string QuantumLoopMode::SaveMatchRecording(const std::string& outPath)
{
    MatchEffects& effects = Effects();
    // Fills the slots from the turn files alone, so the result is the saved turns put together.
    // The active group's turn is in it only if SaveProgress has written its file; groups without a
    // file are left out.
    effects.ClearPlaybackSlots();
    for (int g = 0; g < kGroupCount; ++g)
        if (GameFileExists(TurnRecordingPath(g)))
            effects.LoadPlayback(TurnRecordingPath(g));
    return effects.SavePlaybackAs(outPath);
}

int32_t QuantumLoopMode::GetLocalQdotCount()
{
    // One player plays the groups in turn, so the counts of all groups are his.
    int32_t sum = 0;
    for (int32_t count : qdotCounts)
        sum += count;
    return sum;
}

int QuantumLoopMode::GetActiveGroup()
{
    return activeGroup;
}

std::string QuantumLoopMode::GetObjectiveText()
{
    return TranslateText("Rescue some flimbs") + GameMode::GetObjectiveText();
}
