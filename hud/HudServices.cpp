/*
 * Connects the shell and the session to the HUD: console calls are passed on, and InstallHudHooks
 * fills a table of functions through which the session opens, closes and addresses the HUD.
 */
#include "hud/HudServices.h"

#include "game/GameController.h"
#include "gui/PrimContainer.h"
#include "hud/Console.h"
#include "hud/HudActions.h"
#include "hud/FlimbsHUD.h"
#include "media/DXManager.h"
#include "hud/HudKeyActions.h"
#include "hud/HudWindow.h"
#include "hud/LevelIntro.h"
#include "hud/TimeControls.h"
#include "hud/playback/PlaybackHUD.h"
#include "session/SessionHooks.h"
#include "gui/WindowList.h"
#include "world/Flimb.h"

void StartConsole()
{
    Console::Enable();
    RegisterHudKeyActions();
}

void ToggleConsole()
{
    ToggleConsoleView();
}

void CloseConsole()
{
    Console::Close();
}

void UpdateGlobalPopup() {}

void ShutdownHud()
{
    Console::Shutdown();
}

void InstallHudHooks()
{
    SessionHudHooks hooks;
    hooks.openLevelHud = OpenHudForLevel;
    hooks.closeLevelHud = CloseHudForLevel;
    hooks.makePlaybackControls = []() -> Primitive* { return new PlaybackHUD; };
    hooks.showLevelIntro = ShowLevelIntro;
    hooks.restartLevel = RestartLevel;
    hooks.showLocalGroup = [](int group) {
        // The HUD is looked up when the hook runs, not when it is installed, because the HUD can
        // open and close many times in between.
        if (FlimbsHUD* hud = FindFlimbsHUD())
            hud->SetLocalGroup(group);
    };
    hooks.focusGameView = [] {
        if (HudGameView* view = FindHudGameView())
            if (Primitive* panel = view->Panel())
                SetKeyboardFocus(panel);
    };
    // The table is handed over by move, so every hook has to be filled in above this line.
    SetSessionHudHooks(std::move(hooks));
    InstallHudGameHooks();
}

void OpenHudForLevel()
{
    if (!DXManager::GetDevice())
        return;
    OpenFlimbsHUD();
}

void CloseHudForLevel()
{
    if (FlimbsHUD* hud = FindFlimbsHUD())
        hud->Close();
}

