// The HUD window after it is built: its per-frame update, its two input overrides, its
// drawing order and the operations the game client and the HUD's controls call on it.
#include "hud/FlimbsHUD.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/PlayerProfile.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/SimpleWindow.h"
#include "gui/SliderBar.h"
#include "gui/StretchGraphicButton.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/ChatEditBox.h"
#include "hud/ChatWindows.h"
#include "hud/FlimbActionButton.h"
#include "hud/HudGame.h"
#include "hud/InGameMenu.h"
#include "hud/TimeControls.h"
#include "media/AvatarPicture.h"
#include "media/ImageCache.h"
#include "media/KBManager.h"
#include "modes/CheckpointPrompt.h"
#include "modes/GameMode.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/ModeServices.h"
#include "platform/input/ScanCodes.h"
#include "session/SessionServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <numbers>

namespace {

// These three match what HudGame::RunState() returns. UpdateMatchPhase and UpdateMenuPause compare
// against them each frame.
constexpr int kHudRunNone = 0;
constexpr int kHudRunRunning = 1;
constexpr int kHudRunPaused = 2;
// A local team of this value means no team; the statistics widgets then keep the group they
// already have.
constexpr int kUpdateNoTeam = 99;
constexpr int kTurnByTurnMode = 5;
// One past the four directions 0 to 3. SetLocalGroup leaves the view's rotation alone for it.
constexpr int kNoGravity = 4;
constexpr float kUpdatePi = std::numbers::pi_v<float>;

// The view's rotation as a gravity direction: down 0, up 1, left 2, right 3 (the angles the
// camera buttons turn to: 3 pi / 2, pi / 2, 0, pi).
int DirectionOfRotation(float radians)
{
    // The int cast truncates toward zero, so a negative angle leaves a negative remainder and
    // needs one more turn. For example -pi / 2 gives int(-0.25) = 0, r stays -pi / 2 and becomes 3
    // pi / 2, which is down.
    const float turn = 2.0f * kUpdatePi;
    float r = radians - turn * float(int(radians / turn));
    if (r < 0.0f)
        r += turn;
    // Adding 0.5 before the cast rounds to the nearest quarter. An angle just short of a full
    // turn, such as 350 degrees, gives 3.89 + 0.5, so 4; the modulo brings that back to 0 and
    // keeps the index inside the table.
    const int quarter = int(r / (kUpdatePi / 2.0f) + 0.5f) % 4; // nearest multiple of pi / 2
    static constexpr int kDirections[4] = {2, 1, 3, 0};
    return kDirections[quarter];
}

// The inverse of DirectionOfRotation at the four exact angles. The mask keeps the index within the
// table but would turn 4 into 0 (down), so the caller has to sort out "no gravity" first.
float AngleOfDirection(int direction)
{
    static constexpr float kAngles[4] = {3.0f * kUpdatePi / 2.0f, kUpdatePi / 2.0f, 0.0f, kUpdatePi};
    return kAngles[direction & 3];
}

// Draw skips a child whose highlight is 0, so clearing both flags hides the control and disables
// it as well. Null is accepted, which lets callers pass a FindChild result directly.
void SetDrawnAndEnabled(Primitive* control, bool on)
{
    if (!control)
        return;
    control->highlight = on ? 1 : 0;
    control->enabled = on ? 1 : 0;
}

} // namespace

// ---- Input and drawing --------------------------------------------------------------------

Primitive* FlimbsHUD::HitTest(int x, int y)
{
    Primitive* hit = PrimContainer::HitTest(x, y);
    // The lookup has a side effect here: merely asking what lies under the point can hide the
    // marker. The hit itself is returned unchanged.
    if (hit && hit->GetPrimitiveKind() == 1 && hit->GetWidgetType() == 6 && view_)
        view_->HideHoverMarker();
    return hit;
}

int FlimbsHUD::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The keyboard reports a press as 0x80 (tests as 1); 2 is a repeat. The children see the
    // key first, so that the menu a press opens is not slid out again by that same press:
    // Escape opens a closed menu, and an open one closes itself.
    const bool escape = value != 0 && value != 2 && code == kKeyEscape;
    const bool wasShown = escape && InGameMenuShown();
    const int taken = PrimContainer::OnKey(value, code, shift, device);
    if (escape && !wasShown)
        OpenInGameMenu(nullptr);
    // The children's answer is returned as it came, so opening the menu does not by itself mark
    // Escape as taken.
    return taken;
}

