/*
 * Connects the session to the rest of the game. At start-up it fills the hooks through which the
 * statistics and the simulation ask about the match; after that it starts levels and playbacks.
 * LaunchLevelAsHost opens a host window and hands it a request to run, and a failure of that
 * request comes back through SessionFailed, which leads to the front end. The remaining functions
 * pass on small pieces of session state, such as the callback that runs once when a playback is
 * left.
 */
#include "session/SessionServices.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "net/NetServices.h"
#include "net/StatsSnapshot.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "session/MatchStats.h"
#include "session/PlaybackRunner.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"
#include "world/WorldState.h"

#include <cstdio>

namespace {

PlaybackReturnCallback playbackReturn = nullptr;
bool readyMarksShown = false;

} // namespace

void InstallSessionHooks()
{
    SetStatsSnapshotSource(GatherStatsSnapshot);
    SetStatsMatchFacts(SessionStatsMatchFacts());
    InstallSessionGameHooks();
}

void InstallNetNotices()
{
    // Notices of the network layer go to the game's message log as local notices.
    SetNetNoticeSink([](const std::string& text) { Controller().messages.Add(text, -2); });
}

namespace {

// When the session fails: its window closes, the front end returns and the message shows.
void SessionFailed(const std::string& error)
{
    // The cast gives null when no such window is open or it is of another type; closing is then
    // skipped and the front end still shows.
    if (auto* session = dynamic_cast<FlimbsGameBase*>(FindOpenWindow("FlimbsGameBase")))
        session->Close();
    ShowFrontEndMenus();
    if (!error.empty())
        ShowMessageBox("Error", error);
}

} // namespace

bool IsPlaybackFileName(const std::string& name)
{
    return EndsWithNoCase(name, ".flimbs");
}

bool VerifyPlayback(const std::string& path)
{
    const PlaybackRunResult result = RunPlaybackFile(path);
    const std::string line = PlaybackResultLine(path, result);
    WriteLog("%s\n", line.c_str());
    std::printf("%s\n", line.c_str());
    // Flushed at once because main may end through std::_Exit, which writes out no buffered
    // output.
    std::fflush(stdout);
    return result.ok;
}

bool LaunchLevelAsHost(const std::string& levelFile)
{
    InstallNetNotices();
    if (IsPlaybackFileName(levelFile)) {
        try {
            OpenWindow(new FlimbsPlayer(levelFile), true);
        } catch (const GameException& failure) {
            WriteLog("%s\n", failure.what());
            ShowMessageBox("Error", failure.what());
            return false;
        }
        return true;
    }
    FlimbsGameHost* host = nullptr;
    try {
        host = new FlimbsGameHost(0, false);
    } catch (const GameException& failure) {
        WriteLog("%s\n", failure.what());
        return false;
    }
    OpenWindow(host, true);
    LevelRequest request;
    // The closure holds its own copy of the file name, so it does not depend on the caller's
    // string.
    request.run = [host, levelFile](GameClient&) { host->HostLevel(levelFile); };
    request.onError = SessionFailed;
    host->RunLevelRequest(request);
    // True means only that the host exists and the request was handed over; a later failure
    // reaches SessionFailed, not this result.
    return true;
}

// Every level runs under a client of its session; once it is connected the match knows the
// player's name and avatar.
bool MatchClientRunning()
{
    const GameClient* client = CurrentClient();
    return client && client->HasStream();
}

void SendAvatarToMatch()
{
    GameClient* client = CurrentClient();
    if (!client || !client->HasStream())
        return;
    client->SendAvatar(CurrentProfile().AvatarDataPath());
}

bool AutoCheckpointRequested()
{
    return CommandState().checkpoint;
}

void SetPlaybackReturnCallback(PlaybackReturnCallback callback)
{
    playbackReturn = callback;
}

bool RunPlaybackReturnCallback()
{
    const PlaybackReturnCallback callback = playbackReturn;
    // Cleared before the call, so a callback that sets a new one does not have it wiped
    // afterwards.
    playbackReturn = nullptr;
    if (!callback)
        return false;
    callback();
    return true;
}

bool IsPlayerReadyMarkOff()
{
    return readyMarksShown;
}

void SetPlayerReadyMarkOff(bool shown)
{
    readyMarksShown = shown;
}
