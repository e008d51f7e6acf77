/*
 * Carries the session's events to the HUD and the front end through two sets of callbacks, so that
 * the session needs neither to run. Each setter replaces its whole set, and calls look the
 * callback up anew, so a later install takes effect at once. Callers that need a fallback get a
 * false or null result when the callback is empty.
 */
#include "session/SessionHooks.h"

namespace {

// Built on first use, so it is ready even during another file's static initialisation.
SessionHudHooks& Hud()
{
    static SessionHudHooks hooks;
    return hooks;
}

SessionScreenHooks& Screens()
{
    static SessionScreenHooks hooks;
    return hooks;
}

} // namespace

void SetSessionHudHooks(SessionHudHooks hooks)
{
    // Fields left empty in the new set clear the earlier callbacks.
    Hud() = std::move(hooks);
}

void SetSessionScreenHooks(SessionScreenHooks hooks)
{
    Screens() = std::move(hooks);
}

void OpenLevelHud()
{
    if (Hud().openLevelHud)
        Hud().openLevelHud();
}

void CloseLevelHud()
{
    if (Hud().closeLevelHud)
        Hud().closeLevelHud();
}

Primitive* MakePlaybackControls()
{
    return Hud().makePlaybackControls ? Hud().makePlaybackControls() : nullptr;
}

bool OfferLevelIntro()
{
    // Unlike the lobby and end-of-match calls, this passes on the callback's own answer.
    return Hud().showLevelIntro && Hud().showLevelIntro();
}

void RestartLevelForAll()
{
    if (Hud().restartLevel)
        Hud().restartLevel();
}

void ShowLocalGroup(int group)
{
    if (Hud().showLocalGroup)
        Hud().showLocalGroup(group);
}

void FocusGameView()
{
    if (Hud().focusGameView)
        Hud().focusGameView();
}

void ShowFrontEndMenus()
{
    if (Screens().showFrontEnd)
        Screens().showFrontEnd();
}

void CloseFrontEndMenus()
{
    if (Screens().closeFrontEnd)
        Screens().closeFrontEnd();
}

bool ShowPreGameLobby()
{
    if (!Screens().showPreGameMenu)
        return false;
    Screens().showPreGameMenu();
    // True means the callback ran, not that it confirmed anything.
    return true;
}

void CloseLobbyForMatch()
{
    if (Screens().matchStarted)
        Screens().matchStarted();
}

bool ShowMultiplayerEndOfMatch(const std::vector<GroupStats>& results)
{
    if (!Screens().showEndOfMatch)
        return false;
    Screens().showEndOfMatch(results);
    return true;
}
