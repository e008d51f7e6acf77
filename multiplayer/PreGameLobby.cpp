/*
 * Builds the lobby shown before a networked match, with its group tab, its start checks and the
 * panel for managing players. Installed hooks let the session and the HUD open or rebuild these
 * screens. The controls read player and group state from the shared controller and mostly send
 * requests through the current client rather than change that state themselves. Much of what the
 * screens show is fixed when they are constructed, so changes are brought in by closing and
 * building them again. Starting a match runs the readiness, statistics and team checks in turn
 * before the request goes out.
 */
#include "multiplayer/PreGameLobby.h"

#include "app/ConsoleParam.h"
#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/FlimbGroupSelector.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelConfig.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/FlimbsListBox.h"
#include "gui/MessageBox.h"
#include "gui/SkinFrame.h"
#include "gui/StretchGraphicButton.h"
#include "gui/ToolTip.h"
#include "gui/WindowList.h"
#include "hud/HudActions.h"
#include "hud/HudGame.h"
#include "hud/HudHooks.h"
#include "modes/GameStat.h"
#include "session/SessionHooks.h"
#include "media/KeyTables.h"
#include "media/SoundManager.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "net/WebStats.h"
#include "editor/FlimbGroupPicker.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/LobbyAdminTabs.h"
#include "multiplayer/MultiplayerSessions.h"
#include "multiplayer/ServerMenu.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/SessionConsole.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kPressEvent = 1;
// Sent in place of a group number to ask for spectator status, so it must fit in the uint8_t
// handed to SendTeamChange and stay clear of the real group numbers.
constexpr int kSpectatorRequest = 254;
constexpr float kLobbyWidth = 720.0f;
constexpr float kLobbyHeight = 600.0f;
constexpr float kButtonRowHeight = 44.0f;

// Gives back the chat box only while it is visible, enabled and holds the keyboard focus, so the
// result serves both as the test and as the pointer to use. Null in gives null out.
Primitive* TakingInput(Primitive* chatBox)
{
    return chatBox && chatBox->visible && chatBox->enabled && GetKeyboardFocus() == chatBox ? chatBox : nullptr;
}

// The same test without the focus condition, for windows that may take a click while something
// else has the focus.
Primitive* Usable(Primitive* primitive)
{
    return primitive && primitive->visible && primitive->enabled ? primitive : nullptr;
}

// Reports a refusal through the controller's message list and a sound instead of a message box, so
// no window opens that would have to be dismissed.
void Refuse(const std::string& text)
{
    Controller().messages.Add(text, -1);
    soundManager.PlayEffect(12, 1.0f);
}

std::string SignUpAddress()
{
    return std::string("http://") + FlimbsMenuTemplate::kSiteAddress;
}

void SetStatsMatch(int value)
{
    if (ConsoleParam* param = ConsoleParam::Find("statsmatch"))
        param->SetInt(value);
}

// A message box that offers to make the match a regular one: accepting clears `statsmatch`
// and runs the checks again.
void OfferRegularMatch(const std::string& text, PrimContainer* lobby)
{
    ShowClosableMessageBox(TranslateText("Cannot Start"), text,
                           {MessageBoxButton{TranslateText("Yes"),
                                             [lobby](Primitive*, Button*) {
                                                 // The order matters: the checks run again only after
                                                 // the setting has been cleared, so the repeat judges
                                                 // a regular match.
                                                 SetStatsMatch(0);
                                                 // The lobby may have been rebuilt meanwhile.
                                                 auto* open = dynamic_cast<PrimContainer*>(
                                                     FindOpenWindow(MultiPreGameMenu::kName));
                                                 CheckMatchCanStart(open ? open : lobby);
                                             }},
                            MessageBoxButton{TranslateText("No"), nullptr}});
}

