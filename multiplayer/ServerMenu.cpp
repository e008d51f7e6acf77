/*
 * Builds the screen on which a player sets up a server, and starts the chosen level on it. The
 * controls are filled from settings and write back to them on each change, so the values do not
 * depend on the window staying open. Starting takes the level from the chooser and the port from
 * its setting, has the session factory make a host, opens that host as a window and gives it the
 * level as a request. Failures go to OnHostStartError, which returns the player to this menu with
 * the reason. The stats switch also updates the current match and, in a lobby, its players.
 */
#include "multiplayer/ServerMenu.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/LevelChooser.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "gui/Animators.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsEditBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ToolTip.h"
#include "gui/WindowList.h"
#include "media/SoundManager.h"
#include "multiplayer/MultiplayerServices.h"
#include "multiplayer/MultiplayerSessions.h"
#include "session/GameSessions.h"
#include "modes/MatchOptions.h"
#include "modes/ModeServices.h"
#include "net/WebStats.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/SessionConsole.h"

#include <cstdlib>

namespace {

constexpr float kServerRowHeight = 34.0f;
constexpr float kServerCaptionWidth = 120.0f;

// Text that does not begin with a number gives 0, and reading stops at the first character that is
// not a digit: "80a" gives 80.
int NumberIn(PrimContainer* menu, const char* field)
{
    return std::atoi(menu->GetChildText(field).c_str());
}

// A name with no registered variable is passed over silently.
void SetIntVariable(const char* name, int value)
{
    if (ConsoleParam* param = ConsoleParam::Find(name))
        param->SetInt(value);
}

std::string TextVariable(const char* name)
{
    const ConsoleParam* param = ConsoleParam::Find(name);
    return param ? param->ValueText() : std::string();
}

ServerMenu* OpenServerMenu()
{
    return dynamic_cast<ServerMenu*>(FindOpenWindow(ServerMenu::kName));
}

} // namespace

