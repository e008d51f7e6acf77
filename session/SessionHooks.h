#pragma once
// What the session asks of the floors above it. The in-game HUD fills SessionHudHooks and
// the front end SessionScreenHooks at start-up (InstallHudHooks, InstallScreenHooks); an
// empty hook does nothing, so the session also runs alone: in the headless tools' quiet
// parts and in its own tests.
#include <functional>
#include <vector>

class Primitive;
struct Flimb;
struct GroupStats;

struct SessionHudHooks {
    // A level was loaded for play in a live session: the in-game HUD opens over it.
    std::function<void()> openLevelHud;
    // The session ends: the in-game HUD closes when it is open.
    std::function<void()> closeLevelHud;
    // The playback viewer's controls for a playback session, which owns them.
    std::function<Primitive*()> makePlaybackControls;
    // A single-player level is loaded and about to be played: the HUD shows the level's
    // intro, whose Start begins the match. False when nothing was shown (no HUD).
    std::function<bool()> showLevelIntro;
    // The server reloads the current level for everyone (the HUD's restart).
    std::function<void()> restartLevel;
    // The local player changed group: the HUD's belt and view follow it.
    std::function<void(int group)> showLocalGroup;
    // The game view takes the keyboard focus.
    std::function<void()> focusGameView;
};
void SetSessionHudHooks(SessionHudHooks hooks);

struct SessionScreenHooks {
    // The front end's menus, after a session ended or failed.
    std::function<void()> showFrontEnd;
    // A joined session's level has loaded: the front end's menus behind it close.
    std::function<void()> closeFrontEnd;
    // A multiplayer level waits for its match: the pre-game lobby opens (or is rebuilt).
    std::function<void()> showPreGameMenu;
    // A match started: a lobby still open closes, with whatever lies over it.
    std::function<void()> matchStarted;
    // A multiplayer match ended: its end-of-match screen with the mode's result rows.
    std::function<void(const std::vector<GroupStats>& results)> showEndOfMatch;
};
void SetSessionScreenHooks(SessionScreenHooks hooks);

// The session's calls through the hooks; each does nothing (makePlaybackControls: null)
// while its hook is empty.
void OpenLevelHud();
void CloseLevelHud();
Primitive* MakePlaybackControls();
// False (the level's intro is not shown) while the hook is empty.
bool OfferLevelIntro();
void RestartLevelForAll();
void ShowLocalGroup(int group);
void FocusGameView();
void ShowFrontEndMenus();
void CloseFrontEndMenus();
// False (nothing shown) while the hook is empty.
bool ShowPreGameLobby();
void CloseLobbyForMatch();
bool ShowMultiplayerEndOfMatch(const std::vector<GroupStats>& results);
