/*
 * Turns presses on the HUD's time and score controls into requests and shows the state that the
 * game reports back. The play/pause button and the two check boxes set their look in Update from
 * CurrentHudGame(), so a press alone does not settle what they show. Pause and speed leave as host
 * variables, while a freeze goes to the current GameMode. The scores window is looked up by name
 * on each call instead of being kept in a pointer. The countdown stands apart and steps itself by
 * the update counter.
 */
#include "hud/TimeControls.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "gui/Animators.h"
#include "gui/FlimbsWindow5.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "gui/WindowList.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "session/SessionServices.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTimeControlsFolder = "Graphics\\HUD\\InGame";
constexpr int kHostSpeed = 16;
constexpr int kTimeControlsHostPause = 18;
constexpr int kRunning = 1;
constexpr int kPaused = 2;
constexpr int kFrozen = 4;
constexpr int kFaintUpdates = 20;
constexpr const char* kScoresName = "SCORES_WINDOW";

// Divides the image into equal frames side by side: a strip 96 pixels wide with 3 frames gets
// frames of 32. The caller holds the cache reference and has to release it.
AnimSurface* LoadStrip(const char* file, int frames)
{
    AnimSurface* image = ImageCache::GetImageFromParts(kTimeControlsFolder, file);
    if (image && image->imageWidth > 0)
        image->SetFrameSize(image->imageWidth / frames, image->imageHeight);
    return image;
}

} // namespace

// ---- Play / pause

PlayPauseButton::PlayPauseButton() : GraphicButton(kTimeControlsFolder, "pause.png", 3)
{
    // The base constructor has put pause.png into image. The pointer is kept here as well because
    // Update swaps image between the two strips.
    pause_ = image;
    play_ = LoadStrip("play.png", 3);
    SetMargins(8.0f, 0.0f, 8.0f, 0.0f);
}

PlayPauseButton::~PlayPauseButton()
{
    // Releases the strip that is not on show; the one in image is left to GraphicButton.
    ImageCache::ReleaseImage(image == play_ ? pause_ : play_);
}

Primitive* PlayPauseButton::OnLeftButton(int x, int y, int phase)
{
    // Only the request goes out here, with 1 to pause and 0 to resume. The picture changes in
    // Update, once RunState does.
    if (phase == kPhaseDown && PointInRect(x, y))
        SendSetHostVariable(kTimeControlsHostPause, CurrentHudGame().RunState() == kPaused ? 0 : 1);
    return GraphicButton::OnLeftButton(x, y, phase);
}

void PlayPauseButton::Update()
{
    GraphicButton::Update();
    const int32_t updates = int32_t(CurrentUpdateCounter());
    if (CurrentHudGame().RunState() != kPaused) {
        image = pause_;
        // If the last paused update was 200, the button is faint up to update 219 and solid from
        // 220. The initial lastPaused_ of -100 keeps a new game, starting at update 0, from
        // opening with the faint look.
        alpha = updates - lastPaused_ < kFaintUpdates ? 111 : 255;
    } else {
        image = play_;
        alpha = 255;
        lastPaused_ = updates;
    }
}

