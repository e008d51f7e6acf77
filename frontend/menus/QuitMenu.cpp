/*
 * Asks whether to quit and carries out the answer. Quitting the game writes the global
 * configuration, replaces the open windows with a fresh backdrop showing the credits, and asks the
 * program to end when the credits window closes. Quitting to the main menu, offered when the menu
 * is opened in the game, closes the windows and goes either to the editor or to the front end.
 */
#include "frontend/menus/QuitMenu.h"

#include "app/LanguageTexts.h"
#include "editor/EditorServices.h"
#include "frontend/FrontEndServices.h"
#include "frontend/menus/Credits.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/GlobalConfigWriter.h"
#include "frontend/menus/ScreenLayout.h"
#include "gui/Animators.h"
#include "gui/FlimbsDoor.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "hud/Console.h"
#include "media/SoundManager.h"

QuitGameMenu::QuitGameMenu(CloseHandler closeCallback, bool inGame)
{
    SetName(kName);
    containerFlags |= kContainerWindow; // the buttons' owning screen
    closeHandler = std::move(closeCallback);
    SetSize(DesignX(446.0f), DesignY(169.0f));

    auto* picture = new ScreenImage("Graphics\\Menu\\quit-flimb.png");
    picture->SetScale(1.0f, 1.0f);
    picture->SetPosition(DesignX(260.0f), DesignY(26.0f));
    AddChild(picture);

    // The leaves slide into the wall: a frame of the door's size keeps them inside its
    // opening, so that the open door shows only their edges beside the buttons.
    auto* doorFrame = new PrimContainer;
    doorFrame->containerFlags |= kContainerTransparent;
    doorFrame->SetPosition(DesignX(26.0f), DesignY(26.0f));
    doorFrame->SetSize(DesignX(200.0f), DesignY(117.0f));
    door_ = new QuitFlimbsDoor;
    door_->SetSize(DesignX(200.0f), DesignY(117.0f));
    door_->SetPosition(0.0f, 0.0f);
    doorFrame->AddChild(door_);
    AddChild(doorFrame);
    door_->SetOpening(90.0f, 250);

    ScreenLayoutEngine e(this);
    e.SetDirection(FlowDirection::Columns);
    e.SetSpacing(DesignX(7.0f), DesignY(7.0f));
    // In the game a third button is added, so the column starts higher, at 14 instead of 31.
    e.SetMargins(DesignX(31.0f), DesignY(inGame ? 14.0f : 31.0f), 0.0f, 0.0f);
    e.SetControlWidth(DesignX(186.0f));
    const auto add = [&](const char* caption, const char* key, ButtonCallback handler) {
        TextButton* button = e.AddButton(TranslateText(caption), key, 0);
        if (!button)
            return static_cast<TextButton*>(nullptr);
        button->SetSize(DesignX(186.0f), kKeepCoordinate);
        button->onClick = std::move(handler);
        auto* fade = new AnimateAlpha(button);
        fade->onFinished = DeleteFinishedAnimation;
        // The fade is a child of the menu, not of the button it animates, and onFinished disposes
        // of it.
        AddChild(fade);
        fade->Start(AnimateAlpha::kFadeIn, 750);
        ++buttonCount_;
        return button;
    };
    add("Quit the game", "quit_game", QuitGameHandler);
    if (inGame)
        add("Quit to Main Menu", "quit_to_main_menu", QuitToMainMenuHandler);
    TextButton* stay = add("No Way!", "no_way", [](Primitive*, Button* button) { button->CloseOwningWindow(); });
    e.Layout();
    if (stay) {
        stay->keyboardActivation = 1;
        // The focus starts on the button that merely closes the menu.
        stay->TakeFocus();
    }
}

Primitive* QuitGameMenu::OnLeftButton(int x, int y, int phase)
{
    // A press outside the menu counts as declining. If the menu is still active after Close, the
    // press goes on to the base class like one inside it.
    if (phase == kPhaseDown && !PointInRect(x, y)) {
        Close();
        if (!active)
            return nullptr;
    }
    return FlimbsWindow2::OnLeftButton(x, y, phase);
}

int QuitGameMenu::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The code is not looked at: whichever key it is, the menu is asked to close and the key is
    // consumed.
    if (value != 0 && value != 2) {
        Close();
        return 1;
    }
    return FlimbsWindow2::OnKey(value, code, shift, device);
}

void ShowQuitMenuInGame()
{
    // A second request while the menu is open does nothing, so menus do not stack.
    if (FindOpenWindow(QuitGameMenu::kName))
        return;
    auto* menu = new QuitGameMenu(nullptr, true);
    menu->visible = 1;
    menu->active = 1;
    OpenWindow(menu, true);
    PlaceScreen(menu);
    LogScreen(menu->name);
}

void QuitGameHandler(Primitive*, Button* button)
{
    if (button)
        if (Primitive* menu = button->FindOwningWindow())
            menu->Deactivate();
    // Written before the credits begin, as closing them ends the game without coming back here.
    WriteGlobalConfigNow();
    ShowCreditsThenQuit();
}

PrimContainer* ShowCreditsThenQuit()
{
    soundManager.PlayMusic("intro", true, false, 1.0f);
    // A fresh backdrop: the one open holds the menus the player came through, which must not
    // show under the credits.
    DeactivateAllWindows();
    PrimContainer* backdrop = FlimbsMenuTemplate::Build();
    OpenWindow(backdrop, true);
    CreditsWindow* credits = ShowCredits();
    // Closing the credits ends the game, whether the player closes them or the timer below does.
    credits->closeHandler = PostQuitOnClose;
    // The game ends by itself a moment after the list has reached its end.
    credits->CloseAfterEnd(kCreditsLingerMs);
    backdrop->AddChild(credits);
    LogScreen("Credits, then quit");
    return credits;
}

bool PostQuitOnClose(PrimContainer*)
{
    RequestQuit();
    return true;
}

void QuitToMainMenuHandler(Primitive*, Button*)
{
    QuitToMainMenu();
}

void QuitToMainMenu()
{
    DeactivateAllWindows();
    // The editor is asked first: when it takes the player back from a test play, the main menu
    // must not open as well.
    if (ReturnToEditorFromTestPlay())
        return;
    ReturnToMainMenu();
}