// Stops at the first problem and raises the offer for that one alone, so a single start attempt
// never stacks two boxes. The offer answers later through its own button; this call returns false
// meanwhile.
bool StatsSetUpValid(PrimContainer* lobby)
{
    if (Controller().CountPlayers(-1, false) != 2) {
        OfferRegularMatch("Invalid FlimbStats match setup.\n\nA FlimbStats match is between 2 players with valid "
                          "username/password for FlimbStats.\nIf you do not have a FlimbStats account goto " +
                              SignUpAddress() +
                              " to sign up for one.\n\nWould you like to make this a regular match instead?",
                          lobby);
        return false;
    }
    for (const auto& player : Controller().players) {
        // Empty slots and spectators are passed over. A playing user whose `reported` is still
        // unset is refused, whatever the reason it is unset.
        if (!player || player->spectator || player->reported)
            continue;
        OfferRegularMatch("Invalid FlimbStats match setup.\n\nUser [" + player->name +
                              "] has an invalid username/password for FlimbStats. If they do not have a\nFlimbStats "
                              "account they can goto " +
                              SignUpAddress() +
                              " to sign up for one.\n\nWould you like to make this a regular match instead?",
                          lobby);
        return false;
    }
    return true;
}

// The team columns "team0" .. "team7": a column reports its number of groups as its value;
// a missing column is a team without groups.
bool TeamsValid(PrimContainer* lobby)
{
    // Starts true because team 0 has no team before it that could be empty.
    bool previousFull = true;
    for (int team = 0; team < 8; ++team) {
        char name[16];
        std::snprintf(name, sizeof name, "team%d", team);
        Primitive* column = lobby ? lobby->FindChild(name) : nullptr;
        const int groups = column ? column->GetIntValue() : 0;
        // Only a column that exists can fail here. A lobby without any team columns reads every
        // count as 0 and passes the whole check.
        if (team == 0 && column && groups <= 0) {
            ShowMessageBox("team trouble", "team assignments are invalid\n\nteam 0 has no groups");
            return false;
        }
        // Group counts of 2, 0, 1 are refused at team 2, because team 1 was recorded as empty.
        // Counts of 2, 1, 0, 0 pass: empty teams are allowed as long as no team with groups
        // follows them.
        if (groups > 0 && !previousFull) {
            ShowMessageBox("team trouble", "team assignments are invalid\n\nyou cannot have empty teams between full teams");
            return false;
        }
        previousFull = groups > 0;
    }
    return true;
}

// Moves x on by 138 for each button, 130 of width and 8 of gap, so buttons left out for a player
// leave no hole. From x = 10 a full row of five starts at 10, 148, 286, 424 and 562 and ends at
// 692, inside the 720 of the lobby.
FlimbsButton2* AddRowButton(PrimContainer* parent, const char* caption, const char* name, float& x, float y,
                            ButtonCallback onClick)
{
    auto* button = new FlimbsButton2(TranslateText(caption));
    button->SetName(name);
    button->SetPosition(x, y);
    button->SetSize(130.0f, kButtonRowHeight - 6.0f);
    button->onClick = std::move(onClick);
    parent->AddChild(button);
    x += 138.0f;
    return button;
}

// Finds the window from the control, so a button handler need not capture it. A null control, or
// an owner that is not a container, is ignored.
void CloseWindowHolding(Primitive* control)
{
    if (Primitive* window = control ? control->FindOwningWindow() : nullptr)
        if (auto* container = dynamic_cast<PrimContainer*>(window))
            container->Close();
}

} // namespace

// ---- What the screens read ----------------------------------------------------------------

bool LocalIsAdmin()
{
    // False while there is no local player record, so a lobby built that early comes without the
    // admin controls.
    const PlayerRecord* local = Controller().localPlayer;
    return local && local->admin;
}

bool HostsServer()
{
    // Hosting is judged by the presence of a server object, independently of the admin flag.
    return CurrentServer() != nullptr;
}

// A client object can exist without a stream, so both are tested. Callers rely on this before they
// use CurrentClient() without a null test of their own.
bool ClientConnected()
{
    const GameClient* client = CurrentClient();
    return client && client->HasStream();
}

// ---- Chat-aware input ---------------------------------------------------------------------

