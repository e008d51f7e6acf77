/*
 * Carries out what the HUD's buttons, check boxes and menus ask for. The handlers look up the HUD,
 * its game view or the current mode at the moment of use and do nothing when what they need is
 * absent, so they keep no pointers between calls. Camera and zoom actions go to the game view,
 * overlay boxes write switches in the world, and prompts are built by the current HudGame and
 * handed to a layer of the HUD. A window belongs to its unique_ptr until that hand-over, so an
 * early return deletes it.
 */
#include "hud/HudActions.h"

#include "app/ConsoleParam.h"
#include "gui/Animators.h"
#include "gui/CheckBox.h"
#include "gui/PrimContainer.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/HudGame.h"
#include "app/LanguageTexts.h"
#include "hud/HudWindow.h"
#include "hud/LevelChangeWindow.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "session/SessionServices.h"
#include "world/WorldState.h"

#include <numbers>

namespace {

constexpr float kActionsPi = std::numbers::pi_v<float>;
constexpr int kActionsMultiverseMode = 4;
// The host variable that SetCheckpoint sets to 1 to ask for a pause.
constexpr int kHostPause = 18;

// A missing control counts as unchecked.
bool Checked(Primitive* control)
{
    return control && control->IsChecked();
}

void Rotate(float radians)
{
    if (HudGameView* view = FindHudGameView())
        view->SetRotation(radians, 500);
}

// Slides a prompt in from the right edge to the middle over the game view.
void SlideInOverHud(std::unique_ptr<PrimContainer> prompt, const char* name)
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    if (!layer || !prompt)
        return;
    // The plain pointer is kept because the window is still needed after release() has emptied the
    // unique_ptr.
    PrimContainer* shown = prompt.get();
    // FindOpenWindow looks the prompt up by this name, which is how GoSuperNova avoids opening a
    // second one.
    shown->SetName(name);
    shown->hAlign = kAlignHCentre;
    shown->vAlign = kAlignVCentre;
    const float width = shown->GetSizeVirtual().x;
    // The anchor is the centre, so half the width is added to put the left edge at 1000: a prompt
    // 300 wide starts at x = 1150, just outside the view, and ends at 500.
    shown->SetPosition(1000.0f + width / 2.0f, 500.0f);
    auto slide = std::make_unique<AnimatePosition>(shown);
    slide->Start(500.0f, HudGameViewCentreY(), 250);
    // The prompt takes over its own animator, so the slide needs no owner here.
    shown->AddChild(slide.release());
    layer->AddChild(prompt.release());
}

} // namespace

PrimContainer* PositionOverHud(std::unique_ptr<PrimContainer> window, bool upper)
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? (upper ? hud->UpperLayer() : hud->LowerLayer()) : nullptr;
    if (!layer || !window)
        return nullptr;
    PrimContainer* shown = window.get();
    shown->hAlign = kAlignHCentre;
    shown->vAlign = kAlignVCentre;
    shown->SetMargins(32.0f, 32.0f, 32.0f, 32.0f);
    shown->SetPosition(500.0f, HudGameViewCentreY());
    layer->AddChild(window.release());
    shown->SetVisible(1);
    return shown;
}

void RestartLevel()
{
    // Progress is saved before the reload is requested; without a mode the request still goes out.
    if (GameMode* mode = CurrentGameMode())
        mode->SaveProgress();
    SendGameData(CurrentHudGame().LevelName(true));
}

void ShowLevelChangeWindow()
{
    PositionOverHud(std::make_unique<LevelChangeWindow>(), true);
}

void OrientCameraDown(Primitive*) { Rotate(3.0f * kActionsPi / 2.0f); }
void OrientCameraUp(Primitive*) { Rotate(kActionsPi / 2.0f); }
void OrientCameraLeft(Primitive*) { Rotate(0.0f); }
void OrientCameraRight(Primitive*) { Rotate(kActionsPi); }

void AutoAlignToggled(Primitive* control)
{
    // The setting is left alone when no parameter of this name is registered.
    if (ConsoleParam* follow = ConsoleParam::Find("follow_selected"))
        follow->SetInt(Checked(control) ? 1 : 0);
}

void ZoomIn(Primitive*)
{
    if (HudGameView* view = FindHudGameView())
        view->ZoomBy(-150.0f, 200);
}

void ZoomOut(Primitive*)
{
    if (HudGameView* view = FindHudGameView())
        view->ZoomBy(150.0f, 200);
}

void ZoomNominal(Primitive*)
{
    if (HudGameView* view = FindHudGameView()) {
        const FloatRect r = view->VisibleRect();
        // Scales the visible height by 1005 over the screen height, so a visible height of 1080 on
        // a screen of 1080 gives 1005.
        view->ZoomTo((r.bottom - r.top) * 1005.0f / float(GetScreenHeight()), 500);
    }
}

void ShowFlimbCountsToggled(Primitive* control)
{
    if (HudGameView* view = FindHudGameView())
        view->SetShowCounts(Checked(control));
}

void HideOwnTeamToggled(Primitive* control)
{
    // The box says hide and the switch says show, so the value is inverted: checked stores 0.
    // Entry 0 is the player's own team and entry 1 the others.
    World().overlaySwitches[0] = Checked(control) ? 0 : 1;
}