ServerMenu::ServerMenu()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    closeHandler = [](PrimContainer*) {
        OpenMultiplayerMenu(0, 0);
        return false;
    };
    // The default is stored before the fields are built, because the name field below takes its
    // text from this variable. A user called Player gets "Player's server"; a name already set is
    // kept, and a very long one is cut to fit the buffer.
    if (ConsoleParam* name = ConsoleParam::Find("servername"); name && name->ValueText().empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "%s's server", UserNameSetting().c_str());
        name->SetFromString(text);
    }
    auto* panel = new FlimbsWindow;
    panel->SetName("server_panel");
    AddChild(panel);
    auto* tips = new ToolTip;
    tips->SetName("server_tips");

    auto* title = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Server"));
    title->SetName("server_title");
    title->SetPosition(10.0f, 10.0f);
    title->SetSize(200.0f, 30.0f);
    panel->AddChild(title);
    // The running top edge of the next row, which the helpers below advance by reference. Three
    // fields land at 50, 84 and 118, so the chooser starts at 152.
    float y = 50.0f;
    // The key becomes the control's name, by which the change handlers find its text again, so it
    // must match the names they use.
    const auto addField = [&](const char* caption, const char* key, const std::string& value, const char* tip,
                              float width, ControlCallback onChange) {
        auto* label = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText(caption));
        label->SetPosition(10.0f, y);
        label->SetSize(kServerCaptionWidth, 24.0f);
        panel->AddChild(label);
        auto* field = new FlimbsEditBox;
        field->SetName(key);
        // Filled before the handler is attached, so this cannot trigger it. The name's handler
        // also reads the port field, which does not exist yet while the name field is being built.
        field->SetText(value);
        field->SetPosition(10.0f + kServerCaptionWidth, y);
        field->SetSize(width, -999.0f);
        field->onChange = std::move(onChange);
        panel->AddChild(field);
        tips->SetTip(field, TranslateText(tip));
        y += kServerRowHeight;
    };
    const auto nameOrPort = [this](Primitive*, Primitive*) { OnServerNameOrPortChanged(this); };
    addField("Server", "servername", TextVariable("servername"),
             "The server name as listed in the global flimbs server listings", 204.0f, nameOrPort);
    // The control is "serverport" while the variable is "serverPORT"; OnServerNameOrPortChanged
    // relies on both spellings.
    addField("Port", "serverport", TextVariable("serverPORT"), "The port to connect to for the server", 204.0f,
             nameOrPort);
    addField("Connections", "maxcon", TextVariable("maxconnections"), "Max connections allowed, including spectators",
             68.0f, [this](Primitive*, Primitive*) { OnMaxConnectionsChanged(this); });

    LevelChooserConfig config;
    config.gameType = 1;
    config.gameMode = -1;
    config.source = kLevelSourceAll;
    config.rows = 10;
    config.showGameMode = true;
    config.showSearch = true;
    chooser_ = new LevelChooser(config);
    chooser_->SetPosition(10.0f, y);
    panel->AddChild(chooser_);
    // The first level is chosen, with its info and preview, until the player picks another.
    chooser_->SelectLevel(std::string(), false);
    // The chooser's height is its own affair, so the rows below continue from its measured bottom
    // and not from the fixed row height.
    y = chooser_->GetRelativeRectVirtual().bottom + 10.0f;

    const auto addCheck = [&](const char* caption, const char* key, bool checked, const char* tip,
                              std::function<void(bool)> changed) {
        auto* box = new FlimbsCheckBox(TranslateText(caption));
        box->SetName(key);
        box->SetChecked(checked, false, false);
        box->SetPosition(10.0f, y);
        // The box owns this handler, so the captured pointer is valid whenever the handler runs.
        // The state is read at that moment, not when the box is made.
        box->onChange = [box, changed = std::move(changed)](Primitive*, Primitive*) { changed(box->checked != 0); };
        panel->AddChild(box);
        tips->SetTip(box, TranslateText(tip));
        y += kServerRowHeight;
    };
    addCheck("Low Quality", "quick_load", LoadQuickSetting() != 0,
             "Trade off graphics quality for faster level load times.",
             [](bool checked) { SetLoadQuickSetting(checked ? 1 : 0); });
    addCheck("Public", "publicServer", PublicServerSetting(), "Include your server in the list of currently active matches.",
             OnPublicServerChanged);

    auto* back = new FlimbsTabButton(TranslateText("Back"));
    back->SetName("Back");
    back->SetPosition(10.0f, y + 6.0f);
    back->onClick = [this](Primitive*, Button*) { Close(); };
    panel->AddChild(back);
    start_ = new FlimbsTabButton(TranslateText("Start level"));
    start_->SetName("Start level");
    start_->SetPosition(250.0f, y + 6.0f);
    start_->onClick = [this](Primitive*, Button*) { StartHostedLevel(this); };
    panel->AddChild(start_);
    tips->SetTip(start_, TranslateText("Start server game"));
    panel->AddChild(tips);
    // Order matters: the panel is fitted to its controls, then widened by 10 to the right and
    // bottom to match the left inset, and then the menu is fitted around the finished panel.
    FitToChildren(panel);
    const FloatPoint size = panel->GetSizeVirtual();
    panel->SetSize(size.x + 10.0f, size.y + 10.0f);
    FitToChildren(this);
}

ServerMenu* ShowServerMenu()
{
    soundManager.PlayMusic("intro", true, false, 1.0f);
    PrimContainer* backdrop = nullptr;
    // An open backdrop is reused, so changing screens leaves it standing. Otherwise all windows
    // are closed before a new one is made, which is why anything meant to stay on top must be
    // opened after this call.
    if (Primitive* open = FindOpenWindow(FlimbsMenuTemplate::kName)) {
        backdrop = dynamic_cast<PrimContainer*>(open);
    } else {
        CloseAllWindows();
        backdrop = FlimbsMenuTemplate::Show();
    }
    auto* menu = new ServerMenu;
    FlimbsMenuTemplate::AddScreen(backdrop, menu);
    PlaceScreen(menu, 330.0f);
    FlyInChildren(menu);
    LogScreen(menu->name);
    return menu;
}

// Serves both fields, so a change to either writes both variables. An emptied port field stores 0.
void OnServerNameOrPortChanged(PrimContainer* menu)
{
    if (ConsoleParam* name = ConsoleParam::Find("servername"))
        name->SetFromString(menu->GetChildText("servername"));
    SetIntVariable("serverPORT", NumberIn(menu, "serverport"));
}

