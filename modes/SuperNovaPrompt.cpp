/*
 * Asks the local player to confirm before their group goes supernova. OpenSuperNovaPrompt turns
 * away spectators and a second prompt, then names, centres and opens the window, whose constructor
 * has already laid out the question and both buttons. The buttons ignore clicks until their fades
 * finish. Cancel, a key press and a press outside the window all just close it; Yes closes it and
 * then sends the group update.
 */
#include "modes/SuperNovaPrompt.h"

#include "app/LanguageTexts.h"
#include "gui/Animators.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "modes/MatchEffects.h"
#include "modes/MatchWorld.h"

namespace {

constexpr int kNovaLabelFont = 4;
constexpr int kNovaButtonFont = 5;
constexpr uint32_t kYesTint = 0xFFAF6060;

// The generic close action of a button: its window closes.
void CloseNovaHoldingWindow(Primitive*, Button* button)
{
    if (button)
        button->CloseOwningWindow();
}

// A large button, disabled, wrapped in a fade-in whose end enables it.
std::unique_ptr<AnimateAlpha> FadingIn(SuperNovaButton* button, uint32_t fadeMs)
{
    button->enabled = 0;
    auto fade = std::make_unique<AnimateAlpha>(button);
    fade->AddChild(button);
    // The callback captures nothing and works on the target it is handed, so it keeps no pointer
    // to the button beyond the animator's own.
    fade->onFinished = [](Primitive* target, Primitive*) {
        if (target)
            target->enabled = 1;
    };
    fade->Start(AnimateAlpha::kFadeIn, fadeMs);
    return fade;
}

} // namespace

SuperNovaWindow::SuperNovaWindow() : DecoratedPrimContainer(kFolder, true)
{
    containerFlags |= kContainerWindow;
}

SuperNovaWindow::~SuperNovaWindow() = default;

void SuperNovaWindow::SetSize(float width, float)
{
    // The height argument is dropped, so callers may pass what they measured and still get 183
    // design pixels.
    DecoratedPrimContainer::SetSize(width, DesignToVirtualY(kDesignHeight));
}

SuperNovaPrompt::SuperNovaPrompt()
{
    auto* label = new SimpleLabel(kNovaLabelFont, 0xFFFFFFFF, 0, TranslateText("Are you sure you want to supernova?"));
    label->SetMargins(kKeepCoordinate, kKeepCoordinate, DesignToVirtualX(32.0f), kKeepCoordinate);
    label->FitToText();
    label->SetPosition(DesignToVirtualX(36.0f), DesignToVirtualY(13.0f));
    AddChild(label);
    // The window takes its measured width before the layout engine is created on it; the height
    // becomes the fixed one.
    float width = 0.0f, height = 0.0f;
    GetSize(&width, &height);
    SetSize(width, height);

    FlimbsLayoutEngine engine(this);
    engine.SetSpacing(DesignToVirtualX(5.0f), DesignToVirtualY(5.0f));
    // The buttons start at the question's left edge and 5 design pixels below its bottom, so a
    // translation with a taller label pushes them down.
    engine.SetOrigin(DesignToVirtualX(36.0f), label->GetRelativeRectVirtual().bottom + DesignToVirtualY(5.0f));

    yes_ = new SuperNovaButton();
    yes_->SetName("yes");
    yes_->fontId = kNovaButtonFont;
    yes_->SetMargins(kKeepCoordinate, DesignToVirtualY(75.0f), kKeepCoordinate, kKeepCoordinate);
    yes_->caption = TranslateText("Yes");
    yes_->onClick = OnYes;
    yes_->SetIcon("Graphics\\Menu\\SupernovaWindow\\yes_flimbs.png", 0.0f, 1.0f);
    yes_->tint = kYesTint;
    engine.AddControl(FadingIn(yes_, kFadeMs), std::string());

    cancel_ = new SuperNovaButton();
    cancel_->SetName("cancel");
    cancel_->fontId = kNovaButtonFont;
    cancel_->SetMargins(kKeepCoordinate, DesignToVirtualY(75.0f), kKeepCoordinate, kKeepCoordinate);
    cancel_->caption = TranslateText("Cancel");
    cancel_->onClick = CloseNovaHoldingWindow;
    cancel_->SetIcon("Graphics\\Menu\\SupernovaWindow\\cancel_flimbs.png", -DesignToVirtualY(10.0f), 1.0f);
    engine.AddControl(FadingIn(cancel_, kFadeMs), std::string());

    engine.Finish();
    GetSize(&width, &height);
    // Only the extra width takes effect here, because SetSize replaces the height.
    SetSize(width + DesignToVirtualX(5.0f), height + DesignToVirtualY(5.0f));
}

SuperNovaPrompt::~SuperNovaPrompt() = default;

int SuperNovaPrompt::OnKey(int value, int, bool, IInputDevice&)
{
    if (value == 0 || value == 2)
        return 0;
    Close();
    return 1;
}

Primitive* SuperNovaPrompt::OnLeftButton(int x, int y, int phase)
{
    // Only the press itself counts as a click outside; later phases of the same click go on to the
    // base class wherever the pointer is.
    if (phase == kPhaseDown && !PointInRect(x, y)) {
        Close();
        return nullptr;
    }
    return SuperNovaWindow::OnLeftButton(x, y, phase);
}

void SuperNovaPrompt::OnYes(Primitive*, Button* button)
{
    // Closing first is fine because the rest of this static function reads match state and nothing
    // of the prompt or button.
    if (button)
        button->CloseOwningWindow();
    // Tested again because the check at opening does not cover a player who became a spectator
    // while the prompt was up.
    if (!CurrentMatchWorld().LocalIsSpectator())
        CurrentMatchEffects().SendUpdateGroup(-1);
}

SuperNovaPrompt* OpenSuperNovaPrompt()
{
    if (FindOpenWindow(SuperNovaPrompt::kWindowName) || CurrentMatchWorld().LocalIsSpectator())
        return nullptr;
    auto* prompt = new SuperNovaPrompt();
    prompt->SetName(SuperNovaPrompt::kWindowName);
    const FloatPoint size = prompt->GetSizeVirtual();
    // Centres on the 1000 by 1000 virtual screen: a prompt 400 wide gets x = (1000 - 400) / 2 =
    // 300.
    prompt->SetPosition((1000.0f - size.x) / 2.0f, (1000.0f - size.y) / 2.0f);
    OpenWindow(prompt, true);
    return prompt;
}