void FlimbsHUD::Draw()
{
    // The loop walks a copy, so a child that changes the HUD's list while drawing does not disturb
    // the iteration.
    const std::vector<Primitive*> children = CopyChildList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Primitive* child = *it;
        // All three flags must be set. UpdateChat, for example, hides the small chat window
        // through highlight alone and leaves visible as it is.
        if (child->visible && child->highlight && child->active)
            child->Draw();
    }
}

// ---- The per-frame update -----------------------------------------------------------------

void FlimbsHUD::Update()
{
    // 1. The chat line takes the focus with its caret at the end.
    if (chatFocusPending_) {
        // The request stays pending while no CHAT_BOX is found, and is tried again on the next
        // update.
        if (Primitive* chat = FindChild("CHAT_BOX")) {
            chat->TakeFocus();
            chat->OnKey(1, kKeyEnd, false, kbManager);
            chatFocusPending_ = 0;
        }
    }
    UpdateMatchPhase();
    UpdateViewOptions();
    UpdateSpeedSlider();
    UpdateChat();
    // 7. Decorations need a selected flimb.
    if (decorationButton_) {
        const bool selected = World().selected != nullptr;
        decorationButton_->enabled = selected ? 1 : 0;
        decorationButton_->alpha = selected ? 255 : 128;
    }
    UpdateStatsStrip();
    UpdateTypingAndCheckpoints();
    UpdateMenuPause();
    // A pick-up in the level under the pointer names itself.
    if (toolTip_ && view_ && viewPanel_) {
        std::string tip;
        if (GetHoverPrimitive() == viewPanel_) {
            int x = 0, y = 0;
            GetPointerPosition(&x, &y);
            tip = view_->TipAt(x, y);
        }
        // The tip is set on every update, also when it is empty, so the text of the last pick-up
        // disappears once the pointer leaves it or the view.
        toolTip_->SetTip(viewPanel_, tip);
    }
    // The children update last, after the steps above have set their flags and values for this
    // frame.
    PrimContainer::Update();
}

// menuPaused_ records that the HUD itself asked for the pause. A pause that already stood when the
// menu opened never sets it, so closing the menu does not lift that pause.
void FlimbsHUD::UpdateMenuPause()
{
    HudGame& game = CurrentHudGame();
    bool menuOpen = InGameMenuShown() || (menuLayer_ && menuLayer_->FindChild(kOptionsWindow));
    // A checkpoint prompt chosen from the menu holds the pause on; it lifts it itself.
    if (menuPaused_ && menuLayer_)
        for (Primitive* child : menuLayer_->Children())
            menuOpen = menuOpen || dynamic_cast<CheckpointPrompt*>(child) != nullptr;
    const bool wanted = menuOpen && !game.IsMultiplayer() && !game.PlaybackShown();
    // Setting the flag along with the request means it is sent once, not on every frame the menu
    // stays open. If the match is resumed by other means while the menu is open, the flag also
    // prevents a second pause.
    if (wanted && !menuPaused_ && game.RunState() == kHudRunRunning) {
        menuPaused_ = true;
        SendSetHostVariable(kHostPause, 1);
    } else if (!wanted && menuPaused_) {
        menuPaused_ = false;
        if (game.RunState() == kHudRunPaused) // not resumed or ended meanwhile
            SendSetHostVariable(kHostPause, 0);
    }
}

