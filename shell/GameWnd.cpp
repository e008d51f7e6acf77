/*
 * Carries the program from start to end. Init reads the options, claims the player folder and
 * starts the services; Run opens what the command line named and then repeats one pass until a
 * quit arrives: window events, clock, input, drawing. Run needs a successful Init, because it uses
 * the window made there, while main calls Shutdown in either case. The flags set on the way,
 * handedOver_ and leftWorkersRunning_, decide how much Shutdown takes down and how the process
 * ends.
 */
#include "shell/GameWnd.h"
#include "shell/PlayLayout.h"

#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/GlobalConfig.h"
#include "app/JvsBoard.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "editor/EditorServices.h"
#include "editor/EditorToolBar.h"
#include "frontend/FrontEndServices.h"
#include "frontend/campaign/PreviewWorkers.h"
#include "game/GameServices.h"
#include "view/GameViewPort.h"
#include "view/ViewCover.h"
#include "game/WorldUpdate.h"
#include "gui/GuiServices.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "hud/HudServices.h"
#include "hud/HudWindow.h"
#include "levelmodel/MapEditor.h"
#include "media/DXManager.h"
#include "media/InputClock.h"
#include "media/InputDispatch.h"
#include "media/KBManager.h"
#include "media/KeyTables.h"
#include "media/MSManager.h"
#include "media/MediaServices.h"
#include "media/PADManager.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "multiplayer/MultiplayerServices.h"
#include "net/NetServices.h"
#include "platform/gfx/Resources.h"
#include "platform/input/InputSystem.h"
#include "platform/steam/Steam.h"
#include "platform/window/Desktop.h"
#include "platform/window/MainWindow.h"
#include "session/SessionServices.h"
#include "shell/ShellKeys.h"
#include "shell/SplashScreen.h"
#include "app/WindowPlacement.h"
#include "app/XmlUtil.h"
#include "world/TrapDraw.h"
#include "world/WorldServices.h"

#include <google/protobuf/stubs/common.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <time.h>
#include <unistd.h>

// Holds for one drawn frame: RenderFrame hands it to ClearFrame and lowers it. A frame given up
// before the clear leaves the request standing for the next one.
bool stencilClearRequested = false;

namespace {

// The process's CPU time (all threads) and the wall clock, in seconds.
struct LoopCost {
    double cpuSeconds = 0;
    double wallSeconds = 0;

    // The steady clock counts from an arbitrary point, so only the difference of two readings
    // means anything. CPU time sums all threads and can exceed the wall time.
    static LoopCost Now()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9, std::chrono::duration<double>(wall).count()};
    }
    LoopCost operator-(const LoopCost& start) const
    {
        return {cpuSeconds - start.cpuSeconds, wallSeconds - start.wallSeconds};
    }
};

constexpr const char* kPlayerFolderLockName = "flimbs.lock";
// How long a second game keeps asking the first to come to the front: about two seconds.
constexpr int kRaiseAttempts = 20;
constexpr std::chrono::milliseconds kRaiseRetryPause{100};
// How long the shutdown waits for the level previews' workers.
constexpr std::chrono::milliseconds kPreviewWorkerWait{2000};
// A look for raise requests is a system call, too dear for every frame: a request waits this long at most.
constexpr uint32_t kRaisePollMilliseconds = 100;

// Unsigned subtraction keeps the result right when the millisecond counter wraps once in between.
uint32_t ElapsedSince(uint32_t t0)
{
    return SteadyMilliseconds() - t0;
}

// The window goes where it was last (or centred), its client area the back buffer's size.
void PlaceMainWindow(platform::MainWindow& window)
{
    const WindowPlacement stored = ReadGlobalConfigWindow();
    const platform::DisplaySize desktop = platform::DesktopSize();
    // The back buffer's size wins over the stored one when it is known. A stored corner at (100,
    // 50) with a 1280x720 back buffer asks for 100, 50, 1380, 770, which FitOnDesktop may still
    // change.
    const int width = DXManager::screenWidth > 0 ? DXManager::screenWidth : stored.client.right - stored.client.left;
    const int height = DXManager::screenHeight > 0 ? DXManager::screenHeight : stored.client.bottom - stored.client.top;
    const WindowRect wanted{stored.client.left, stored.client.top, stored.client.left + width,
                            stored.client.top + height};
    const WindowRect rect = FitOnDesktop(wanted, stored.centre, desktop.width, desktop.height);
    window.SetPlacement({rect.left, rect.top, rect.right, rect.bottom});
    WriteLog("Window %dx%d at (%d, %d), %s\n", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top,
             DXManager::IsWindowed() ? "windowed" : "full screen");
}

