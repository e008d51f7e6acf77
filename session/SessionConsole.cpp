// The session's console variables and commands: the client's ("connect", "disconnect",
// "say", "username", "password", "lag", "save", "fastforward"), the server's ("loadlevel",
// "create", "update", "pause", "endmatch", "kick", "publicServer") and the settings the
// session reads first ("auto_pause", "debug_mode", "connectIP"); "connectPORT" and
// "statsmatch" belong to the statistics client, "serverPORT" to the global configuration.
#include "session/SessionConsole.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "game/GameController.h"
#include "gui/WindowList.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"
#include "world/BindableAction.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

using Type = ConsoleParamType;

// Read by the predicates of "username" and "password" each time they are called, so a change
// through SetNameLock counts without registering the variables again.
bool g_nameLock = false;
// True except while SetLagSetting runs; LagChanged reads it to decide whether clients are told of
// the new pace.
bool g_announceLag = true;

// For variables registered in other files, looked up by name on each call. The fallback applies
// only when the variable is not registered; a registered value of 0 is returned as 0.
int IntOf(const char* name, int fallback)
{
    const ConsoleParam* param = ConsoleParam::Find(name);
    return param ? param->GetInt() : fallback;
}

// Passed uncalled as the predicate of the server's commands, so their availability follows the
// server's life.
bool ServerExists()
{
    return CurrentServer() != nullptr;
}

void LagChanged(ConsoleParam& lag)
{
    // An out-of-range value is written back clamped, and that write runs this handler again: 5
    // becomes 10, 1500 becomes 1000. The early return leaves the broadcast and the log line to the
    // second run, so neither shows the rejected number.
    if (lag.GetInt() < kMinLagMs || lag.GetInt() > kMaxLagMs) {
        lag.SetInt(std::clamp(lag.GetInt(), kMinLagMs, kMaxLagMs));
        return;
    }
    if (GameServer* server = CurrentServer(); server && g_announceLag)
        server->Broadcast(MakeSetHostVariable(kHostVarMsPerUpdate, static_cast<uint32_t>(lag.GetInt())));
    WriteLog("%s is now %s\n", lag.Name().c_str(), lag.ValueText().c_str());
}

void UserNameChanged(ConsoleParam& param)
{
    const std::string filtered = FilterUserName(param.GetString());
    // Storing the filtered name calls this handler again. The filter leaves its own results
    // unchanged, so the second run finds both equal and sends the name once; a filter without that
    // property would recurse without end.
    if (filtered != param.GetString()) {
        param.SetString(filtered);
        return;
    }
    if (GameClient* client = CurrentClient())
        client->SendUsername();
}

void PasswordChanged(ConsoleParam&)
{
    // The log line leaves the value out. SendUsername serves a password change as well as a name
    // change.
    WriteLog("The new password has been set\n");
    if (GameClient* client = CurrentClient())
        client->SendUsername();
}

void Connect(ConsoleParam&)
{
    // One client at a time: a second "connect" is ignored until the running session is gone.
    if (CurrentClient())
        return;
    auto* session = new FlimbsGameMultiClient(ConnectAddressSetting(), ConnectPortSetting());
    // Set before the window opens, so the action is in place whenever the session starts.
    session->SetStartedAction(CloseFrontEndMenus);
    OpenWindow(session, true);
}

void Disconnect(ConsoleParam&)
{
    // With no such window open the cast yields null and the closing is skipped, but the front
    // end's menus still appear.
    if (auto* session = dynamic_cast<FlimbsGameBase*>(FindOpenWindow("FlimbsGameBase")))
        session->Close();
    DeactivateAllWindows();
    ShowFrontEndMenus();
}

void Say(ConsoleParam& command)
{
    if (GameClient* client = CurrentClient())
        client->SendChat(command.GetString(), -1);
}

void Save(ConsoleParam& command)
{
    GameClient::SavePlayback(command.GetString());
}

