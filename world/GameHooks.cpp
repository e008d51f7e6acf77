/*
 * Carries calls from the simulation to whatever the higher floors have installed, and gives a
 * fixed answer when nothing is. The installed client, the installed server and the playback flag
 * are file-level variables; the function hooks sit in one GameHooks object. The Send functions
 * fetch the client through Sender(), so a running preview silences them, while EmitLeave and
 * PumpClientConnections use the client directly. The hook functions look up their slot at each
 * call, so a hook filled or emptied later takes effect at the next call.
 */
#include "world/GameHooks.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "world/WorldState.h"

namespace {

// Borrowed pointers: nothing here deletes the client or the server, so whoever installs one must
// set null before destroying it.
GameClientRequests* g_client = nullptr;
GameServerCommands* g_server = nullptr;
// Independent of g_server: PlayRecording does not set this flag, only SetPlaybackRunning does.
bool g_playbackRunning = false;

// The client to send through, or null when nothing may be sent now.
GameClientRequests* Sender()
{
    // The test runs afresh for each send. A request made while the preview runs is dropped, not
    // queued for later.
    return g_client && !PreviewRunning() ? g_client : nullptr;
}

} // namespace

GameHooks& CurrentGameHooks()
{
    // Built on the first call, so code that runs during static initialisation can already fill
    // hooks.
    static GameHooks hooks;
    return hooks;
}

// ---- The game client

void SetGameClientRequests(GameClientRequests* client)
{
    g_client = client;
}

GameClientRequests* CurrentGameClientRequests()
{
    // The raw pointer, without the preview test: a caller that sends through it bypasses the rule
    // Sender() keeps.
    return g_client;
}

bool GameClientExists()
{
    // Stays true while a preview runs, so true does not mean that a request would go out.
    return g_client != nullptr;
}

void SendHighlight(int16_t flimbId, bool on)
{
    if (GameClientRequests* sender = Sender())
        sender->SendHighlight(flimbId, on);
}

void SendUpdateFlimbType(int16_t flimbId, uint8_t type, uint8_t argument, int32_t value)
{
    if (GameClientRequests* sender = Sender())
        sender->SendUpdateFlimbType(flimbId, type, argument, value);
}

void SendGulpChange(int16_t flimbId, uint8_t variant)
{
    if (GameClientRequests* sender = Sender())
        sender->SendGulpChange(flimbId, variant);
}

// The trap is passed by reference straight to the client during this call.
void SendTrapState(const Trap& trap, uint8_t activate, int32_t flimbId)
{
    if (GameClientRequests* sender = Sender())
        sender->SendTrapState(trap, activate, flimbId);
}

void SendNetBash(const std::string& imagePath, float scaleX, float scaleY, uint8_t material, uint32_t affectedMaterials,
                 uint32_t tint, float rotation, uint8_t flag, int32_t x, int32_t y)
{
    if (GameClientRequests* sender = Sender())
        sender->SendNetBash(imagePath, scaleX, scaleY, material, affectedMaterials, tint, rotation, flag, x, y);
}

void SendCreateFlimb(int16_t flimbId, int32_t x, int32_t y)
{
    if (GameClientRequests* sender = Sender())
        sender->SendCreateFlimb(flimbId, x, y);
}

void SendSetHostVariable(uint8_t variable, int32_t value)
{
    if (GameClientRequests* sender = Sender())
        sender->SendSetHostVariable(variable, value);
}

void SendGameData(const std::string& levelFile)
{
    if (GameClientRequests* sender = Sender())
        sender->SendGameData(levelFile);
}

void SendChat(const std::string& name, const std::string& text, int32_t speaker, bool groupOnly)
{
    // Only the sent text is cut; the log line below keeps its full length. The else branch also
    // runs when a client is installed but the preview silences it.
    if (GameClientRequests* sender = Sender())
        sender->SendChat(name, CutChatText(text), speaker, groupOnly);
    else
        WriteLog("CHAT: %s\n", text.c_str());
}

void SendTypingState(bool typing)
{
    if (GameClientRequests* sender = Sender())
        sender->SendTypingState(typing);
}

void SendDecoration(uint8_t flag, int16_t flimbId, const std::string& decoration)
{
    if (GameClientRequests* sender = Sender())
        sender->SendDecoration(flag, flimbId, decoration);
}