Primitive* ChatAwareWindow::OnLeftButton(int x, int y, int phase)
{
    // The click is offered in a fixed order until something takes it: the focused chat box, the
    // popup, the chat check, this window's own controls, and last the chat box if it is merely
    // usable. Focus decides whether the chat box comes before or after the window's controls, so
    // an unfocused one does not take clicks meant for them.
    Primitive* chatBox = FindOpenWindow("CHAT_BOX");
    if (Primitive* box = TakingInput(chatBox))
        if (Primitive* taker = box->OnLeftButton(x, y, phase))
            return taker;
    Primitive* popupTaker = nullptr;
    if (Primitive* popup = Usable(FindOpenWindow("CHAT_POPUP"))) {
        popupTaker = popup->OnLeftButton(x, y, phase);
        // With popupEndsWalk_ set, a popup that took the click ends the walk. Otherwise the others
        // are still offered it, and the popup is returned only if none of them takes it.
        if (popupTaker && popupEndsWalk_)
            return popupTaker;
    }
    if (Primitive* check = Usable(FindOpenWindow("chatCheck")))
        if (Primitive* taker = check->OnLeftButton(x, y, phase))
            return taker;
    if (Primitive* taker = PrimContainer::OnLeftButton(x, y, phase))
        return taker;
    if (Primitive* box = Usable(chatBox))
        if (Primitive* taker = box->OnLeftButton(x, y, phase))
            return taker;
    return popupTaker;
}

int ChatAwareWindow::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The focused chat box gets keys before the window's controls, so typed text does not set them
    // off.
    if (Primitive* box = TakingInput(FindOpenWindow("CHAT_BOX")))
        if (int taken = box->OnKey(value, code, shift, device))
            return taken;
    if (int taken = PrimContainer::OnKey(value, code, shift, device))
        return taken;
    // The key is compared by the command bound to it, so a rebound chat key works here too. Only a
    // press that nothing else took gets this far; focusing the chat box then makes the next key go
    // to it first.
    if (value == kPressEvent && KeyBindings::CommandForKey(KeyName(code, &device)) == "ChatMode")
        if (auto* hud = dynamic_cast<PrimContainer*>(FindOpenWindow("FLIMBS_HUD")))
            if (Primitive* chat = hud->FindChild("CHAT_BOX")) {
                chat->TakeFocus();
                return 1;
            }
    return 0;
}

// ---- The lobby ----------------------------------------------------------------------------

MultiPreGameMenu::MultiPreGameMenu()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    SetSize(kLobbyWidth, kLobbyHeight);
    auto* frame = new FlimbsWindow;
    frame->SetName("pregame_frame");
    frame->SetSize(kLobbyWidth, kLobbyHeight);
    AddChild(frame);

    auto* tabs = new FlimbsTabControl;
    tabs->SetName(kTabsName);
    tabs->SetPosition(10.0f, 10.0f);
    tabs->SetSize(kLobbyWidth - 20.0f, kLobbyHeight - kButtonRowHeight - 30.0f);
    frame->AddChild(tabs);
    tabs->AddPage(TranslateText("Groups"), new GroupMultiMenu);
    // Read once: the admin tabs and buttons depend on the rights held at construction. A later
    // change of rights shows only after a rebuild, which RefreshAdminScreensNow does.
    const bool admin = LocalIsAdmin();
    if (admin) {
        tabs->AddPage(TranslateText("Morphs"), BuildMorphsTab());
        tabs->AddPage(TranslateText("Level Modification"), BuildLevelModificationTab());
        tabs->AddPage(TranslateText("Preferences"), BuildPreferencesTab());
    }
    tabs->SyncTabButtons();
    // Page 0 is the Groups page for everyone, because it is added before the admin pages.
    tabs->SelectPage(0, false);

    float x = 10.0f;
    // The row starts at 600 - 44 - 10 = 546. The tabs above run from 10 to 536, so 10 units stay
    // free between them; a change to either formula has to keep that gap.
    const float y = kLobbyHeight - kButtonRowHeight - 10.0f;
    if (admin) {
        // Passes this lobby on because the team check looks up the team columns among its
        // children.
        AddRowButton(frame, "START MATCH", "start_match", x, y, [this](Primitive*, Button*) { CheckMatchCanStart(this); });
        AddRowButton(frame, "NEW LEVEL", "new_level", x, y, [](Primitive*, Button*) { ShowLevelChangeWindow(); });
    }
    // A host without admin rights still needs the player panel, so this test is wider than the
    // ones around it.
    if (admin || HostsServer())
        AddRowButton(frame, "PLAYERS", "players", x, y, [](Primitive*, Button*) { OpenAdminPlayersPanel(); });
    AddRowButton(frame, "OPTIONS", "options", x, y, [](Primitive*, Button*) { CurrentHudGame().ShowOptions({}); });
    AddRowButton(frame, "EXIT", "exit", x, y, [](Primitive*, Button* button) { ShowQuitPrompt(button); });
}