uint32_t ClockNowForInput()
{
    return gameClock.Now();
}

// The rows of the game's (or the editor's) view while it is shown; false when none is.
bool GameViewRows(int& top, int& bottom)
{
    const Primitive* view = FindOpenWindow(GameViewPort::kWindowName);
    if (!view || !view->visible || !view->active)
        return false;
    const FloatRect& area = view->rect;
    // Converting an infinite or NaN float to int is undefined, so such a rectangle counts as no
    // view.
    if (!std::isfinite(area.top) || !std::isfinite(area.bottom))
        return false;
    // Rounded outwards so that partly covered rows belong to the view: 10.4 to 700.2 becomes 10 to
    // 701.
    top = static_cast<int>(std::floor(area.top));
    bottom = static_cast<int>(std::ceil(area.bottom));
    return bottom > top;
}

} // namespace

GameWnd::GameWnd()
{
    layoutFile_.SetExtraPieces(CollectPlayPieces);
}

GameWnd::~GameWnd() = default;

void GameWnd::ShowMessage(const std::string& caption, const std::string& text, bool owned)
{
    platform::MainWindow* window = Window();
    // Before the window exists the box has no owner, which lets Init report problems ahead of
    // StartServices.
    platform::ShowSystemMessageBox(caption, text, owned && window && window->IsCreated() ? window : nullptr);
}

// Both option checks come before the player folder is claimed, so a call for help does not disturb
// a running game. False has several meanings, which main tells apart by HelpShown and HandedOver:
// asked-for help and a hand-over end with exit code 0, an unknown option or a failed start with 1.
bool GameWnd::Init()
{
    const uint32_t t0 = SteadyMilliseconds();
    ParseCommandLine(options);
    if (!options.unknownOption.empty()) {
        WriteLog("Command line: unknown option [%s]; nothing started\n", options.unknownOption.c_str());
        ShowMessage("Flimbs Help", "Unknown option " + options.unknownOption + "\n" + kCommandLineHelp, false);
        return false;
    }
    if (options.showHelp) {
        helpShown_ = true;
        ShowMessage("Flimbs Help", kCommandLineHelp, false);
        return false;
    }
    if (!ClaimPlayerFolder()) {
        // Makes Shutdown return at once, since none of the services were started.
        handedOver_ = true;
        return false;
    }
    try {
        // After an exception main still calls Shutdown, so the members used there must cope with a
        // start that stopped halfway.
        StartServices(t0);
    } catch (const GameException& error) {
        WriteLog("%s\n", error.what());
        ShowMessage("Exception", error.Message(), true);
        return false;
    }
    return true;
}

// True means this process goes on: with the lock, without it where locking is unavailable, or
// beside another game under -m. False means another game holds the folder and this one ends,
// whether or not the other could be reached.
bool GameWnd::ClaimPlayerFolder()
{
    const std::string root = GetUserRoot();
    std::error_code ignored;
    // The lock file lies in this folder, so the folder has to exist first.
    std::filesystem::create_directories(root, ignored);
    const std::string path = root + "/" + kPlayerFolderLockName;
    switch (playerFolderLock_.Acquire(path)) {
    case platform::InstanceLock::Result::Acquired:
        return true;
    case platform::InstanceLock::Result::Unavailable:
        WriteLog("The player folder %s cannot be locked: another game on it would go unnoticed\n", root.c_str());
        return true;
    case platform::InstanceLock::Result::HeldElsewhere:
        break;
    }
    // The process number serves only the log lines below.
    const int other = int(platform::InstanceLock::Holder(path));
    if (options.allowMultiple) {
        WriteLog("Another game (process %d) uses the player folder %s; started anyway (-m): saves may overwrite "
                 "each other\n",
                 other, root.c_str());
        return true;
    }
    // The other game may still be starting: its raise requests are heard once its window shows.
    const std::string socket = platform::RaiseSocketPath(root);
    // Stops at the first request that gets through. Each failed try is followed by a pause of 100
    // ms, so 20 failures take about two seconds.
    bool raised = false;
    for (int attempt = 0; attempt < kRaiseAttempts && !raised; ++attempt) {
        raised = platform::SendRaiseRequest(socket);
        if (!raised)
            std::this_thread::sleep_for(kRaiseRetryPause);
    }
    WriteLog("Another game (process %d) uses the player folder %s: %s; this one ends (-m starts it anyway)\n", other,
             root.c_str(), raised ? "it was asked to come to the front" : "it could not be asked to come to the front");
    return false;
}