// Called each frame, but acts on changes of the run state. startHandled_ makes the start and the
// end each run once, and a pause leaves it set, so resuming does not reopen the door or show the
// countdown again.
void FlimbsHUD::UpdateMatchPhase()
{
    HudGame& game = CurrentHudGame();
    const int state = game.RunState();
    if (state == kHudRunRunning && !startHandled_) {
        // Spectators get the opened door too, but their belt buttons stay without counting.
        const bool usable = !game.LocalIsSpectator();
        for (FlimbActionButton* button : belt_)
            if (button)
                button->counting = usable;
        if (door_)
            door_->SetOpening(100.0f, 50);
        startHandled_ = 1;
        // The countdown needs a match that has not yet advanced; a HUD built in the middle of a
        // running match goes without it.
        if (game.UpdateCounter() == 0 && game.IsMultiplayer()) {
            auto* countdown = new CountDownDisplay;
            countdown->hAlign = kAlignHCentre;
            countdown->vAlign = kAlignVCentre;
            countdown->SetPosition(500.0f, HudGameViewCentreY());
            menuLayer_->AddChild(countdown);
        }
    } else if (state == kHudRunNone && startHandled_) {
        for (FlimbActionButton* button : belt_)
            if (button)
                button->counting = false;
        if (door_)
            door_->SetOpening(0.0f, 50);
        startHandled_ = 0;
    } else if (state == kHudRunPaused && !pauseShade_) {
        auto* shade = new SimpleWindow(std::string(), game.IsMultiplayer() ? kShadeMultiplayer : kShadeAlone);
        shade->containerFlags |= kContainerTransparent;
        shade->outlineColour = 0;
        // The shade takes the view's exact rectangle. The bar is its child, so the bar's position
        // below is relative to the shade: with a view 600 wide and 500 high it is anchored by its
        // bottom centre at (300, 500).
        const FloatRect view = viewPanel_->GetRelativeRectVirtual();
        shade->SetPosition(view.left, view.top);
        shade->SetSize(view.right - view.left, view.bottom - view.top);
        auto* bar = new FlimbsMenuBar;
        bar->SetMenuText(TranslateText("Paused"));
        float w = 0.0f, h = 0.0f;
        bar->GetSize(&w, &h);
        bar->SetSize(w, h);
        bar->hAlign = kAlignHCentre;
        bar->vAlign = kAlignBottom;
        bar->SetPosition((view.right - view.left) / 2.0f, view.bottom - view.top);
        bar->playSounds = 0;
        // Only the admin can click the pause away; for the others the bar is just a notice.
        if (game.IsAdmin())
            bar->onChange = [](Primitive*, Primitive*) { OnPausedClicked(); };
        else
            bar->enabled = 0;
        shade->AddChild(bar);
        AddChildNear(shade, viewPanel_, false); // over the view, under the panels
        // The pointer doubles as the mark that a shade exists, so later paused frames do not build
        // another.
        pauseShade_ = shade;
    }
    // A separate test rather than another else branch, so the shade also goes in the same frame in
    // which a start or an end is handled. Clearing the pointer lets the next pause build a new
    // one.
    if (state != kHudRunPaused && pauseShade_) {
        pauseShade_->Deactivate();
        pauseShade_ = nullptr;
    }
}

void FlimbsHUD::UpdateViewOptions()
{
    const WorldState& world = World();
    if (countsBox_)
        countsBox_->SetChecked(view_ && view_->ShowCounts(), false, false);
    // The switches say what is shown and the boxes say what is hidden, hence the comparison with
    // 0. Switch 0 stands for the player's own, switch 1 for the others.
    if (hideOthersBox_)
        hideOthersBox_->SetChecked(world.overlaySwitches[1] == 0, false, false);
    if (hideOwnBox_)
        hideOwnBox_->SetChecked(world.overlaySwitches[0] == 0, false, false);
    const ConsoleParam* follow = ConsoleParam::Find("follow_selected");
    // A missing parameter counts as off. This has to come before the auto-align box below, which
    // reads the flag back from the view.
    if (view_)
        view_->SetFollowFlag(follow && follow->GetInt() != 0);

    // 4. The camera boxes show the view's gravity direction.
    for (int direction = 0; direction < 4; ++direction)
        if (GraphicCheckBox* box = CameraBox(direction))
            box->SetChecked(false, false, false);
    // While the view is turning, the box for the nearest quarter turn is the checked one.
    if (view_)
        if (GraphicCheckBox* box = CameraBox(DirectionOfRotation(view_->Rotation())))
            box->SetChecked(true, false, false);
    if (autoAlignBox_)
        autoAlignBox_->SetChecked(view_ && view_->FollowFlag(), false, false);
}

