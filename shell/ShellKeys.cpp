/*
 * Binds the fixed keys to action names, then installs one callback per shell action, which does
 * the work through the display manager, the console and the quit menu.
 */
#include "shell/ShellKeys.h"

#include "app/Log.h"
#include "frontend/FrontEndServices.h"
#include "hud/HudServices.h"
#include "media/DXManager.h"
#include "media/KeyTables.h"
#include "media/MovieRecording.h"

void BindShellKeys()
{
    const char* const fixedBindings[][2] = {
        {"SYSRQ", "screenshot"},    {"F12", "screenshot"},       {"Q", "quit"},
        {"BACKSLASH", "ChangeDisplayMode"}, {"ESCAPE", "closeconsole"}, {"GRAVE", "toggleconsole"},
        {"F8", "ToggleMovieMode"},
    };
    // A non-zero result means the key was not bound; the loop goes on, so one failure does not
    // cost the remaining keys.
    for (const auto& binding : fixedBindings)
        if (BindKeyToAction(binding[0], binding[1]) != 0)
            WriteLog("Cannot bind %s to %s\n", binding[0], binding[1]);
    ShellActionHooks shellActions;
    shellActions.screenshot = [] { DXManager::TakeScreenshot(true); };
    shellActions.changeDisplayMode = [] { DXManager::ToggleWindowed(true); };
    shellActions.toggleMovieMode = [] {
        // Read once, so that the recorder and the note after it get the same new state.
        const bool on = !DXManager::IsMovieRecording();
        DXManager::SetMovieRecording(on);
        MovieRecording::NoteSwitched(on);
    };
    shellActions.toggleConsole = [] { ToggleConsole(); };
    shellActions.closeConsole = [] { CloseConsole(); };
    shellActions.quit = [] { ShowQuitMenuInGame(); };
    SetShellActionHooks(std::move(shellActions));
}
