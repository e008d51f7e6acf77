#pragma once
// The program shell: start-up in a fixed order, the main loop, one frame, one world step,
// and the shutdown in reverse order.
#include "app/JvsBoard.h"
#include "frontend/GameStartup.h"
#include "platform/desktop/InstanceLock.h"
#include "platform/desktop/RaiseRequest.h"
#include "platform/memory/HeapHugePages.h"
#include "shell/CommandLine.h"
#include "shell/FrameRate.h"
#include "gui/LayoutFile.h"

#include <cstdint>
#include <memory>
#include <string>

class FileManager;
class SplashScreen;

class GameWnd {
public:
    GameWnd();
    ~GameWnd();
    GameWnd(const GameWnd&) = delete;
    GameWnd& operator=(const GameWnd&) = delete;

    // False when the help was shown or a service failed to start (see HelpShown).
    bool Init();
    // The main loop; returns when a quit was requested.
    int Run();
    // Safe after any outcome of Init.
    void Shutdown();

    void PollInput();
    // Asks whether a level sent from outside the level folders is copied into the player's
    // one; yes copies it and opens it, in the editor or as a game.
    void OfferLevelCopy(const std::string& path, bool forEditing);
    void RenderFrame();
    // One game update of the world.
    static void UpdateWorld();

    bool HelpShown() const { return helpShown_; }
    // Another game uses the player folder and was asked to come to the front: this one ends
    // (with status 0) without starting anything.
    bool HandedOver() const { return handedOver_; }
    // Preview workers were still running at shutdown: the services they may use were left
    // standing, and the process must end without destroying anything (std::_Exit).
    bool LeftWorkersRunning() const { return leftWorkersRunning_; }
    bool IsRunning() const { return running; }
    int32_t FramesPerSecond() const { return frameRate_.Value(); }
    uint32_t FramesDrawn() const { return framesDrawn_; }
    platform::MainWindow* Window() const { return startup_.Window(); }
    FileManager* Files() const { return startup_.Files(); }

    std::string programFolder;
    bool running = false;
    CommandLineOptions options;
    uint32_t clearColour = 0xFF000000u;

private:
    void StartServices(uint32_t t0);
    // Takes the player folder's lock; false when another game holds it and this one ends.
    bool ClaimPlayerFolder();
    void ShowMessage(const std::string& caption, const std::string& text, bool owned);
    // Whether the package installer asked for the window to come forward (looked at now and then).
    bool RaiseRequested();

    // First, so that what the game allocates lands in a heap offered to huge pages.
    platform::HeapHugePages heapPages_;
    bool helpShown_ = false;
    bool handedOver_ = false;
    bool leftWorkersRunning_ = false;
    uint32_t framesDrawn_ = 0;
    int exitCode_ = 0; // 1 when a headless playback could not be verified
    FrameRate frameRate_;
    GameStartup startup_;
    std::unique_ptr<SplashScreen> splash_;
    std::unique_ptr<JvsBoard> jvs_;
    JvsPassLog jvsLog_;
    // The package installer asks through it for the window to come back to the front.
    platform::RaiseListener raiseRequests_;
    uint32_t raisePolledAt_ = 0; // SteadyMilliseconds of the last look
    platform::InstanceLock playerFolderLock_;
    LayoutFile layoutFile_;
};

// Set to clear the stencil buffer with the next frame's clear (one frame only).
extern bool stencilClearRequested;