void FastForward(ConsoleParam& param)
{
    const std::string& text = param.GetString();
    // An empty argument asks for the largest count, that is, as far as possible. Negative numbers
    // become 0 first; cast directly, -1 would wrap to that same largest count.
    GameClient::RunPlayback(text.empty() ? UINT32_MAX : static_cast<uint32_t>(std::max(0, param.GetInt())));
}

void LoadLevelCommand(ConsoleParam& command)
{
    if (GameServer* server = CurrentServer())
        server->LoadLevel(command.GetString());
}

void CreateCommand(ConsoleParam&)
{
    GameServer* server = CurrentServer();
    // The mouse position means something as a world point only while the game view is open.
    if (!server || !FindOpenWindow("MOUSEPORT"))
        return;
    if (!SessionGame().DebugSwitch())
        return;
    int32_t x = 0, y = 0;
    MouseWorldPoint(x, y);
    server->BroadcastCreateFlimb(x, y, 0, 0);
}

void UpdateCommand(ConsoleParam&)
{
    if (GameServer* server = CurrentServer()) {
        NetRecord tick = MakeUpdateFlimbs(3);
        server->Broadcast(tick);
        // The hand-sent tick is counted too, so the server's tally includes every update this
        // command broadcasts.
        server->CountUpdate();
    }
}

void PauseCommand(ConsoleParam&)
{
    GameServer* server = CurrentServer();
    if (!server)
        return;
    // A toggle on the server's own state, so the same command both pauses and resumes.
    if (server->State() == GameServer::kPaused)
        server->Resume();
    else
        server->RequestPause(1, false);
}

void EndMatchCommand(ConsoleParam&)
{
    // The message appears only when a server exists and reports that it had no match to end.
    if (GameServer* server = CurrentServer(); server && !server->EndMatch())
        WriteLog("endmatch: no match is running\n");
}

void KickCommand(ConsoleParam& command)
{
    if (GameServer* server = CurrentServer())
        server->Kick(command.GetInt());
}

// The game server refuses connections beyond "maxconnections" (spectators included).
void MaxConnectionsChanged(ConsoleParam& param)
{
    // Copies the console value into the global that MaxPlayersSetting returns.
    maxPlayers = param.GetInt();
}

void PublicChanged(ConsoleParam& param)
{
    if (GameServer* server = CurrentServer())
        server->SetPublic(param.GetInt() != 0);
}

// The "PauseGame" key: a playback session pauses and resumes itself; a live one asks the
// server.
void PauseGameKey(int pressed)
{
    // The handler is called with 0 on release; without this check one key press would toggle
    // twice.
    if (!pressed)
        return;
    ClientCommandState& state = CommandState();
    if (state.sessionKind == kPlaybackPaused || state.sessionKind == kPlaybackPlaying) {
        state.sessionKind = state.sessionKind == kPlaybackPaused ? kPlaybackPlaying : kPlaybackPaused;
        return;
    }
    // Sends 1 to pause and 0 to resume, chosen from the controller's present run state. Nothing
    // changes locally here.
    if (GameClient* client = CurrentClient())
        client->SendSetHostVariable(kHostVarPause, Controller().runState == kRunPaused ? 0 : 1);
}

// The constructor of the static object below registers the key handler during start-up, with no
// explicit call needed.
struct KeyActions {
    KeyActions() { SetBindableActionHandler("PauseGame", PauseGameKey); }
} g_keyActions;

// 75 ms gives about 13 pulses a second (1000 / 75).
ConsoleParam g_lag("lag", Type::Int, "75", "network clock pulse (milliseconds)", LagChanged);
ConsoleParam g_publicServer("publicServer", Type::Int, "1", "make the server available on the public server listing",
                            PublicChanged);
ConsoleParam g_autoPause("auto_pause", Type::Int, "1", "Auto pause when player leaves match");
ConsoleParam g_debugMode("debug_mode", Type::Int, "0", "");
ConsoleParam g_connectIp("connectIP", Type::Text, "127.0.0.1", "the direct connect ip");
ConsoleParam g_maxConnections("maxconnections", Type::Int, "8", "", MaxConnectionsChanged);
ConsoleParam g_userName("username", Type::Text, "Player", "multiplayer username", UserNameChanged,
                        [] { return !g_nameLock; });