void FlimbsHUD::UpdateSpeedSlider()
{
    if (!speedSlider_)
        return;
    // The speed is clamped before it is compared, so a game speed beyond the slider's range rests
    // at its end instead of differing from the slider on every frame.
    const float speed =
        std::clamp(float(CurrentHudGame().GameSpeed()), speedSlider_->Minimum(), speedSlider_->Maximum());
    if (speed != speedSlider_->Value()) {
        speedSlider_->SetValue(speed, false);
        speedSlider_->GetText(); // the refresh
        speedSlider_->Invalidate();
    }
}

void FlimbsHUD::UpdateChat()
{
    if (chatWindow_) {
        const bool popupShown = chatPopup_ && chatPopup_->visible;
        // The small window gives way to the chat pop-up and also disappears when it has no lines
        // to show.
        const bool drawn = chatWindow_->ShownLines() > 0 && !popupShown;
        chatWindow_->highlight = drawn ? 1 : 0;
        if (drawn)
            chatWindow_->UpdateAbsolutePosition();
    }
    if (chatHistoryBox_ && chatPopup_)
        chatHistoryBox_->SetChecked(chatPopup_->visible != 0, false, false);
}

void FlimbsHUD::UpdateStatsStrip()
{
    GameMode* mode = CurrentGameMode();
    if (!mode || !statsStrip_)
        return;
    HudGame& game = CurrentHudGame();
    // The strip is refilled on every update. Emptying it first keeps the mode's widgets from being
    // added twice, and puts the tool tip back for the SetTip calls below.
    statsStrip_->ReleaseWidgets();
    std::vector<GameModeStatsWidget*> widgets;
    mode->AddHudStatIcons(widgets);
    const int team = game.LocalTeam();
    const bool regroup = game.ModeIndex() != kTurnByTurnMode;
    float x = ToVirtualX(75.0f * GetUiScale());
    for (size_t i = 0; i < widgets.size(); ++i) {
        GameModeStatsWidget* widget = widgets[i];
        if (!widget)
            continue;
        // The group is changed only when it differs, so labels are not refreshed on every frame.
        // This comes before the width is read, so the layout uses the new label.
        if (regroup && team != kUpdateNoTeam && widget->Group() != team) {
            widget->SetGroup(team);
            if (!widget->LabelText().empty())
                widget->RefreshLabel();
        }
        widget->SetPosition(x, 0.0f);
        // Each widget starts where the one before it ends: widths of 40 and 60 put the second at x
        // + 40 and a third at x + 100.
        x += widget->GetSizeVirtual().x;
        widget->SetShade(i % 2 == 0 ? 0.5f : 0.0f);
        statsStrip_->AddChild(widget);
        // Each counter explains itself under the pointer.
        if (!widget->ToolTipText().empty())
            statsStrip_->ToolTipChild()->SetTip(widget, widget->ToolTipText());
    }
}

void FlimbsHUD::UpdateTypingAndCheckpoints()
{
    HudGame& game = CurrentHudGame();
    if (game.IsMultiplayer()) {
        std::string text;
        const int local = game.LocalPlayerId();
        for (const HudPlayer& player : game.Players())
            if (player.id >= 0 && player.id < 16 && player.id != local && player.typing)
                text += "," + player.name;
        // Each name was added with a comma in front, so ",A,B" loses its first character and
        // becomes "A,B" before the translated ending.
        if (!text.empty())
            text = text.substr(1) + TranslateText(" is typing a message.");
        if (chatIcon_) {
            if (toolTip_)
                toolTip_->SetTip(chatIcon_, text);
            chatIcon_->highlight = text.empty() ? 0 : 1;
        }
        // The checkpoint buttons below are handled only for a single player.
        return;
    }
    if (game.LevelKind() != 4)
        return;
    GameMode* mode = CurrentGameMode();
    const bool allowed = mode && mode->IsSinglePlayerAid();
    // For this kind of level the mode decides on every update, which overrides what
    // RefreshRestoreCheckpoint has set on the restore button.
    SetDrawnAndEnabled(restoreButton_, allowed);
    SetDrawnAndEnabled(FindChild("setcheckpoint"), allowed);
}

// ---- Operations ---------------------------------------------------------------------------

