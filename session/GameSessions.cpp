/*
 * Runs a level session as a window whose Update moves everything on once per frame: the server if
 * there is one, the client, the queued client commands and then the child windows. The client's
 * status signal only sets flags, and the next Update turns them into a handler call, a message to
 * the player or a return to the menus. The sessions share the current client and server, the
 * controller and the command state, which constructors set up and Close or the destructors put
 * back. A handler may close the session, so Update returns right after running one.
 */
#include "session/GameSessions.h"

#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "game/GameController.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "media/SoundManager.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/LoadingWindows.h"
#include "session/PlaybackRunner.h"
#include "session/SessionConsole.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"
#include "session/SessionServices.h"

namespace {

// Lets HostLevel accept levels of kind 2 and 3, which it otherwise refuses outside an editor test.
bool g_editorMode = false;

} // namespace

void SetEditorMode(bool on)
{
    g_editorMode = on;
}

// ---- FlimbsGameBase -----------------------------------------------------------------------

FlimbsGameBase::FlimbsGameBase()
{
    SetName("FlimbsGameBase");
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    // Drops what an earlier session registered. This base constructor runs first, so the derived
    // constructors can then register their own client and server.
    SetCurrentClient(nullptr);
    SetCurrentServer(nullptr);
    UpdateAbsolutePosition();
    InstallNetNotices();
}

FlimbsGameBase::~FlimbsGameBase()
{
    // The recording so far stays on the disk (it is committed when its writer closes).
    GameClient::CloseRecording();
}

void FlimbsGameBase::Update()
{
    // Commands run before the children, so the child windows update on this frame's state.
    RunClientCommands();
    PrimContainer::Update();
}

void FlimbsGameBase::ResetForLevel()
{
    // Clears only what belongs to the level. Players, messages and the connection stay, unlike in
    // CloseCommon, because the session goes on.
    GameClient::DiscardTempRecording();
    CommandState().ClearForLevel();
    SessionGame().ResetLevel();
    CloseLevelLoadingWindow();
    // The window stays shown: only shown windows are updated, and this one runs the
    // session. The HUD, opened in front of it for the level, covers it.
}

void FlimbsGameBase::CloseCommon()
{
    CloseLevelHud();
    CloseLevelLoadingWindow();
    CloseNetLoadThrobber();
    GameClient::DiscardTempRecording();
    ResetCommandState();
    SessionGame().ResetLevel();
    Controller().messages.Clear(false);
    Controller().players.clear();
    // Reset together with the player list, so it cannot be left pointing to a player that was just
    // removed.
    Controller().localPlayer = nullptr;
    Controller().sessionKind = kSessionLocal;
    Controller().matchKind = 0;
    // The file layer keeps no cached files, so there are none to release here.
}

void FlimbsGameBase::Close()
{
    CloseCommon();
    PrimContainer::Close();
}

// ---- FlimbsGameClientBase -----------------------------------------------------------------

FlimbsGameClientBase::FlimbsGameClientBase() : client_(std::make_unique<GameClient>())
{
    SetCurrentClient(client_.get());
    // The signal can fire while the client is at work, so nothing is closed here; the flags wait
    // for the next Update, which acts on them before it touches the client.
    client_->SignalStatusText.connect([this](const std::string& text) {
        disconnected_ = true;
        // An empty text: the player leaves the level (the in-game menu's Exit).
        if (text.empty())
            leaving_ = true;
        else {
            // failed_ is not reset, so failure_ keeps the first text for the whole session, while
            // problem_ takes a new text once the last one has been cleared.
            if (!failed_) {
                failed_ = true;
                failure_ = text;
            }
            if (problem_.empty())
                problem_ = text;
        }
    });
}

FlimbsGameClientBase::~FlimbsGameClientBase()
{
    // Another session may have registered its client by now; only our own entry is removed.
    if (CurrentClient() == client_.get())
        SetCurrentClient(nullptr);
    client_.reset();
}