void GameWnd::StartServices(uint32_t t0)
{
    SetInputClock(ClockNowForInput);
    DXManager::SetClockProvider([] { return static_cast<double>(gameClock.Now()); });

    programFolder = ProgramFolderFromExecutable();
    SetProgramFolder(programFolder);
    // Relative file names are looked up from the working directory, so the process moves to the
    // program folder; a failure is logged and the start goes on.
    if (chdir(programFolder.c_str()) != 0)
        WriteLog("Cannot enter the program folder %s\n", programFolder.c_str());
    WriteLog("Path set %d\n", ElapsedSince(t0));

    GameStartOptions start;
    start.programFolder = programFolder;
    start.input = true;
    start.startMs = t0;
    // Runs inside Start once the window is there, and creates the splash screen that keyBindings
    // closes. keyBindings uses splash_ without a check, so this callback has to run first.
    start.windowMade = [this](platform::MainWindow& window) {
        window.SetCloseRequestHandler([] { return EditorAllowsClose(); });
        splash_ = std::make_unique<SplashScreen>();
        splash_->Show();
    };
    start.keyBindings = [this] {
        BindShellKeys();
        splash_->Close();
    };
    AllowPreviewWorkers();
    startup_.Start(start);

    platform::MainWindow& window = *startup_.Window();
    // Placed after the services have started, when DXManager may hold the back buffer's size, and
    // before Show, so the window does not appear in one spot and jump to another.
    PlaceMainWindow(window);
    window.Show();
    window.Raise();
    // The path must be built from the same root as in ClaimPlayerFolder, or a second game would
    // send its request to a socket nobody reads.
    raiseRequests_.Start(platform::RaiseSocketPath(GetUserRoot()));

    StartPromoCheck();

    if (const char* port = std::getenv("FLIMBS_JVS_PORT"); port && *port) {
        jvs_ = std::make_unique<JvsBoard>();
        if (!jvs_->Open(port)) {
            WriteLog("JVS board not found on %s\n", port);
            // A null jvs_ is how PollInput knows there is no board to serve.
            jvs_.reset();
        }
    }

    WriteLogChannel(1, "all initialization complete..\n");
    gameClock.Start();
    WriteLog("Game ready %d\n", ElapsedSince(t0));
    running = true;
}

// False can also mean that the last look was under 100 ms ago; a waiting request is then picked up
// by a later pass.
bool GameWnd::RaiseRequested()
{
    const uint32_t now = SteadyMilliseconds();
    if (now - raisePolledAt_ < kRaisePollMilliseconds)
        return false;
    raisePolledAt_ = now;
    return raiseRequests_.Poll() > 0;
}