void HideOtherTeamsToggled(Primitive* control)
{
    World().overlaySwitches[1] = Checked(control) ? 0 : 1;
}

// The minimap window is made once and then only hidden, so later uses find it and its fade
// animator by name. Without an animator, checking the box shows the window at once and unchecking
// it has no effect.
void MiniMapToggled(Primitive* control)
{
    HudWindow* hud = FindHud();
    PrimContainer* top = hud ? hud->TopContainer() : nullptr;
    if (!top)
        return;
    auto* window = dynamic_cast<PrimContainer*>(top->FindChild("MinimapWindow"));
    auto* fade = window ? dynamic_cast<AnimateAlpha*>(window->FindChild("ANIMATE_ALPHA")) : nullptr;
    if (!Checked(control)) {
        if (window && fade) {
            fade->Start(AnimateAlpha::kFadeOut, 75);
            // The window must stay visible while it fades, so it is hidden only when the fade has
            // finished.
            fade->onFinished = [](Primitive* target, Primitive*) {
                if (target)
                    target->visible = 0;
            };
        }
        return;
    }
    if (!window) {
        std::unique_ptr<PrimContainer> made = CurrentHudGame().MakeMinimap();
        if (!made)
            return;
        window = made.get();
        window->SetName("MinimapWindow");
        // In the middle of the game view, as in a playback: clear of the top bar's counters.
        window->hAlign = kAlignHCentre;
        window->vAlign = kAlignVCentre;
        window->SetPosition(500.0f, HudGameViewCentreY() + DesignToVirtualY(14.0f));
        auto animator = std::make_unique<AnimateAlpha>(window);
        animator->excludeFromBounds = 1;
        // Both plain pointers are taken before ownership passes on, since the code after this
        // block uses them.
        fade = animator.get();
        window->AddChild(animator.release());
        top->AddChild(made.release(), false); // over the HUD (its front child is its top)
    }
    window->visible = 1;
    if (fade) {
        // Clears the hiding step left by an earlier fade-out; otherwise the window would vanish
        // again at the end of this fade-in.
        fade->onFinished = nullptr;
        fade->Start(AnimateAlpha::kFadeIn, 75);
    }
}

void GoSuperNova(Primitive*)
{
    HudGame& game = CurrentHudGame();
    // The name tested here is the one SlideInOverHud gives the prompt, so the two strings must
    // stay the same.
    if (game.SessionPaused() || FindOpenWindow("SuperNovaPrompt"))
        return;
    SlideInOverHud(game.MakeSuperNovaPrompt(), "SuperNovaPrompt");
}

void SetCheckpoint(Primitive*)
{
    HudGame& game = CurrentHudGame();
    GameMode* mode = CurrentGameMode();
    // Checkpoints are for modes that count as a single-player aid, and not while a playback is
    // shown; RestoreCheckpoint applies the same test.
    if (!mode || !mode->IsSinglePlayerAid() || game.PlaybackShown())
        return;
    std::unique_ptr<PrimContainer> prompt = game.MakeCheckpointPrompt(true, true);
    if (!prompt)
        return;
    PositionOverHud(std::move(prompt), true);
    // Sent only after a prompt has been made, so a failure to make one does not pause the match.
    SendSetHostVariable(kHostPause, 1);
}

void ShowOtherView(Primitive*)
{
    HudGame& game = CurrentHudGame();
    // In other modes the button does nothing.
    if (game.ModeIndex() == kActionsMultiverseMode)
        game.ShowOtherUniverseView(true, 0);
}

void FocusGameView(Primitive*)
{
    if (HudGameView* view = FindHudGameView())
        if (Primitive* panel = view->Panel())
            SetKeyboardFocus(panel);
}

void RestoreCheckpoint(Primitive*)
{
    HudGame& game = CurrentHudGame();
    GameMode* mode = CurrentGameMode();
    if (!mode || !mode->IsSinglePlayerAid() || game.PlaybackShown())
        return;
    // The list is asked for by the name of the current level, the same name RestartLevel sends.
    const std::vector<std::string> checkpoints = game.Checkpoints(game.LevelName(true));
    if (checkpoints.empty()) {
        game.PostNotice(TranslateText("No checkpoints have been saved for this puzzle."));
        return;
    }
    // With a single checkpoint there is nothing to choose, so it loads without a prompt.
    if (checkpoints.size() == 1) {
        game.LoadCheckpointFile(checkpoints.front());
        return;
    }
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    // The second argument is false here and true in SetCheckpoint, which tells the prompt for
    // restoring from the one for saving.
    std::unique_ptr<PrimContainer> prompt = game.MakeCheckpointPrompt(true, false);
    if (!layer || !prompt)
        return;
    PrimContainer* shown = prompt.get();
    shown->hAlign = kAlignHCentre;
    shown->vAlign = kAlignVCentre;
    shown->SetMargins(32.0f, 32.0f, 32.0f, 32.0f);
    // Starts with its left edge at 1000, beyond the right side, and slides to the middle in 250 ms
    // as in SlideInOverHud.
    shown->SetPosition(1000.0f + shown->GetSizeVirtual().x / 2.0f, 500.0f);
    auto slide = std::make_unique<AnimatePosition>(shown);
    slide->Start(500.0f, HudGameViewCentreY(), 250);
    shown->AddChild(slide.release());
    layer->AddChild(prompt.release());
    shown->SetVisible(1);
}

