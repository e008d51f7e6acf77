/*
 * Brings the whole game up in Start and takes it down in Stop. Start makes the folders, window and
 * files first, then the parameter file and the store, then the display and the services that read
 * game data through the global file manager. Flags for the services, display, input, network and
 * store record how far the start came, and the stop functions read them to undo just those parts.
 * A failing step throws out of Start, and the object stays valid for Stop or the destructor to
 * clean up. Faults the game can live with are collected as notices instead.
 */
#include "frontend/GameStartup.h"

#include "app/ConsoleParam.h"
#include "app/ParamFile.h"
#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/GlobalConfig.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/SaveFailures.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "app/WindowPlacement.h"
#include "frontend/FrontEndServices.h"
#include "game/GameServices.h"
#include "gui/GuiDevice.h"
#include "gui/GuiServices.h"
#include "hud/HudServices.h"
#include "hud/HudWindow.h"
#include "media/DXManager.h"
#include "media/ImageCache.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "media/MediaServices.h"
#include "media/PADManager.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "net/NetServices.h"
#include "platform/input/InputSystem.h"
#include "platform/steam/Steam.h"
#include "platform/window/Desktop.h"
#include "platform/window/MainWindow.h"
#include "session/SessionServices.h"
#include "world/AnimationSpec.h"
#include "world/TrapSpecs.h"
#include "world/WorldServices.h"

#include <libxml/parser.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The stored resolution when the desktop can take it, else one that fits (with a log line).
// Nothing shown (no display): any size at all is taken.
DisplayMode ChooseDisplayMode()
{
    DisplayMode desktop{};
    if (!platform::IsHeadless()) {
        const platform::DisplaySize size = platform::DesktopSize();
        desktop = {size.width, size.height};
    }
    std::string refused;
    // FitResolution fills `refused` when the stored size cannot be used; an empty text means the
    // stored size was taken and nothing is logged.
    const DisplayMode mode = FitResolution(ReadGlobalConfigResolution(), desktop, &refused);
    if (!refused.empty())
        WriteLog("Screen resolution %s; using %dx%d\n", refused.c_str(), mode.width, mode.height);
    return mode;
}

} // namespace

void InstallFloorHooks()
{
    InstallSessionHooks();
    InstallHudHooks();
    InstallScreenHooks();
}

GameStartup::GameStartup() = default;

// Also covers a Start that threw: the object still exists then, and what had started is undone
// here. After an explicit Stop this second call finds the flags cleared and the pointers empty.
GameStartup::~GameStartup()
{
    Stop();
}

// Logs the milliseconds since startMs_. Most steps log before their work, so the gap to the next
// line is the step's cost: "loading sound.. 320" followed by "loading gamepad.. 450" means the
// sound took 130 ms.
void GameStartup::Step(const char* text) const
{
    WriteLog("%s %d\n", text, SteadyMilliseconds() - startMs_);
}