// Carries out at most one action from the command line, shows what has to be told, then loops
// until a quit. The returned code is exitCode_, which becomes 1 when a headless playback fails.
int GameWnd::Run()
{
    gameClock.Start();
    CommandLineOptions actions;
    ParseCommandLine(actions);
    bool acted = false;
    std::string refusal; // why the file named on the command line was not opened
    std::string copyOffer; // a level sent from outside the level folders, offered to copy in
    bool copyForEditing = false;
    // Only the first matching branch runs: +connect goes before -l, and -l before -e. An action
    // that fails leaves acted false, so the intro comes up and the player is not left without a
    // screen.
    if (actions.connectPort >= 0)
        acted = ConnectToServer(actions.connectPort);
    else if (!actions.launchFile.empty() && IsPlaybackFileName(actions.launchFile) && platform::IsHeadless()) {
        // Nobody can watch: the playback is verified at full speed, its result line written,
        // and the game ends (with exit code 1 when the file could not be played).
        if (!VerifyPlayback(actions.launchFile))
            exitCode_ = 1;
        // The loop below is still entered; it finds the quit when it pumps events. Setting acted
        // keeps the intro from being started for a run that is about to end.
        platform::RequestQuit();
        acted = true;
    } else if (!actions.launchFile.empty()) {
        // A playback is opened by its own path; a level by its game path.
        const std::string level = IsPlaybackFileName(actions.launchFile)
                                      ? actions.launchFile
                                      : CommandLineLevelName(actions.launchFile, &refusal);
        // An empty level means the path was refused, and only then is a copy offered. A level that
        // was found but did not start gets no such offer.
        acted = !level.empty() && LaunchLevelAsHost(level);
        if (level.empty() && !refusal.empty() && LevelFileCanBeCopiedIn(actions.launchFile))
            copyOffer = actions.launchFile;
    } else if (!actions.editFile.empty()) {
        const std::string level = CommandLineLevelName(actions.editFile, &refusal);
        std::string reason;
        acted = !level.empty() && EditLevel(level, &reason);
        // Here refusal is reused for the editor's own failure. The test for an empty level below
        // keeps that case from being offered as a copy.
        if (!level.empty() && !acted)
            refusal = "The level editor could not open " + actions.editFile + ".\n\n" + reason;
        if (level.empty() && !refusal.empty() && LevelFileCanBeCopiedIn(actions.editFile)) {
            copyOffer = actions.editFile;
            copyForEditing = true;
        }
    }
    if (!acted)
        ShowIntro();
    // What start-up met (a player folder that cannot be written, a damaged configuration or
    // profile) is told once, in front.
    for (const std::string& notice : startup_.Notices())
        ShowMessageBox("Error", notice, {}, true);
    // The refusal stands in front of the intro and the menus until the player answers it.
    if (!copyOffer.empty())
        OfferLevelCopy(copyOffer, copyForEditing);
    else if (!refusal.empty())
        ShowMessageBox("Error", refusal, {}, true);
    else if (const std::string notice = LooseArgumentNotice(actions); !notice.empty()) {
        WriteLog("Command line: [%s] is neither an option nor an option's value; not opened\n",
                 actions.looseArgument.c_str());
        ShowMessageBox("Flimbs Help", notice + "\n\n" + kCommandLineHelp, {}, true);
    } else
        RaiseMessageBoxes(); // one the launch showed itself

    // Taken after the start-up and the command line's action, so the figures cover the loop alone.
    const LoopCost loopStart = LoopCost::Now();
    // What the loop has drawn and what it cost: the whole-program benchmark measures the
    // stretch between a "so far:" line (asked for by SIGUSR1) and the "ended after" one.
    const auto logLoopFigures = [&](const char* lead) {
        const LoopCost spent = LoopCost::Now() - loopStart;
        WriteLog("Main loop %s %u frames, %.3f s of CPU, %.3f s\n", lead, framesDrawn_, spent.cpuSeconds,
                 spent.wallSeconds);
    };
    for (;;) {
        // Checked ahead of everything else in the pass, so no input is read and no frame is drawn
        // once the quit has arrived.
        if (Window()->PumpEvents() == platform::PumpResult::Quit) {
            logLoopFigures("ended after");
            return exitCode_;
        }
        if (platform::LoopReportRequested())
            logLoopFigures("so far:");
        gameClock.Update();
        // In the background each pass waits 10 ms, which holds the loop to about 100 passes a
        // second and leaves the processor to other programs.
        if (!Window()->IsForeground())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (RaiseRequested()) {
            Window()->Restore();
            Window()->Raise();
            WriteLog("Raise request: the window is brought to the front\n");
        }
        PollInput();
        platform::steam::RunCallbacks();
        // Changes made since the last pass are gathered in one flag, so they cost a single
        // StoreStats.
        if (platform::steam::statsChanged) {
            platform::steam::StoreStats();
            platform::steam::statsChanged = false;
        }
        RenderFrame();
        heapPages_.Update();
    }
}