void FlimbsHUD::RebuildOtherControls()
{
    Primitive* old = FindChild("OTHER_CONTROLS");
    auto* parentContainer = old ? dynamic_cast<Container<Primitive>*>(old->parent) : nullptr;
    if (!old || !parentContainer)
        return;
    // Cleared before the build, so that no pointer from the old strip remains and anything the
    // build stores is kept.
    playersButton_ = nullptr;
    PrimContainer* fresh = BuildOtherControls();
    RefreshRestoreCheckpoint();
    fresh->hAlign = old->hAlign;
    fresh->vAlign = old->vAlign;
    // The new strip may differ in size, so the anchor point is carried over and not the left top
    // corner. A right-aligned strip from 100 to 300 hands on x = 300, and its right edge stays
    // there whatever the new width.
    const FloatRect r = old->GetRelativeRect();
    float x = r.left, y = r.top;
    if (old->hAlign == kAlignRight)
        x = r.right;
    else if (old->hAlign == kAlignHCentre)
        x = (r.left + r.right) / 2.0f;
    if (old->vAlign == kAlignBottom)
        y = r.bottom;
    else if (old->vAlign == kAlignVCentre)
        y = (r.top + r.bottom) / 2.0f;
    fresh->Move(ToVirtualX(x), ToVirtualY(y));
    // The old strip must still be in the list here, because it marks the place for the new one; it
    // is deactivated only afterwards.
    parentContainer->AddChildNear(fresh, old, true);
    old->Deactivate();
}

void FlimbsHUD::RefreshAvatar()
{
    if (!avatar_)
        return;
    avatar_->SetImage(ShownAvatarPicture(CurrentProfile().AvatarPath()));
    // The size is set again after the image, so the avatar keeps its field of 39 by 39 design
    // pixels whatever picture is chosen.
    avatar_->SetSize(ToVirtualX(39.0f * GetUiScale()), ToVirtualY(39.0f * GetUiScale()));
}

void FlimbsHUD::RefreshRestoreCheckpoint()
{
    // This only ever turns the button on. Once it is shown, the method returns before asking for
    // the checkpoints.
    if (!restoreButton_ || restoreButton_->highlight)
        return;
    HudGame& game = CurrentHudGame();
    if (!game.Checkpoints(game.LevelName(true)).empty())
        SetDrawnAndEnabled(restoreButton_, true);
}

void FlimbsHUD::OnChatHistoryToggled(Primitive* box)
{
    // The callback is static, so the HUD is found through the box's owning window. A null box
    // gives a null owner and leaves at the test below, before box is used.
    Primitive* owner = box ? box->FindOwningWindow() : nullptr;
    auto* hud = dynamic_cast<FlimbsHUD*>(owner);
    if (!hud)
        return;
    if (box->IsChecked()) {
        // Hidden at once, without waiting for UpdateChat. When the box is unchecked only the
        // pop-up is hidden, and the next UpdateChat brings the small window back if it has lines.
        if (hud->chatWindow_)
            hud->chatWindow_->highlight = 0;
        if (hud->chatPopup_) {
            hud->chatPopup_->visible = 1;
            hud->chatPopup_->UpdateAbsolutePosition();
        }
    } else if (hud->chatPopup_) {
        hud->chatPopup_->visible = 0;
    }
}

void FlimbsHUD::SaveChatText()
{
    // If the box is missing or the player is not typing, the text saved earlier stays as it was.
    if (auto* chat = dynamic_cast<ChatEditBox*>(FindChild("CHAT_BOX")))
        if (chat->TypingSent())
            SavedChatText() = chat->GetText();
}

void FlimbsHUD::SetLocalGroup(int group)
{
    for (FlimbActionButton* button : belt_) {
        if (!button)
            continue;
        button->counting = true;
        button->SetGroup(group);
    }
    const int direction = CurrentHudGame().GroupGravity(group);
    // A group without gravity keeps the present rotation. Otherwise direction 1, for example,
    // turns the view to pi / 2, and UpdateViewOptions then checks the matching camera box.
    if (direction != kNoGravity && direction >= 0 && direction < 4)
        if (view_)
            view_->SetRotation(AngleOfDirection(direction), 500);
}

void FlimbsHUD::OnPausedClicked()
{
    // This only sends the request. The shade stays until UpdateMatchPhase sees a run state other
    // than paused.
    SendSetHostVariable(kHostPause, 0);
}