void FlimbsGameClientBase::EndWithProblem(const std::string& text)
{
    WriteLog("The session ended: %s\n", text.c_str());
    Close();
    ShowFrontEndMenus();
    // After the close, which empties the message log: the line stays for the player.
    const std::string shown = TranslateText(text);
    Controller().messages.Add(shown, -2);
    soundManager.PlayEffect(12, 1.0f);
    ShowMessageBox(TranslateText("Network Problem"), shown);
}

bool FlimbsGameClientBase::RunSessionActions()
{
    // A failure goes before a finished load: if both are due in the same frame, the started action
    // is dropped.
    if (failed_ && failureHandler_) {
        // Taken first: the handler usually closes this session.
        const auto handler = std::move(failureHandler_);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly to keep
        // the handler from running twice.
        failureHandler_ = nullptr;
        problem_.clear(); // the handler tells the player
        startedAction_ = nullptr;
        handler(failure_);
        return true;
    }
    // Waits until the session game names a loaded level; after a disconnect the action no longer
    // runs.
    if (startedAction_ && !disconnected_ && !SessionGame().LoadedLevel().name.empty()) {
        // Moved into a local first, so the running function does not depend on a member that it
        // may replace or destroy.
        const auto action = std::move(startedAction_);
        startedAction_ = nullptr;
        // The screen that started the session is gone: later problems end the session as
        // any other, with the front end's menus.
        failureHandler_ = nullptr;
        action();
        return true;
    }
    return false;
}

void FlimbsGameClientBase::Update()
{
    if (RunSessionActions())
        return;
    if (!problem_.empty() && !closing_) {
        // Taken out before EndWithProblem closes the session, so the same problem is not reported
        // again on a later update.
        const std::string text = std::move(problem_);
        problem_.clear();
        EndWithProblem(text);
        return;
    }
    if (leaving_) {
        leaving_ = false;
        Close();
        ShowFrontEndMenus();
        return;
    }
    // Asked anew before each pump, since pumping, a command or a child window can disconnect or
    // close the session halfway through the frame.
    const auto working = [this] { return client_ && !closing_ && !disconnected_; };
    if (working())
        client_->Pump();
    if (!closing_ && !disconnected_) {
        RunClientCommands();
        PrimContainer::Update();
    }
    if (working())
        client_->Pump();
}

void FlimbsGameClientBase::Close()
{
    Controller().players.clear();
    Controller().localPlayer = nullptr;
    FlimbsGameBase::Close();
    // From here on Update neither pumps nor runs commands, even if the window is updated again
    // before it is destroyed.
    closing_ = true;
}

void FlimbsGameClientBase::SubscribeStatus(std::function<void(const std::string&)> handler)
{
    if (GameClient* client = CurrentClient())
        client->SignalStatusText.connect(std::move(handler));
}

void FlimbsGameClientBase::RunLevelRequest(const LevelRequest& request)
{
    if (!request.run || !client_)
        return;
    // The request's own error callback has priority; without one the session's failure handler is
    // used up, and with neither the failure is only logged.
    try {
        request.run(*client_);
    } catch (const GameException& failure) {
        WriteLog("%s\n", failure.what());
        if (request.onError)
            request.onError(failure.what());
        else if (failureHandler_) {
            const auto handler = std::move(failureHandler_);
            failureHandler_ = nullptr;
            handler(failure.what());
        }
    }
}

// ---- FlimbsGameHost -----------------------------------------------------------------------

FlimbsGameHost::FlimbsGameHost(int port, bool networked)
{
    // The server must exist before the client connects: with port 0 the real number is known only
    // from server_->Port().
    server_ = std::make_unique<GameServer>(networked, port);
    SetCurrentServer(server_.get());
    client_->ConnectLocal(server_->Port());
}

FlimbsGameHost::~FlimbsGameHost()
{
    if (CurrentServer() == server_.get())
        SetCurrentServer(nullptr);
    // Runs before the base destructor, so the server goes before the client does.
    server_.reset();
}