void GameWnd::OfferLevelCopy(const std::string& path, bool forEditing)
{
    const std::string folder = GetUserPath("Level");
    const std::string text = "The level " + path + " lies outside the game's level folders (" + folder + " and " +
                             GetProgramFolder() + "/Level).\n\nCopy it into " + folder + " and open it?";
    // Captured by value, so the handler needs nothing from this call's locals when the player
    // answers. No has no handler, and nothing is copied then.
    const auto copyAndOpen = [path, forEditing](Primitive*, Button*) {
        std::string failure;
        const std::string level = CopyLevelIntoPlayerFolder(path, &failure);
        // A failed copy returns before any window is deactivated, so the menus behind the box stay
        // usable.
        if (level.empty()) {
            ShowMessageBox("Error", failure, {}, true);
            return;
        }
        // The front end shown meanwhile makes way, as when a level is chosen in its menus.
        DeactivateAllWindowsButMessageBoxes();
        std::string reason;
        // The windows were deactivated just above, so a failed start must bring the intro back
        // before the error shows. Only EditLevel fills reason; for a launch it stays empty and the
        // message ends with a full stop.
        if (forEditing ? !EditLevel(level, &reason) : !LaunchLevelAsHost(level)) {
            ShowIntro();
            ShowMessageBox("Error",
                           (forEditing ? "The level editor could not open " : "The game could not start ") + level +
                               (reason.empty() ? "." : ".\n\n" + reason),
                           {}, true);
        }
    };
    ShowMessageBox("Open Level", text, {{TranslateText("Yes"), copyAndOpen}, {TranslateText("No"), nullptr}}, true);
}

// The order matters: the devices are read, their events are collected and dispatched, and only
// then does the GUI take its input for the frame, so it sees the state those events left behind.
void GameWnd::PollInput()
{
    float listenerX = 0.0f, listenerY = 0.0f;
    GameViewCentre(listenerX, listenerY);
    soundManager.SetListenerPosition(listenerX, listenerY);

    const platform::InputSystem* input = startup_.Input();
    // A missing input system counts as being in the background.
    const bool foreground = input && input->IsForeground();
    kbManager.Update();
    // In the background no window may keep hold of the pointer. The release is repeated after the
    // device steps, so a capture taken during one of them does not last.
    if (!foreground)
        ReleaseAllPointerCaptures();
    msManager.Update();
    if (!foreground)
        ReleaseAllPointerCaptures();
    if (foreground)
        padManager.Update();
    else
        ReleaseAllPointerCaptures();
    // Runs in the background as well: the pads are not read then, but events already waiting are
    // still delivered.
    padManager.DispatchEvents();

    std::vector<InputEvent> events;
    // Keyboard events are put into the list ahead of the mouse events of the same pass.
    kbManager.CollectEvents(events);
    msManager.CollectEvents(events);
    DispatchInputEvents(events, kbManager, msManager);

    // Handling the events may have taken time, so the clock is read again for the GUI and for the
    // frame drawn next.
    gameClock.Update();
    UpdateGuiFrameInput();

    if (jvs_)
        jvsLog_.Pass(*jvs_);
}