// Ownership moves to PositionOverHud, so only the returned pointer may be used afterwards. Null
// means the lobby is not on screen.
MultiPreGameMenu* ShowPreGameMenu()
{
    auto menu = std::make_unique<MultiPreGameMenu>();
    auto* shown = static_cast<MultiPreGameMenu*>(PositionOverHud(std::move(menu), false));
    if (!shown)
        WriteLog("Lobby: no HUD to show the lobby over\n");
    return shown;
}

void OpenOrRebuildLobby()
{
    // An open end-of-match menu takes precedence, and the lobby is then neither closed nor opened.
    if (FindOpenWindow(MultiplayerEndOfMatchMenu::kName))
        return;
    if (auto* open = dynamic_cast<PrimContainer*>(FindOpenWindow(MultiPreGameMenu::kName)))
        open->Close();
    ShowPreGameMenu();
}

// Rebuilds whichever of the two screens is open and opens neither when it was closed, unlike
// OpenOrRebuildLobby, which brings up a lobby in any case but that of an open end-of-match menu.
void RefreshAdminScreensNow()
{
    if (auto* open = dynamic_cast<PrimContainer*>(FindOpenWindow(MultiPreGameMenu::kName))) {
        open->Close();
        ShowPreGameMenu();
    }
    if (auto* open = dynamic_cast<PrimContainer*>(FindOpenWindow(MultiplayerEndOfMatchMenu::kName))) {
        // Visibility is read before the close and given to the replacement, so a menu that was
        // hidden does not pop up because of a refresh.
        const uint8_t shown = open->visible;
        open->Close();
        if (MultiplayerEndOfMatchMenu* fresh = ShowEndOfMatchMenu())
            fresh->SetVisible(shown);
    }
}

// Each assignment replaces the hook that was there. Two sets are filled through the parameters,
// while the admin refresh goes into the current game hooks, so those must be the ones in use when
// this runs.
void InstallMultiplayerScreenHooks(SessionScreenHooks& session, HudScreenHooks& hud)
{
    session.showPreGameMenu = OpenOrRebuildLobby;
    session.closeFrontEnd = OnSessionStarted;
    session.matchStarted = [] {
        // The lookup is only a test: without an open lobby the popups are left alone when a match
        // starts.
        if (FindOpenWindow(MultiPreGameMenu::kName))
            HudClosePopups();
    };
    session.showEndOfMatch = [](const std::vector<GroupStats>& results) {
        PositionOverHud(std::make_unique<MultiplayerEndOfMatchMenu>(results), false);
    };
    hud.openAdminPlayersPanel = [] { OpenAdminPlayersPanel(); };
    CurrentGameHooks().refreshAdminScreens = RefreshAdminScreensNow;
}

// ---- The Groups tab -----------------------------------------------------------------------