void OnMaxConnectionsChanged(PrimContainer* menu)
{
    SetIntVariable("maxconnections", NumberIn(menu, "maxcon"));
}

void OnPublicServerChanged(bool checked)
{
    SetIntVariable("publicServer", checked ? 1 : 0);
}

void StartHostedLevel(PrimContainer* menu)
{
    auto* chooser = dynamic_cast<LevelChooser*>(menu->FindChild(LevelChooser::kName));
    // A missing chooser also gives an empty level, so the return below protects the later use of
    // the chooser pointer as well.
    std::string level = chooser ? chooser->GetSelectedLevelFile() : std::string();
    if (level.empty())
        return;
    // A preview still being made reads the flimbs' shared animations, which loading the
    // hosted level releases: it finishes first.
    chooser->FinishPreview();
    // The host is given the name without its ending: "arena.flevel" becomes "arena", and a name
    // without the ending passes unchanged.
    if (const size_t ending = level.find(".flevel"); ending != std::string::npos)
        level.erase(ending);
    // Checked before anything is created, so a refused port leaves no host behind. Both 0 and
    // 65535 are accepted.
    const int port = ServerPortSetting();
    if (port < 0 || port > 65535) {
        OnHostStartError(TranslateText("The port must be a number from 0 to 65535."));
        return;
    }
    MultiplayerSessionFactory& factory = SessionFactory();
    FlimbsGameHost* host = nullptr;
    // The factory can fail in two ways, by throwing or by returning null; each one is reported and
    // ends the start.
    try {
        host = factory.host(port);
    } catch (const GameException& failure) {
        OnHostStartError(failure.what());
        return;
    }
    if (!host) {
        OnHostStartError(TranslateText("No server could be made"));
        return;
    }
    // Both handlers are in place before the window opens and the request is handed over, so an
    // early failure already has somewhere to go.
    host->SetStartedAction(OnSessionStarted);
    host->SetFailureHandler(OnHostStartError);
    OpenWindow(host, true);
    LevelRequest request;
    // Captures copies of the level name and the factory's function, so the request does not depend
    // on this function's locals or on the menu. The host is a plain pointer and must still exist
    // when the request runs.
    request.run = [host, level, hostLevel = factory.hostLevel](GameClient&) { hostLevel(*host, level); };
    host->RunLevelRequest(request);
}

// The session window goes first, then the menu is brought back unless it is still open. The
// message comes last because ShowServerMenu may close all windows, which would take the box with
// them. An empty message returns to the menu without a box.
void OnHostStartError(const std::string& message)
{
    CloseSessionWindow();
    if (!OpenServerMenu())
        ShowServerMenu();
    if (!message.empty())
        ShowMessageBox(TranslateText("Trouble Starting Server"), message, {}, true);
}

// Returns false when the change is refused, before the variable or the match has been touched.
// Only switching on has a condition: a user name and a password of at least five characters.
// Switching off needs neither.
bool OnStatsMatchChanged(bool checked)
{
    if (checked) {
        const std::string password = PasswordSetting();
        if (UserNameSetting().empty() || password.size() <= 4) {
            ShowMessageBox(TranslateText("Warning"),
                           TranslateText("You have enabled FlimbStats logging, but you have not entered a valid "
                                         "username/password.\nClick Options at the bottom and then enter your "
                                         "username/password. If you do not have\n") +
                               "an account, sign up for one at " + FlimbsMenuTemplate::kSiteAddress + ".\n",
                           {}, true);
            return false;
        }
    }
    SetIntVariable("statsmatch", checked ? 1 : 0);
    // The match's own option follows the box (the mode read the variable when it was made),
    // and a match waiting in its lobby sends it to every player before it starts.
    CurrentMatchOptions().statsMatch = checked ? 1 : 0;
    // Applies only where a server is running and still in its lobby; in other states the variable
    // and the local option change but nothing is sent. Players are validated just when the option
    // is switched on, before the state goes out, and sending needs a client with a stream.
    if (GameServer* server = CurrentServer(); server && server->State() == GameServer::kLobby) {
        if (checked)
            GlobalWebStats().ValidateAllPlayers();
        if (GameClient* client = CurrentClient(); client && client->HasStream())
            client->SendGameModeState(ModeStateDocument());
    }
    return true;
}