void FlimbsGameHost::Update()
{
    // The server runs on both sides of the client's update, so a request the client makes in this
    // frame can be handled at once. closing_ is tested again because the client's update may have
    // closed the session.
    if (server_ && !closing_)
        server_->Update(true);
    FlimbsGameClientBase::Update();
    if (server_ && !closing_)
        server_->Update(true);
}

void FlimbsGameHost::Close()
{
    FlimbsGameClientBase::Close();
    // Only the registration ends here; the server object itself lives until the destructor.
    if (CurrentServer() == server_.get())
        SetCurrentServer(nullptr);
}

void FlimbsGameHost::HostLevel(const std::string& levelName)
{
    // The reset comes before the checks, so when either exception is thrown the previous level is
    // already cleared.
    ResetForLevel();
    SessionLevelInfo info;
    if (!SessionGame().ResolveLevel(levelName, info)) {
        const std::string& problem = SessionGame().LevelProblem();
        throw GameException(problem.empty() ? "Couldn't get level info" : "Couldn't get level info: " + problem);
    }
    if ((info.kind == 2 || info.kind == 3) && !g_editorMode && !SessionGame().EditorTest())
        throw GameException("This level is set to only allow editing.");
    SessionGame().StartLevelMusic(0.5f);
    ShowLevelLoadingWindow(TranslateText("Loading") + " " + (info.title.empty() ? levelName : info.title));
    server_->LoadLevel(info);
}

// ---- FlimbsGameMultiClient ----------------------------------------------------------------

FlimbsGameMultiClient::FlimbsGameMultiClient(const std::string& address, int port)
{
    client_->ConnectDirect(address, port);
}

FlimbsGameMultiClient::FlimbsGameMultiClient(int hostClientId)
{
    // Only the way of connecting differs; from here on the session runs like a direct one.
    client_->ConnectViaWorldServer(hostClientId);
}

// ---- FlimbsPlayer -------------------------------------------------------------------------

FlimbsPlayer::FlimbsPlayer(const std::string& playbackPath) : path_(playbackPath), startedMs_(SteadyMilliseconds())
{
    GameClient::ClearPlaybackSlots();
    // If this throws, the destructor does not run, so the playback state is switched on only
    // below, after the load has succeeded.
    GameClient::LoadPlayback(playbackPath);
    SetLagSetting(60);
    CommandState().sessionKind = kPlaybackPlaying;
    SetPlaybackRunning(true);
    Controller().playbackRunning = 1;
    client_ = std::make_unique<GameClient>();
    SetCurrentClient(client_.get());
    // The playback HUD lives as long as the session: it goes with this window.
    if (Primitive* controls = MakePlaybackControls())
        AddChild(controls);
}

FlimbsPlayer::~FlimbsPlayer()
{
    if (CurrentClient() == client_.get())
        SetCurrentClient(nullptr);
    // Undoes what the constructor switched on, so the next session starts as a live one.
    GameClient::ClearPlaybackSlots();
    CommandState().sessionKind = kSessionLive;
    SetPlaybackRunning(false);
    Controller().playbackRunning = 0;
    client_.reset();
}

void FlimbsPlayer::Update()
{
    FlimbsGameBase::Update();
    if (reported_ || CommandState().sessionKind != kPlaybackFinished)
        return;
    // Set before the result is written, so the finished state, which lasts over many frames, is
    // logged once.
    reported_ = true;
    PlaybackRunResult result;
    result.ok = true;
    // Measured from the construction of this window, loading included: 2500 ms gives 2.5.
    result.seconds = (SteadyMilliseconds() - startedMs_) / 1000.0;
    FillPlaybackOutcome(result);
    WriteLog("%s\n", PlaybackResultLine(path_, result).c_str());
}

void FlimbsPlayer::Close()
{
    FlimbsGameBase::Close();
}