void GameStartup::Start(const GameStartOptions& options)
{
    // Zero means the caller gave no start time; the log then counts from this moment.
    startMs_ = options.startMs ? options.startMs : SteadyMilliseconds();
    // Set before the first step that can throw, so StopServices does its releases even after a
    // start that broke off early.
    servicesStarted_ = true;
    InstallFloorHooks();
    SetProgramFolder(options.programFolder);
    // A player folder that cannot be made ends the start naming it; one that cannot be
    // written is told once the game shows (nothing will be saved).
    std::string folderProblem;
    if (!CreateUserFolders(&folderProblem))
        throw GameException("The player folder cannot be used: " + folderProblem + ".");
    // A second Start on the same object must not repeat the notices of the first.
    notices_.clear();
    if (const std::string problem = PlayerFolderWriteProblem(); !problem.empty()) {
        WriteLog("ERROR: %s\n", problem.c_str());
        notices_.push_back("The player folder " + problem + ". Nothing can be saved: not your progress, settings "
                           "or recordings.");
        // The cause is told; the saves that fail for it add no boxes of their own.
        MarkSaveFailureTold(SaveKind::Profile);
        MarkSaveFailureTold(SaveKind::Configuration);
    }

    if (options.display) {
        window_ = std::make_unique<platform::MainWindow>();
        // Both sides must be positive for the given size to count. Otherwise the window spans 64
        // to 1088 across and 64 to 832 down, which is 1024x768.
        const bool sized = options.screenWidth > 0 && options.screenHeight > 0;
        const platform::WindowRect rect = sized ? platform::WindowRect{0, 0, options.screenWidth, options.screenHeight}
                                                : platform::WindowRect{64, 64, 64 + 1024, 64 + 768};
        if (!window_->Create("Flimbs", rect))
            throw GameException("Couldn't create the main window");
        window_->Hide();
        // Input hangs on the window, so asking for input without a display leaves input_ null, and
        // the later `if (input_)` checks skip the game pad, keyboard and mouse.
        if (options.input) {
            input_ = std::make_unique<platform::InputSystem>();
            platform::MainWindow::Handlers handlers;
            input_->AttachWindow(*window_, handlers);
            window_->SetHandlers(std::move(handlers));
        }
        // Called after the handlers are set, so the program's own step gets a window that already
        // passes its events to the input system.
        if (options.windowMade)
            options.windowMade(*window_);
    }

    // Must come before the steps that load game data: it ends by setting the global fileManager.
    StartFiles(options);

    // The seed has a resolution of one second, so two starts within the same second get the same
    // rand() sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    xmlCheckVersion(20628);
    Step("loading paramfile..");
    ConsoleParam::All();
    LoadStartupParamFile(GetUserRoot() + "/" + kParamFileName);

    // The store keeps its files in the player folder: a folder of it that cannot be made is
    // the player folder's fault, not the store's.
    std::string storeFolderProblem;
    if (!platform::steam::Init(GetUserPath("Cache\\Settings\\PlatformStore"), &storeFolderProblem)) {
        if (!storeFolderProblem.empty())
            throw GameException("The player folder cannot be used: " + storeFolderProblem + ".");
        throw GameException("Steam must be running to play this game (SteamAPI_Init() failed).");
    }
    // Set only after Init succeeded, so CloseStore does not shut down a store that never started.
    storeStarted_ = true;

    if (window_)
        StartDisplay(options);
    Step("loading gamepad..");
    if (input_) {
        // Set before the first Init: if a later step throws, StopServices still shuts down all
        // three input managers.
        inputStarted_ = true;
        padManager.Init(*input_);
    }
    Step("loading player profile..");
    LoadProfileResources();
    Step("loading console..");
    StartConsole();
    Step("loading keyboard..");
    if (input_) {
        kbManager.Init(*input_);
        DXManager::SetShiftStateProvider([] { return kbManager.IsShiftDownAtEvent(); });
    }
    Step("loading mouse..");
    if (input_) {
        msManager.Init(*input_);
        ConnectGuiInput();
    }
    Step("loading network..");
    networkStarted_ = true;
    StartNetworkLibrary();
    Step("loading controller..");
    ResetControllerGlobals();
    Step("loading landscape..");
    InitLandscape();
    InstallHudGameView();
    Step("loading flimbs..");
    AnimationSpec::Load();
    // The default cursor can be selected only after StartDisplay has loaded the cursor specs, so
    // both steps hang on displayStarted_.
    if (displayStarted_) {
        Step("loading traps..");
        LoadTrapSpecs();
        Step("loading cursors..");
        SelectCursor("regular");
    }
    Step("loading particles..");
    InitParticles();
    Step("loading items..");
    LoadBonusItems();
    Step("loading keybindings..");
    if (options.keyBindings)
        options.keyBindings();

    // A damaged configuration or profile is said once the game shows: what was kept, what was
    // set aside.
    std::string configDamage;
    readGlobalConfig(&configDamage);
    if (!configDamage.empty())
        notices_.push_back(configDamage);
    const PlayerProfile& profile = CurrentProfile();
    if (profile.FileIsDamaged())
        notices_.push_back("The profile " + GetUserPath("Profiles\\" + profile.Name() + ".xml") +
                           " is damaged and cannot be read. This game uses the default settings and keys; the file "
                           "is kept as it is, nothing is saved over it.");
}