void PlayPauseButton::Draw()
{
    GraphicButton::Draw();
    const int32_t d = int32_t(CurrentUpdateCounter()) - lastPaused_;
    // A negative d means the counter has dropped below lastPaused_, and no number is drawn for it.
    if (CurrentHudGame().RunState() == kPaused || d >= kFaintUpdates || d < 0)
        return;
    const float s = GetUiScale();
    // Integer division makes the steps: d = 0 gives 20 / 5 + 1 = 5, d = 1 to 5 gives 4, and d = 16
    // to 19 gives 1.
    DrawWidgetText(0, (rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f, s, 0xFFFFFFFF,
                   StringPrintf("%d", (kFaintUpdates - d) / 5 + 1), kTextCentre | kTextVCentre);
}

// ---- Speed

void SetGameSpeed(int value)
{
    SendSetHostVariable(kHostSpeed, value);
}

int NextToggleSpeed(int current)
{
    switch (current) {
    case 90: return 100;
    case 100: return 110;
    case 110: return 120;
    case 120: return 130;
    default: return 90;
    }
}

void ToggleGameSpeed(Primitive*)
{
    const HudGame& game = CurrentHudGame();
    // The next value follows from the speed the game reports, so a second press before the change
    // has come through asks for the same speed again.
    if (game.IsMultiplayer())
        SetGameSpeed(NextToggleSpeed(game.GameSpeed()));
}

// ---- Quantum Time and Freeze Time

QuantumTimeCheckBox::QuantumTimeCheckBox() : GraphicCheckBox("Graphics\\HUD\\InGame\\quantum_time_button.png", 3) {}

void QuantumTimeCheckBox::Toggle()
{
    HudGame& game = CurrentHudGame();
    switch (game.QuantumTimeState()) {
    case 0:
        // Without a selection the state stays 0 and the player gets a notice instead.
        if (World().selected) {
            game.SetQuantumTimeState(1);
            checked = 1;
        } else {
            game.PostNotice(TranslateText("You must first select a flimb."));
        }
        break;
    case 1:
        game.SetQuantumTimeState(2);
        checked = 1;
        break;
    // Covers state 2 and any unexpected value, so a toggle from there leads back to off.
    default:
        game.EndQuantumTime();
        checked = 0;
        break;
    }
}

void QuantumTimeCheckBox::Update()
{
    GraphicCheckBox::Update();
    checked = CurrentHudGame().QuantumTimeState() != 0 ? 1 : 0;
}

void QuantumTimeCheckBox::Draw()
{
    // Three frames of looks: the third is also the checked one.
    const int look = lookState_;
    if (checked)
        lookState_ = 2;
    GraphicCheckBox::Draw();
    // The forced look lasts for this one draw; the state the base class keeps is put back.
    lookState_ = look;
}

FreezeTimeCheckBox::FreezeTimeCheckBox() : GraphicCheckBox("Graphics\\HUD\\InGame\\freeze_time_button.png", 3)
{
    toolTip = TranslateText("Freeze Time");
}

void FreezeTimeCheckBox::Toggle()
{
    // The flip happens even when the return below is taken. The next Update then sets the box from
    // the real state again.
    checked = checked ? 0 : 1;
    const HudGame& game = CurrentHudGame();
    if (game.PlaybackShown() || game.RunState() == kPaused)
        return;
    if (GameMode* mode = CurrentGameMode())
        mode->ToggleFreeze();
}

void FreezeTimeCheckBox::Update()
{
    GraphicCheckBox::Update();
    const HudGame& game = CurrentHudGame();
    // A frozen server does not check the box while the client itself is paused.
    checked = game.ServerState() == kFrozen && game.RunState() == kRunning ? 1 : 0;
    const GameMode* mode = CurrentGameMode();
    const int penalty = mode ? mode->FreezePenaltySeconds() : 0;
    // Everything from the first line break on is cut and rebuilt, so penalty lines do not pile up
    // over repeated updates. On the first call there is no break, find returns npos and substr
    // keeps the whole text.
    toolTip = toolTip.substr(0, toolTip.find('\n')) + "\n" + TranslateText("Total Penalty: ") +
              StringPrintf("%d", penalty) + TranslateText(" seconds");
}

void FreezeTimeCheckBox::Draw()
{
    const int look = lookState_;
    if (checked)
        lookState_ = 2;
    GraphicCheckBox::Draw();
    lookState_ = look;
}

// ---- Scores

ScoreButton::ScoreButton() : GraphicButton(kTimeControlsFolder, "score.png", 3)
{
    SetName("ScoreButton");
}

Primitive* ScoreButton::OnLeftButton(int x, int y, int phase)
{
    // The press has to land inside the button, but the release hides the window wherever the
    // pointer is by then.
    Primitive* taken = GraphicButton::OnLeftButton(x, y, phase);
    if (phase == kPhaseDown && PointInRect(x, y))
        ShowScoresWindow(true);
    else if (phase == kPhaseUp)
        ShowScoresWindow(false);
    return taken;
}

void ShowScoresWindow(bool show)
{
    HudWindow* hud = FindHud();
    PrimContainer* top = hud ? hud->TopContainer() : nullptr;
    if (!top)
        return;
    auto* window = dynamic_cast<PrimContainer*>(top->FindChild(kScoresName));
    auto* slide = window ? dynamic_cast<AnimatePosition*>(window->FindChild("ANIMATE_POS")) : nullptr;
    // Hiding only starts the slide; the Close end action removes the window when it arrives. The
    // target is minus half the height because the window is aligned by its centre: one 200 high
    // goes to y = -100, just above the top edge.
    if (!show) {
        if (window && slide) {
            slide->endAction = AnimEndAction::Close;
            slide->Start(500.0f, -window->GetSizeVirtual().y / 2.0f, 250);
        }
        return;
    }
    if (!window) {
        GameMode* mode = CurrentGameMode();
        std::unique_ptr<FlimbsWindow5> panel = mode ? mode->CreateScorePanel() : nullptr;
        // Without a mode, or with a mode that has no score panel, nothing is shown.
        if (!panel)
            return;
        window = panel.get();
        window->SetName(kScoresName);
        auto animator = std::make_unique<AnimatePosition>(window);
        // The window takes over the animator below; slide stays as a plain pointer to start it
        // with.
        slide = animator.get();
        window->AddChild(animator.release());
        window->hAlign = kAlignHCentre;
        window->vAlign = kAlignVCentre;
        window->SetMargins(32.0f, 32.0f, 32.0f, 32.0f);
        // Starts at the same point above the screen where the hiding slide ends.
        window->SetPosition(500.0f, -window->GetSizeVirtual().y / 2.0f);
        top->AddChild(window, false); // over the HUD (its front child is its top)
        // The container owns the window from here. Until now panel held it, so an earlier exit
        // would have freed it.
        panel.release();
    }
    if (slide) {
        // A window caught while sliding out still carries Close and would vanish on arrival, so
        // the end action is reset.
        slide->endAction = AnimEndAction::None;
        slide->Start(500.0f, HudGameViewCentreY(), 250);
    }
}

// ---- Countdown

CountDownDisplay::CountDownDisplay()
{
    SetName("CountDownDisplay");
    SetPicture("Graphics\\HUD\\InGame\\count_down_3.png");
    const float s = GetUiScale();
    SetSize(ToVirtualX(209.0f * s), ToVirtualY(279.0f * s));
    shrink_ = LinearFloatTransform(1000.0f, 0.0f);
    shrink_.Set(0.0f, 1000.0f);
    shrink_.Start();
}

CountDownDisplay::~CountDownDisplay()
{
    ImageCache::ReleaseImage(image_);
}

void CountDownDisplay::SetPicture(const std::string& path)
{
    // The old picture goes back to the cache before the next is fetched, so the display holds one
    // reference at a time.
    ImageCache::ReleaseImage(image_);
    picture_ = path;
    image_ = ImageCache::GetImage(path);
}

void CountDownDisplay::Update()
{
    if (!shrink_.AtEnd()) {
        int speed = CurrentHudGame().GameSpeed();
        if (speed <= 0)
            speed = 75; // a speed of 0 would divide by zero
        // An elapsed time of 16 advances the shrink by 16 at speed 75 and by 8 at speed 150: a
        // larger speed value means a slower countdown.
        shrink_.Advance(float(GuiFrameElapsed()) * 75.0f / float(speed));
        return;
    }
    // Reached only when the shrink has ended, so the "go" picture plays out before the display
    // closes.
    if (finished_) {
        Deactivate();
        return;
    }
    // At most one step is taken per shrink, so if the counter has run ahead the pictures still
    // follow one another without a skip.
    if (CurrentUpdateCounter() >= uint32_t(kUpdatesPerStep * (step_ + 1))) {
        ++step_;
        if (step_ >= 3) {
            SetPicture("Graphics\\HUD\\InGame\\count_down_go.png");
            finished_ = true;
        } else {
            // Step 1 shows picture 2 and step 2 shows picture 1; the constructor has already shown
            // 3.
            SetPicture(StringPrintf("Graphics\\HUD\\InGame\\count_down_%d.png", 3 - step_));
        }
        shrink_.Set(0.0f, 1000.0f);
        shrink_.Start();
    }
}

void CountDownDisplay::Draw()
{
    if (!visible || !image_ || !image_->bitmap || !image_->bitmap->texture)
        return;
    const float f = Shrink() * GetUiScale();
    // The picture is opaque while f is 0.5 or more and fades below that: f = 0.25 gives 127.5,
    // rounded to 128. The min keeps the result within a byte. As f includes the UI scale, that
    // scale shifts where the fade begins.
    const uint8_t a = uint8_t(std::lround(std::min(1.0f, 2.0f * f) * 255.0f));
    const gfx::RECT whole{0, 0, image_->imageWidth, image_->imageHeight};
    Draw2D::DrawTexturedQuad(image_->bitmap->texture, &whole, (rect.left + rect.right) / 2.0f,
                             (rect.top + rect.bottom) / 2.0f, f, f, float(image_->imageWidth) / 2.0f,
                             float(image_->imageHeight) / 2.0f, 0.0f, WithAlpha(0xFFFFFFFF, a));
}
