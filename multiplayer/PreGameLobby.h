#pragma once
// The pre-game lobby "pregame_menu" over the HUD: the Groups tab (and, for the match admin,
// the admin tabs), the start checks and the button row; the player admin panel; the
// rounded chat frame. Nothing here changes the match: every choice is a request through
// the game client, and the lobby is rebuilt when the command stream brings the change back.
#include "gui/PrimContainer.h"

#include <memory>
#include <string>

class CheckBox;
class FlimbGroupPicker;
class FlimbGroupSelector;
class ListBox;
class SkinFrame;
struct PlayerRecord;

// The chat windows' input order shared by the lobby and the end-of-match screen: a press
// goes to the chat box (while it takes input), the chat popup, the chat check box, the
// children and the chat box again; keys to the chat box (while it takes input), then the
// children, and an unclaimed press bound to "ChatMode" opens the HUD's chat box.
class ChatAwareWindow : public PrimContainer {
public:
    Primitive* OnLeftButton(int x, int y, int phase) override;
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;

protected:
    // The end-of-match screen offers a press the chat popup took to the check box too.
    bool popupEndsWalk_ = true;
};

class MultiPreGameMenu : public ChatAwareWindow {
public:
    static constexpr const char* kName = "pregame_menu";
    static constexpr const char* kTabsName = "pregame_tabc";

    MultiPreGameMenu();
};

// The Groups tab.
class GroupMultiMenu : public PrimContainer {
public:
    GroupMultiMenu();
    // "flimbstats_status" follows `statsmatch`.
    void Update() override;

    FlimbGroupSelector* Selector() const { return selector_; }

private:
    FlimbGroupSelector* selector_ = nullptr;
};

// The window "Player Admin".
class AdminPlayersPanel : public PrimContainer {
public:
    static constexpr const char* kName = "AdminPlayersPanel";

    AdminPlayersPanel();

    ListBox* Players() const { return players_; }
    CheckBox* AllowAdmin() const { return allowAdmin_; }
    Primitive* MakeAdmin() const { return makeAdmin_; }
    Primitive* Kick() const { return kick_; }
    FlimbGroupPicker* GroupPicker() const { return picker_; }
    // The player of the selected row, null when none is selected or it left.
    PlayerRecord* SelectedPlayer() const;
    // Selects the row of the player (false when it has none) and refreshes.
    bool SelectPlayer(int playerId);

    void OnAllowAdmin();
    void OnMakeAdmin();
    void OnKick();
    void OnGroupPicked(int group);

private:
    CheckBox* allowAdmin_ = nullptr;
    Primitive* makeAdmin_ = nullptr;
    Primitive* kick_ = nullptr;
    FlimbGroupPicker* picker_ = nullptr;
    ListBox* players_ = nullptr;
};

// A frame of six pictures of "Graphics\HUD\InGame\Chat\" round its children.
class RoundedRect : public PrimContainer {
public:
    static constexpr const char* kFolder = "Graphics\\HUD\\InGame\\Chat\\";
    RoundedRect();
    ~RoundedRect() override;
    void Draw() override;

private:
    std::unique_ptr<SkinFrame> frame_;
};

// A new lobby over the HUD (null without the HUD).
MultiPreGameMenu* ShowPreGameMenu();
// The executor's lobby: an open lobby is rebuilt; none opens while the end-of-match screen
// is up (its Play Again reloads the level, whose load opens the lobby).
void OpenOrRebuildLobby();
// The admin changed: the open lobby and end-of-match screen are built again.
void RefreshAdminScreensNow();
// Fills the session's, the HUD's and the game's hooks with the lobby and the end of a match.
struct HudScreenHooks;
struct SessionScreenHooks;
void InstallMultiplayerScreenHooks(SessionScreenHooks& session, HudScreenHooks& hud);
// The player admin panel over the HUD (null without the HUD).
AdminPlayersPanel* OpenAdminPlayersPanel();
// Shows, in this order, the selected player's consent, the buttons that apply and its group.
void RefreshSelectedPlayer(AdminPlayersPanel* panel);

// The Groups tab's handlers: the group for the local player (the spectator box in the
// same window is unticked); the spectator box's change.
void JoinGroup(Primitive* control, int group);
void ToggleSpectator(bool spectator);

// START MATCH: the loading, FlimbStats and team checks; saves "Last Played"; closes the
// HUD's pop-ups and asks the server to start. False when a check refused.
bool CheckMatchCanStart(PrimContainer* lobby);

// What the lobby reads of the match, for the screens that share it.
bool LocalIsAdmin();
bool HostsServer();
// The local player's client has a connection (requests are dropped silently without).
bool ClientConnected();