void EmitLeave()
{
    // Uses g_client rather than Sender(), so leaving the level still gets through while a preview
    // runs.
    if (g_client)
        g_client->EmitLeave();
}

void SendTeamChange(uint8_t group)
{
    if (GameClientRequests* sender = Sender())
        sender->SendTeamChange(group);
}

void SendPlayerTeamChange(uint8_t playerId, uint8_t group)
{
    if (GameClientRequests* sender = Sender())
        sender->SendPlayerTeamChange(playerId, group);
}

void SendGameModeState(const std::string& xml)
{
    if (GameClientRequests* sender = Sender())
        sender->SendGameModeState(xml);
}

void SendGameManagerState(const std::string& xml)
{
    if (GameClientRequests* sender = Sender())
        sender->SendGameManagerState(xml);
}

void PumpClientConnections()
{
    // Also skips the preview test: the connections are pumped whenever a client is installed.
    if (g_client)
        g_client->PumpConnections();
}

std::string CutChatText(const std::string& text)
{
    // The limit counts bytes, not characters. If a two-byte character would fill bytes 129 and
    // 130, it is dropped whole and 128 bytes remain.
    return CutUtf8(text, kChatTextBytes);
}

// ---- The game server

void SetGameServerCommands(GameServerCommands* server)
{
    g_server = server;
}

void BroadcastCreateFlimb(int32_t x, int32_t y, uint8_t group, uint8_t variant)
{
    // Sender() covers only the client, so the preview test is repeated here for the server.
    if (g_server && !PreviewRunning())
        g_server->BroadcastCreateFlimb(x, y, group, variant);
}

bool GameServerExists()
{
    return g_server != nullptr;
}

bool PlayRecording(const std::string& name, const std::string& level)
{
    // Only a missing server is logged here. When the server itself refuses the recording, its
    // false is passed on without a line from this function.
    if (!g_server) {
        WriteLog("Cannot play %s: no game server\n", name.c_str());
        return false;
    }
    return g_server->PlayRecording(name, level);
}

void CheckServerReceived()
{
    if (g_server)
        g_server->CheckReceived();
}

int SessionStateWord()
{
    // Without a server the answer is 0, which an installed server can also give; GameServerExists
    // tells the two apart.
    return g_server ? g_server->StateWord() : 0;
}

bool PlaybackRunning()
{
    return g_playbackRunning;
}

void SetPlaybackRunning(bool running)
{
    g_playbackRunning = running;
}

// ---- The session's hooks

void RequestAutoCheckpoint()
{
    // The reference names the live slot, not a copy, so a hook must not replace its own slot while
    // it is running.
    if (const auto& hook = CurrentGameHooks().requestAutoCheckpoint)
        hook();
}

bool SavePlayback(const std::string& path, int flag)
{
    if (const auto& hook = CurrentGameHooks().savePlayback)
        return hook(path, flag);
    // Reached only with an empty slot; a hook that fails returns its own false above, without this
    // line.
    WriteLog("Cannot save the playback %s: no game session\n", path.c_str());
    return false;
}

std::string SessionLevelName()
{
    const auto& hook = CurrentGameHooks().sessionLevelName;
    return hook ? hook() : std::string();
}

void ReportMatchStart(const std::string& levelName)
{
    if (const auto& hook = CurrentGameHooks().reportMatchStart)
        hook(levelName);
}

bool PlaybackPaused()
{
    const auto& hook = CurrentGameHooks().playbackPaused;
    // The emptiness test must come first: calling an empty std::function throws
    // std::bad_function_call.
    return hook && hook();
}

bool CatchingUp()
{
    const auto& hook = CurrentGameHooks().catchingUp;
    return hook && hook();
}

// ---- The HUD's hooks

void HudAddToHistoryStrip(Flimb* flimb)
{
    if (const auto& hook = CurrentGameHooks().addToHistoryStrip)
        hook(flimb);
}

void HudNoteSelection(Flimb* flimb)
{
    if (const auto& hook = CurrentGameHooks().noteSelection)
        hook(flimb);
}

void HudOpenBelt(const Flimb* flimb)
{
    if (const auto& hook = CurrentGameHooks().openBelt)
        hook(flimb);
}

void HudHideBelt()
{
    if (const auto& hook = CurrentGameHooks().hideBelt)
        hook();
}