GroupMultiMenu::GroupMultiMenu()
{
    SetName("groups_tab");
    auto* tips = new ToolTip;
    const PlayerRecord* local = Controller().localPlayer;
    float y = 10.0f;
    // Adds a check at the current y and moves y down by 30, so the checks sit at 10, 40 and 70 and
    // later controls follow whatever was added. The stored handler owns `changed` and captures
    // none of the constructor's locals, which are gone by the time it runs.
    const auto addCheck = [&](const char* caption, const char* name, bool checked, const char* tip,
                              std::function<void(bool)> changed) {
        auto* box = new FlimbsCheckBox(TranslateText(caption));
        box->SetName(name);
        box->SetChecked(checked, false, false);
        box->SetPosition(10.0f, y);
        box->SetSize(240.0f, 26.0f);
        box->onChange = [changed = std::move(changed)](Primitive*, Primitive* control) {
            changed(control->IsChecked());
        };
        AddChild(box);
        tips->SetTip(box, TranslateText(tip));
        y += 30.0f;
        return box;
    };
    addCheck("Spectator", "spectator", local && local->spectator, "Be a spectator only",
             [](bool on) { ToggleSpectator(on); });
    // selector_ is assigned further down, so the handler reads it through `this` when clicked and
    // tests it for null.
    addCheck("Show Pings", "show_pings", false, "Show pings for all players", [this](bool on) {
        if (selector_)
            selector_->showPings = on;
    });
    if (LocalIsAdmin()) {
        addCheck("FlimbStats Match", "statsmatch", StatsMatchSetting(),
                 "2-player match between registered FLIMBSTATS users. Results will affect your global ranking.",
                 [](bool on) {
                     // When the change is turned down, the tick the user has just made is taken
                     // back, so the box does not claim a statistics match that was refused.
                     if (!OnStatsMatchChanged(on))
                         if (auto* box = dynamic_cast<CheckBox*>(FindOpenWindow("statsmatch")))
                             box->SetChecked(false, false, false);
                 });
    } else {
        // Players without admin rights get a label in place of the check. It starts empty and
        // Update fills it.
        auto* status = new SimpleLabel(0, 0xFFFFFFFF, 0, "");
        status->SetName("flimbstats_status");
        status->SetPosition(10.0f, y);
        status->SetSize(240.0f, 26.0f);
        AddChild(status);
        y += 30.0f;
    }
    // The host asks the statistics service about every account; the answers set `reported`.
    if (HostsServer() && StatsMatchSetting())
        for (const auto& player : Controller().players)
            if (player)
                GlobalWebStats().ValidateAccount(player->name, player->accountPassword);

    selector_ = new FlimbGroupSelector([](FlimbGroupSelector* selector, int group) { JoinGroup(selector, group); },
                                       FlimbGroupSelector::kOnlyAvailableGroups);
    selector_->SetName("JOIN_GROUP");
    selector_->showPlayers = true;
    selector_->showAvatars = true;
    selector_->showStars = true;
    // The star marks admins; the flag is read from the record passed in, not stored with the
    // selector.
    selector_->starFlag = [](const PlayerRecord& player) { return player.admin != 0; };
    selector_->SetPosition(270.0f, 10.0f);
    AddChild(selector_);
    float width = 0.0f, height = 0.0f;
    selector_->GetSize(&width, &height);
    selector_->SetSize(width, height);

    auto* hint = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Click on a flimb to join a group."));
    hint->SetName("join_hint");
    hint->SetPosition(10.0f, y + 10.0f);
    hint->SetSize(250.0f, 26.0f);
    AddChild(hint);

    auto* about = new RoundedRect;
    about->SetName("mode_info");
    about->SetPosition(10.0f, 400.0f);
    about->SetSize(680.0f, 90.0f);
    GameMode* mode = CurrentGameMode();
    const int index = CurrentGameModeIndex();
    // The index is tested before the table is read, so an index outside it gives an empty title. A
    // null mode likewise gives an empty description, and the panel is built in both cases.
    const char* title = index >= 0 && index < kModeCount ? GameMode::Info(index).displayTitle : nullptr;
    auto* name = new SimpleLabel(0, 0xFFFFFFFF, 0, title ? TranslateText(title) : std::string());
    name->SetName("mode_name");
    name->SetPosition(10.0f, 8.0f);
    name->SetSize(660.0f, 24.0f);
    about->AddChild(name);
    auto* description = new Label(0, 0xFFDDDDDD, kLabelLeft, mode ? mode->GetObjectiveText() : std::string());
    description->SetName("mode_description");
    description->SetFit(TextFit::Wrap);
    description->SetPosition(10.0f, 36.0f);
    description->SetSize(660.0f, 48.0f);
    about->AddChild(description);
    AddChild(about);
    AddChild(tips);
}

// The label exists only for players without admin rights, so finding it is also the test for that
// case. Writing the text on each update lets a changed setting show without a rebuild.
void GroupMultiMenu::Update()
{
    if (Primitive* status = FindChild("flimbstats_status"))
        status->SetText(StatsMatchSetting() ? TranslateText("FlimbStats Enabled") : std::string());
    PrimContainer::Update();
}