ConsoleParam g_password("password", Type::Text, "", "password for the username", PasswordChanged,
                        [] { return !g_nameLock; });
ConsoleParam g_connect("connect", Type::Command, "", "connect to a server", Connect);
ConsoleParam g_disconnect("disconnect", Type::Command, "", "disconnect from server", Disconnect);
ConsoleParam g_say("say", Type::Command, "", "", Say);
ConsoleParam g_save("save", Type::Command, "", "saves the current game", Save);
ConsoleParam g_fastForward("fastforward", Type::Int, "0", "fast forward the playback (milliseconds)", FastForward);
ConsoleParam g_loadLevel("loadlevel", Type::Command, "0", "Load a level", LoadLevelCommand, ServerExists);
ConsoleParam g_create("create", Type::Command, "0", "debug - send a create-Flimb message", CreateCommand,
                      ServerExists);
ConsoleParam g_update("update", Type::Command, "0", "debug - tell client to move flimbs", UpdateCommand,
                      ServerExists);
ConsoleParam g_pause("pause", Type::Command, "0", "pause game", PauseCommand, ServerExists);
ConsoleParam g_endMatch("endmatch", Type::Command, "0", "end the running match now", EndMatchCommand, ServerExists);
ConsoleParam g_kick("kick", Type::Command, "0", "kick an online player", KickCommand, ServerExists);

} // namespace

int LagSetting()
{
    return g_lag.GetInt();
}

void SetLagSetting(int ms, bool announce)
{
    // The flag must be set before SetInt, which runs LagChanged before returning. It also covers a
    // clamped value: SetLagSetting(5, false) ends at 10 with no broadcast. Restoring true
    // afterwards keeps changes typed at the console announced.
    g_announceLag = announce;
    g_lag.SetInt(ms);
    g_announceLag = true;
}

int ServerPortSetting()
{
    return IntOf("serverPORT", 9877);
}

int ConnectPortSetting()
{
    return IntOf("connectPORT", 9877);
}

std::string ConnectAddressSetting()
{
    return g_connectIp.GetString();
}

bool PublicServerSetting()
{
    return g_publicServer.GetInt() != 0;
}

bool AutoPauseSetting()
{
    return g_autoPause.GetInt() != 0;
}

bool StatsMatchSetting()
{
    return IntOf("statsmatch", 0) != 0;
}

bool SessionVerbose()
{
    return g_debugMode.GetInt() != 0;
}

bool GodModeSetting()
{
    // A variable that is not registered counts as off.
    return IntOf("god", 0) != 0 || IntOf("demigod", 0) != 0;
}

std::string UserNameSetting()
{
    return g_userName.GetString();
}

std::string PasswordSetting()
{
    return g_password.GetString();
}

int LoadQuickSetting()
{
    return IntOf("loadquick", 0);
}

void SetLoadQuickSetting(int value)
{
    // Does nothing when "loadquick" is not registered.
    if (ConsoleParam* param = ConsoleParam::Find("loadquick"))
        param->SetInt(value);
}

// Must match the default text of "maxconnections"; later values arrive through
// MaxConnectionsChanged.
int maxPlayers = 8;

int MaxPlayersSetting()
{
    return maxPlayers;
}

void SetMaxPlayersSetting(int players)
{
    // Goes through the console variable so that it and maxPlayers stay equal; assigning maxPlayers
    // directly would leave the console showing the old number.
    g_maxConnections.SetInt(players);
}

void SetNameLock(bool locked)
{
    g_nameLock = locked;
}

std::string FilterUserName(const std::string& name)
{
    std::string kept;
    for (char c : name) {
        // std::isalnum is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == ' ' || c == '@' || c == '_' || c == '.' || c == '\'' || c == '-')
            kept += c;
        // The limit counts kept characters, not those read: dropped ones use up no room, so
        // "Bob#1" becomes "Bob1" with 20 places left.
        if (kept.size() == 24)
            break;
    }
    // The substitute passes the filter itself, which UserNameChanged relies on.
    return kept.empty() ? "PlayerX" : kept;
}