bool HudBeltOpen()
{
    const auto& hook = CurrentGameHooks().beltOpen;
    return hook && hook();
}

const AnimSurface* HudBeltIconForAction(int action)
{
    const auto& hook = CurrentGameHooks().beltIconForAction;
    // Null can come from an empty slot or from the hook itself, so callers must check the result
    // before using it.
    return hook ? hook(action) : nullptr;
}

void HudLandscapePressed()
{
    if (const auto& hook = CurrentGameHooks().landscapePressed)
        hook();
}

void HudSetBeltLock(bool locked)
{
    if (const auto& hook = CurrentGameHooks().setBeltLock)
        hook(locked);
}

bool HudPressScoreButton(bool down)
{
    const auto& hook = CurrentGameHooks().pressScoreButton;
    return hook && hook(down);
}

bool HudQueueEndOfLevelPopups(const std::vector<EndOfLevelPopup>& popups)
{
    const auto& hook = CurrentGameHooks().queueEndOfLevelPopups;
    // False covers both an empty slot and a hook that queued nothing; the caller must then carry
    // on without waiting for pop-ups.
    return hook && hook(popups);
}

void HudClosePopups()
{
    if (const auto& hook = CurrentGameHooks().closePopups)
        hook();
}

void HudOpenStampTool(const std::string& stampImage)
{
    if (const auto& hook = CurrentGameHooks().openStampTool)
        hook(stampImage);
}

void HudRefresh()
{
    if (const auto& hook = CurrentGameHooks().refreshHud)
        hook();
}

// ---- The editor's hooks

void OpenEditorFileChooser(ChooserKind kind, const std::string& title, const std::string& startFolder,
                           FileChosenHandler handler)
{
    const auto& hook = CurrentGameHooks().openFileChooser;
    // On this path the handler is destroyed without being called, and the function returns
    // nothing, so the caller gets no sign that no file will come.
    if (!hook) {
        WriteLog("Cannot open the file chooser \"%s\": no level editor available\n", title.c_str());
        return;
    }
    // The handler was taken by value, so moving it hands its captured state to the hook without
    // another copy.
    hook(kind, title, startFolder, std::move(handler));
}

bool OpenLevelInEditor(const std::string& levelName)
{
    const auto& hook = CurrentGameHooks().openLevelInEditor;
    if (!hook) {
        WriteLog("Cannot open the level \"%s\": no level editor available\n", levelName.c_str());
        return false;
    }
    return hook(levelName);
}

bool OpenCoordinatePicker(const PlanetPlace& start, std::function<void(const PlanetPlace& picked)> onOk)
{
    const auto& hook = CurrentGameHooks().openCoordinatePicker;
    if (!hook) {
        WriteLog("Cannot open the coordinate picker: no front end available\n");
        return false;
    }
    // The hook returns nothing, so the true below says only that the picker was asked for. The
    // place arrives later through onOk, whose captures must stay valid until then.
    hook(start, std::move(onOk));
    return true;
}

bool TogglePlanetReference(const PlanetPlace& place)
{
    const auto& hook = CurrentGameHooks().togglePlanetReference;
    // An empty slot and a hook that answers false end in the same log line. True means the preview
    // was toggled, which includes hiding it.
    if (!hook || !hook(place)) {
        WriteLog("Cannot show the planet preview: no level editor view\n");
        return false;
    }
    return true;
}

void ConvertEditorSelection()
{
    const auto& hook = CurrentGameHooks().convertSelection;
    if (!hook) {
        WriteLog("Cannot convert the selection: no level editor available\n");
        return;
    }
    hook();
}

bool OpenTrapSelectionWindow(const SelectionWindowSpec& spec, EditorSelectionHandler onDone)
{
    const auto& hook = CurrentGameHooks().openTrapSelectionWindow;
    if (!hook) {
        WriteLog("Cannot open the picking window \"%s\": no level editor available\n", spec.title.c_str());
        return false;
    }
    // With a hook present its answer is returned as it is; the log line above is for the empty
    // slot alone.
    return hook(spec, std::move(onDone));
}

// ---- The multiplayer screens' and the front end's hooks

void RefreshAdminScreens()
{
    // Silent when empty, unlike the editor functions: this refreshes screens and does not ask for
    // one to open.
    if (const auto& hook = CurrentGameHooks().refreshAdminScreens)
        hook();
}