void JoinGroup(Primitive* control, int group)
{
    // Dropped before the cast to uint8_t, which would turn -1 into 255.
    if (group < 0 || group > 7)
        return;
    if (GameClient* client = CurrentClient())
        client->SendTeamChange(static_cast<uint8_t>(group));
    // Joining a group ends spectating, so the spectator check in the window that holds the control
    // is cleared to match.
    Primitive* window = control ? control->FindOwningWindow() : nullptr;
    auto* container = dynamic_cast<PrimContainer*>(window);
    if (Primitive* box = container ? container->FindChild("spectator") : nullptr)
        box->SetIntValue(0);
}

// Leaving spectator mode has to name a group. The choice goes in order: the player's own group if
// listed, the first listed group without players, the first listed group, and the own group again
// when none is listed.
void ToggleSpectator(bool spectator)
{
    GameClient* client = CurrentClient();
    const PlayerRecord* local = Controller().localPlayer;
    if (!client || !local)
        return;
    if (spectator) {
        client->SendTeamChange(static_cast<uint8_t>(kSpectatorRequest));
        return;
    }
    const auto& groups = Controller().groups;
    // -1 means not found. With groups 2 and 5 listed and players only in 2, firstAvailable is 2
    // and firstEmpty is 5, so a player whose own group is not listed asks for 5.
    int firstAvailable = -1, firstEmpty = -1;
    for (int g = 0; g < kControllerGroups; ++g) {
        if (!groups[size_t(g)].listed)
            continue;
        if (firstAvailable < 0)
            firstAvailable = g;
        if (firstEmpty < 0 && Controller().CountPlayers(g, false) == 0)
            firstEmpty = g;
    }
    const int own = local->group;
    // The bound is tested before indexing, so a group number past the last slot counts as not
    // available instead of being used to read the array.
    const bool ownAvailable = own < kControllerGroups && groups[size_t(own)].listed;
    const int wanted = ownAvailable ? own : firstEmpty >= 0 ? firstEmpty : firstAvailable >= 0 ? firstAvailable : own;
    client->SendTeamChange(static_cast<uint8_t>(wanted));
}

// Stops at the first check that fails; each failure tells the user by itself. True means that the
// checks passed: without a connected client no request is sent.
bool CheckMatchCanStart(PrimContainer* lobby)
{
    if (!Controller().AreAllPlayersReady()) {
        Refuse(TranslateText("Some players are still loading the level, please try again in a few seconds."));
        return false;
    }
    if (StatsMatchSetting() && !StatsSetUpValid(lobby))
        return false;
    // Saved before the team check, so the set-up is kept even when the teams are refused. A failed
    // save is logged and does not hold up the match.
    if (!SaveLevelConfig(kLastPlayedConfig))
        WriteLog("Lobby: the set-up could not be saved as \"%s\"\n", kLastPlayedConfig);
    if (!TeamsValid(lobby))
        return false;
    // Popups close only after the last check has passed, so a refusal leaves them as they are.
    HudClosePopups();
    if (ClientConnected())
        CurrentClient()->RequestStartMatch();
    return true;
}

// ---- The player admin panel ---------------------------------------------------------------