// Builds the file manager in a local and hands it to files_ only when it is complete. A missing
// archive therefore throws without touching files_ or the global fileManager.
void GameStartup::StartFiles(const GameStartOptions& options)
{
    auto files = std::make_unique<FileManager>();
    auto standard = StandardFileManager::ForProgramFolder();
    // Plain pointer to the member moved into `files` on the next line; it stays valid because
    // `files` keeps the object alive, and it is used below to look in the program folder alone.
    StandardFileManager* program = standard.get();
    files->AddMember(std::move(standard));

    const std::string archive = program->Resolve("Data\\resource.dat");
    // An empty result from Resolve falls back to the path joined from the program folder, so the
    // archive is still tried by name.
    auto resources = std::make_unique<ResourceFileManager>(archive.empty() ? options.programFolder + "/Data/resource.dat"
                                                                           : archive);
    // The build packs the archive; a game folder without it cannot start.
    if (resources->IsValid())
        files->AddMember(std::move(resources));
    else if (options.archiveRequired)
        throw GameException("Cannot open the resource archive Data\\resource.dat");

    if (program->Exists("Data\\resource01.dat", 0))
        files->AddMember(std::make_unique<ResourceFileManager>(program->Resolve("Data\\resource01.dat")));

    auto user = std::make_unique<StandardFileManager>();
    for (const char* root : {"User\\Avatars", "User\\AvatarsData", "Cache\\Avatars", "Ads", "Level", "User\\Assemblies",
                             "User\\Sets", "Cache\\Thumbnails", "Cache\\LevelBackups", "Cache\\Previews"})
        user->AddRootFolder(root);
    files->AddMember(std::move(user));
    auto memory = std::make_unique<MemoryFileManager>();
    // Taken before the move below empties `memory`. It does not own the object, so CloseFiles
    // clears it before it lets files_ go.
    memory_ = memory.get();
    files->AddMember(std::move(memory));

    files_ = std::move(files);
    fileManager = files_.get();
    Step("Resource loaded");
    // Runs once all members are in place, so the index can cover each of them.
    files_->IndexNames(nullptr, 0, nullptr);
    Step("Resource indexed");
}

void GameStartup::StartDisplay(const GameStartOptions& options)
{
    const bool sized = options.screenWidth > 0 && options.screenHeight > 0;
    // A size from the options skips ChooseDisplayMode, so neither the stored resolution nor the
    // desktop size is asked for.
    const DisplayMode mode = sized ? DisplayMode{options.screenWidth, options.screenHeight} : ChooseDisplayMode();
    Step("loading graphics..");
    // Set before the device is made, so a failure in the fonts, texts or sound below still has the
    // display parts released.
    displayStarted_ = true;
    DXManager::Init(window_.get(), mode.width, mode.height);
    if (sized)
        SetScreenSize(mode.width, mode.height);
    StartFontManager();
    AddDefaultFont();

    Step("loading fonts..");
    SetUpFonts();
    Step("loading cursors..");
    LoadCursorSpecs();
    Step("loading language..");
    LoadLanguageTexts();
    Step("loading sound..");
    soundManager.Start();
}

// The services go first because they were set up on the window, input and files; the files go
// last.
void GameStartup::Stop()
{
    StopServices();
    CloseWindow();
    CloseStore();
    CloseFiles();
}

void GameStartup::StopServices()
{
    if (!servicesStarted_)
        return;
    servicesStarted_ = false;
    // Only what the start-up made is undone: without a display nothing was drawn or played.
    const bool display = displayStarted_;
    // Cleared at once, while the local copy steers the four display blocks below; a nested or
    // repeated call then does not release them twice.
    displayStarted_ = false;
    if (display) {
        ReleaseGuiWindows();
        ReleaseTrapSpecs();
        ReleaseLanguageTexts();
    }
    ReleaseGameState();
    ReleaseLevelLists();
    ReleaseParticles();
    ReleaseController();
    // Handles the window events still queued while the window and input objects exist; CloseWindow
    // destroys both later.
    if (window_ && window_->IsCreated())
        window_->PumpEvents();
    ShutdownHud();
    FreeProfileResources();
    AnimationSpec::Release();
    if (display)
        ShutdownFonts();
    ReleaseLandscape();
    if (display)
        ShutdownCursors();
    if (inputStarted_) {
        kbManager.Shutdown();
        msManager.Shutdown();
        padManager.Shutdown();
        inputStarted_ = false;
    }
    if (display) {
        soundManager.Shutdown();
        // The cached images are dropped before the graphics device shuts down.
        ImageCache::Clear();
        DXManager::Shutdown();
    }
    if (networkStarted_) {
        StopNetworkLibrary();
        networkStarted_ = false;
    }
}

// Call StopServices first: the keyboard, mouse and pad managers were initialised with *input_,
// which goes away here.
void GameStartup::CloseWindow()
{
    input_.reset();
    if (window_)
        window_->Destroy();
    window_.reset();
}

void GameStartup::CloseStore()
{
    if (!storeStarted_)
        return;
    platform::steam::Shutdown();
    storeStarted_ = false;
}

void GameStartup::CloseFiles()
{
    // Cleared only when it points to this object's manager; one installed by somebody else stays.
    if (fileManager == files_.get())
        fileManager = nullptr;
    memory_ = nullptr;
    files_.reset();
}