// Draws one frame in two scenes, the windows and then the cursor, and presents it. Each early
// return skips EndFrame and framesDrawn_, so a frame that was not drawn counts in neither figure.
void GameWnd::RenderFrame()
{
    frameRate_.BeginFrame(gameClock.now);
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return;
    // A device waiting for a reset is reset, and the frame goes on if that works. A lost device is
    // drawn to all the same, while any other error gives the frame up.
    const gfx::HRESULT level = device->TestCooperativeLevel();
    if (level == gfx::D3DERR_DEVICENOTRESET) {
        if (DXManager::ResetDevice() < 0)
            return;
    } else if (level < 0 && level != gfx::D3DERR_DEVICELOST) {
        return;
    }

    device->BeginScene();
    ClearFrame(*device, clearColour, stencilClearRequested);
    stencilClearRequested = false;
    device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
    device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
    device->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);

    // The state the windows start from: blending on and depth test off, so what is drawn later
    // covers what came before. The alpha test is off, but its values are preset: a window that
    // turns it on drops pixels with an alpha of 15 or less.
    device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(gfx::D3DRS_ALPHAREF, 15);
    device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
    device->SetRenderState(gfx::D3DRS_ALPHAFUNC, gfx::D3DCMP_GREATER);
    device->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    // The rows around the view (every row on a screen without one) are kept from frame to
    // frame while what is drawn on them stays the same.
    int viewTop = 0, viewBottom = 0;
    // The result is not needed: without an open, visible view both rows stay 0.
    GameViewRows(viewTop, viewBottom);
    device->BeginKeptRows(viewTop, viewBottom);
    DrawGuiWindows();
    device->EndKeptRows();

    const uint32_t now = gameClock.now;
    std::string rateLine;
    // rateDisplay goes first; the line with the tile counts appears only when it is not 1 and the
    // statistics are enabled.
    if (rateDisplay == 1)
        rateLine = "fps " + std::to_string(FramesPerSecond()) + " time: " + std::to_string(now);
    else if (frameStatistics.enabled)
        rateLine = "fps " + std::to_string(FramesPerSecond()) + " - bg " + std::to_string(BackgroundTilesDrawn()) +
                   " - tot " + std::to_string(frameStatistics.total);
    if (!rateLine.empty()) {
        const float width = static_cast<float>(DXManager::screenWidth);
        const float height = static_cast<float>(DXManager::screenHeight);
        // Positions are given on a 1024x768 grid and stretched to the screen. At 1920x1080 the
        // scale is 1080 / 768, about 1.41, and the light text starts at x = 33.75.
        const float scale = UiScaleFor(DXManager::screenWidth, DXManager::screenHeight);
        // The dark copy goes first, one grid unit to the right and below, and serves as a shadow
        // that keeps the light text readable on any background.
        DrawRateLine(rateLine, width * 19 / 1024, height * 746 / 768, 0xA0000000u, scale);
        DrawRateLine(rateLine, width * 18 / 1024, height * 745 / 768, 0xA0FFFFFFu, scale);
    }
    device->EndScene();

    // Waits until the graphics processor has finished the windows, so that frames do not queue up
    // and delay what the player sees of the input. GetData returns S_FALSE while work is pending;
    // success or an error ends the wait. Without query support the wait is skipped.
    gfx::Query* query = nullptr;
    if (device->CreateQuery(gfx::D3DQUERYTYPE_EVENT, &query) >= 0 && query) {
        if (query->Issue(gfx::D3DISSUE_END) >= 0)
            while (query->GetData(nullptr, 0, gfx::D3DGETDATA_FLUSH) == gfx::S_FALSE) {
            }
        query->Release();
    }

    // The cursor has a scene of its own after the wait, so it is drawn as late as possible before
    // Present.
    device->BeginScene();
    DrawCursor();
    device->EndScene();

    DXManager::Present();
    if (const platform::MainWindow* window = Window())
        layoutFile_.AfterFrame(*window);
    if (DXManager::IsMovieRecording())
        CaptureRecordedFrame();
    frameRate_.EndFrame();
    ++framesDrawn_;
}

// The leading :: picks the global function; without it the name would refer to this member.
void GameWnd::UpdateWorld()
{
    ::UpdateWorld(UpdateGlobalPopup);
}

// Takes things down roughly against the order of the start: background work first, then the editor
// and the services, the window, the store and the files. It also runs after a failed Init.
void GameWnd::Shutdown()
{
    // Nothing was started, and the log is the running game's.
    if (handedOver_)
        return;
    StopPromoCheck();
    raiseRequests_.Stop();
    // The result is the number of workers still busy after two seconds. With none left, the
    // teardown below can destroy what they used.
    if (StopPreviewWorkers(kPreviewWorkerWait) > 0) {
        // A worker may still use the file manager, the trap specs or the image codecs: they
        // stay, and the process ends without destroying them.
        WriteLog("The game ends with its services standing\n");
        // main reads this flag and ends through std::_Exit, which runs no destructors of global
        // objects a worker may still be using.
        leftWorkersRunning_ = true;
        return;
    }
    jvs_.reset();
    // The level editor's objects and windows go while the GUI and the image cache still
    // stand (the services' undoing releases the windows).
    ShutdownEditor();
    startup_.StopServices();
    SetInputClock(nullptr);

    WriteLog("Destroying Window....\n");
    // The splash screen can still be there when the start failed before the key bindings were
    // made. It goes before the main window does.
    if (splash_)
        splash_->Close();
    splash_.reset();
    startup_.CloseWindow();

    WriteLog("Steam Destroy....\n");
    startup_.CloseStore();

    WriteLog("xmlCleanupParser....\n");
    XmlCleanupLibrary();

    WriteLog("fileManager....\n");
    startup_.CloseFiles();

    WriteLog("CoUninitialize....\n");
    WriteLog("protobuf....\n");
    // Frees the library's global data, so no protobuf message may be used from here on.
    google::protobuf::ShutdownProtobufLibrary();
    WriteLog("[night falls, and once again peace fills the land....]\n");
    // Released last: until then a second game on this folder finds it taken, and so does not start
    // reading files this one may still be writing.
    playerFolderLock_.Release();
}