AdminPlayersPanel::AdminPlayersPanel()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    SetSize(420.0f, 430.0f);
    auto* frame = new FlimbsWindow;
    frame->SetName("admin_frame");
    frame->SetSize(420.0f, 430.0f);
    AddChild(frame);
    auto* title = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Player Admin"));
    title->SetPosition(10.0f, 8.0f);
    title->SetSize(400.0f, 26.0f);
    frame->AddChild(title);
    auto* caption = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Players"));
    caption->SetPosition(10.0f, 40.0f);
    caption->SetSize(200.0f, 24.0f);
    frame->AddChild(caption);

    players_ = new FlimbsListBox;
    players_->SetName("PLAYERS");
    players_->SetPosition(10.0f, 66.0f);
    players_->SetSize(260.0f, 300.0f);
    // Walking the ids puts the rows in id order and skips ids without a player. The id is stored
    // as the row's data because the two numbers differ: with only ids 0 and 3 present, id 3 is in
    // row 1.
    for (int id = 0; id < 16; ++id) {
        const PlayerRecord* player = Controller().FindPlayer(static_cast<uint8_t>(id));
        if (!player)
            continue;
        std::string row = player->name;
        if (player->admin)
            row += " [admin]";
        if (player->id == 0)
            row += " [host]";
        players_->AddItem(row, static_cast<uint32_t>(id));
    }
    players_->onSelectionChanged = [this](Primitive*) { RefreshSelectedPlayer(this); };
    frame->AddChild(players_);

    allowAdmin_ = new FlimbsCheckBox(TranslateText("Allow Admin"));
    allowAdmin_->SetName("allow_admin");
    allowAdmin_->SetPosition(280.0f, 66.0f);
    allowAdmin_->SetSize(130.0f, 26.0f);
    allowAdmin_->onChange = [this](Primitive*, Primitive*) { OnAllowAdmin(); };
    frame->AddChild(allowAdmin_);

    auto* makeAdmin = new FlimbsButton2(TranslateText("Make Admin"));
    makeAdmin->SetName("make_admin");
    makeAdmin->SetPosition(280.0f, 100.0f);
    makeAdmin->SetSize(130.0f, 36.0f);
    makeAdmin->onClick = [this](Primitive*, Button*) { OnMakeAdmin(); };
    frame->AddChild(makeAdmin);
    makeAdmin_ = makeAdmin;

    auto* kick = new FlimbsButton2(TranslateText("Kick"));
    kick->SetName("kick");
    kick->SetPosition(280.0f, 144.0f);
    kick->SetSize(130.0f, 36.0f);
    kick->onClick = [this](Primitive*, Button*) { OnKick(); };
    frame->AddChild(kick);
    kick_ = kick;

    picker_ = new FlimbGroupPicker(0, true);
    picker_->SetName("GROUP");
    picker_->SetPosition(300.0f, 190.0f);
    picker_->onChange = [this](Primitive*, FlimbGroupPicker* picker) { OnGroupPicked(picker->Group()); };
    frame->AddChild(picker_);

    auto* okay = new FlimbsButton2(TranslateText("Okay"));
    okay->SetName("okay");
    okay->SetPosition(150.0f, 380.0f);
    okay->SetSize(120.0f, 36.0f);
    okay->onClick = [](Primitive*, Button* button) { CloseWindowHolding(button); };
    frame->AddChild(okay);
    // Has to come last, since it uses the list, the check, both buttons and the picker through the
    // pointers set above.
    RefreshSelectedPlayer(this);
}

// Goes from row to stored id to record on each call, so a row whose player has left gives null. A
// row outside the list gives null too.
PlayerRecord* AdminPlayersPanel::SelectedPlayer() const
{
    const int row = players_->GetIntValue();
    if (row < 0 || row >= players_->GetCount())
        return nullptr;
    const ListItem* item = players_->GetItem(row);
    return item ? Controller().FindPlayer(static_cast<uint8_t>(item->data)) : nullptr;
}

// Compares the id stored in the row, not the row number. If no row has that id, the selection and
// the controls stay as they were.
bool AdminPlayersPanel::SelectPlayer(int playerId)
{
    for (int row = 0; row < players_->GetCount(); ++row)
        if (const ListItem* item = players_->GetItem(row); item && int(item->data) == playerId) {
            players_->SetSelection(row, false);
            RefreshSelectedPlayer(this);
            return true;
        }
    return false;
}

void AdminPlayersPanel::OnAllowAdmin()
{
    PlayerRecord* player = SelectedPlayer();
    if (!player)
        return;
    const uint8_t allow = allowAdmin_->IsChecked() ? 1 : 0;
    if (ClientConnected())
        CurrentClient()->SendNewPlayer(player->id, 5, allow);
    // The local record is changed at once, so the refresh below shows or hides Make Admin to match
    // the check without waiting for an answer.
    player->allowAdmin = allow;
    RefreshSelectedPlayer(this);
}

void AdminPlayersPanel::OnMakeAdmin()
{
    PlayerRecord* player = SelectedPlayer();
    if (!player)
        return;
    // Tested before the permission, so a spectator gets the spoken refusal even without it; a
    // missing permission alone just sends nothing.
    if (player->spectator) {
        Refuse(TranslateText("You cannot make a spectator the admin."));
        return;
    }
    if (player->allowAdmin && ClientConnected())
        CurrentClient()->SendMakeAdmin(player->id);
}

void AdminPlayersPanel::OnKick()
{
    // Read before the request goes out, so the row removed at the end is the one that was selected
    // at the click.
    const int row = players_->GetIntValue();
    PlayerRecord* player = SelectedPlayer();
    if (!player)
        return;
    if (ClientConnected())
        CurrentClient()->SendKickPlayer(player->id);
    players_->RemoveItem(row);
}

void AdminPlayersPanel::OnGroupPicked(int group)
{
    PlayerRecord* player = SelectedPlayer();
    if (!player || !ClientConnected())
        return;
    GameClient* client = CurrentClient();
    // In this panel the picker's "any" choice stands for spectating. Only real changes are sent:
    // picking the group a player is already in does nothing, but a spectator whose record names
    // group 2 can be put back into group 2.
    if (group == FlimbGroupPicker::kAnyGroup) {
        if (!player->spectator)
            client->SendTeamChange(player->id, static_cast<uint8_t>(kSpectatorRequest));
    } else if (group >= 0 && group < kControllerGroups && (player->group != group || player->spectator)) {
        client->SendTeamChange(player->id, static_cast<uint8_t>(group));
    }
}

// Visibility is set in layers and a later rule overrides an earlier one, so the order must be
// kept. When the host selects player 3, who has no allowAdmin, all three controls are first shown
// and the last rule then hides Make Admin.
void RefreshSelectedPlayer(AdminPlayersPanel* panel)
{
    if (!panel)
        return;
    const PlayerRecord* player = panel->SelectedPlayer();
    CheckBox* allow = panel->AllowAdmin();
    Primitive* makeAdmin = panel->MakeAdmin();
    Primitive* kick = panel->Kick();
    // Without a selection nothing can be acted on. The picker stays visible, and OnGroupPicked
    // ignores a choice made without a player.
    if (!player) {
        for (Primitive* control : {static_cast<Primitive*>(allow), makeAdmin, kick})
            control->SetVisible(0);
        return;
    }
    allow->SetChecked(player->allowAdmin != 0, false, false);
    const bool other = player != Controller().localPlayer;
    for (Primitive* control : {static_cast<Primitive*>(allow), makeAdmin, kick})
        control->SetVisible(other ? 1 : 0);
    // The host also gets the permission controls for its own row, where the rule above has just
    // hidden them. For anyone else, the permission of player 0 is out of reach.
    if (HostsServer()) {
        allow->SetVisible(1);
        makeAdmin->SetVisible(1);
    } else if (player->id == 0) {
        allow->SetVisible(0);
    }
    // Applies to the host as well, so no one can kick player 0 from this panel.
    if (player->id == 0)
        kick->SetVisible(0);
    panel->GroupPicker()->ShowGroup(player->spectator ? FlimbGroupPicker::kAnyGroup : player->group);
    // Comes after the host's rule and overrides it: there is nothing to grant to a player who
    // lacks permission or is already admin.
    if (!player->allowAdmin || player->admin)
        makeAdmin->SetVisible(0);
}

AdminPlayersPanel* OpenAdminPlayersPanel()
{
    // Each call builds a new panel, and its rows are filled in the constructor, so it lists the
    // players known at that moment.
    return static_cast<AdminPlayersPanel*>(PositionOverHud(std::make_unique<AdminPlayersPanel>(), true));
}

// ---- The rounded frame --------------------------------------------------------------------

RoundedRect::RoundedRect()
    : frame_(std::make_unique<SkinFrame>(
          kFolder, std::initializer_list<SkinFramePiece>{{kFrameTop, "top.png"},
                                                         {kFrameBottom, "bottom.png"},
                                                         {kFrameTopLeft, "top-left.png"},
                                                         {kFrameTopRight, "top-right.png"},
                                                         {kFrameBottomLeft, "bottom-left.png"},
                                                         {kFrameBottomRight, "bottom-right.png"}}))
{
}

// Defined here, where SkinFrame is a complete type, because destroying the unique_ptr member needs
// it.
RoundedRect::~RoundedRect() = default;

void RoundedRect::Draw()
{
    // The frame is drawn before the children so that they appear on top of it. Its rectangle is
    // taken anew for each draw and so follows a move or resize.
    frame_->Draw(FrameRect{rect.left, rect.top, rect.right, rect.bottom}, 0xFF);
    PrimContainer::Draw();
}
