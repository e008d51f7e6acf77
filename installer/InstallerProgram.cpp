/*
 * Turns the command line into one of the program's modes and runs it. The list and install
 * commands work without a window: they put the game folder's files behind the global fileManager
 * for their duration and print what the package functions return. The window mode starts the
 * services, opens the dialog on them and runs frames until the dialog ends or the window is
 * closed. InstallerWindow holds only a plain pointer to the dialog, which the window list releases
 * during Stop, so the exit code has to be read before stopping.
 */
#include "installer/InstallerProgram.h"

#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "gui/GuiDevice.h"
#include "gui/GuiServices.h"
#include "gui/LayoutFile.h"
#include "gui/WindowList.h"
#include "installer/InstallerDialog.h"
#include "installer/PackageInstall.h"
#include "media/DXManager.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"
#include "media/InputClock.h"
#include "media/InputDispatch.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "media/MediaServices.h"
#include "platform/gfx/Device.h"
#include "platform/image/ImageCodec.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Desktop.h"
#include "platform/window/MainWindow.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace {

constexpr const char* kProgramName = "FlimbsPackageInstaller";
// The shortest time from the start of one frame to the start of the next, which allows about 66
// frames a second.
constexpr auto kFrameTime = std::chrono::milliseconds(15);

uint32_t InstallerClockNow()
{
    return gameClock.Now();
}

// The game folder's files as the game reads them: the folder, then its resource archive.
std::unique_ptr<FileManager> GameFolderFiles()
{
    auto files = std::make_unique<FileManager>();
    auto standard = StandardFileManager::ForProgramFolder();
    // The archive's path has to be resolved here, before the next line moves the folder reader
    // away.
    const std::string archive = standard->Resolve("Data\\resource.dat");
    files->AddMember(std::move(standard));
    // A missing or invalid archive is no error: the list then holds the folder alone. The folder
    // is added first in either case.
    if (!archive.empty())
        if (auto resources = std::make_unique<ResourceFileManager>(archive); resources->IsValid())
            files->AddMember(std::move(resources));
    // Indexing comes last, when the members are all in place.
    files->IndexNames(nullptr, 0, nullptr);
    return files;
}

// The game folder's files for a command without the window (the level check reads the
// level defaults from them), for the life of the object.
class CommandFiles {
public:
    // The program folder is set before GameFolderFiles runs, as that builds its reader from it.
    // The earlier fileManager is remembered for the destructor.
    CommandFiles()
    {
        SetProgramFolder(ProgramFolderFromExecutable());
        files_ = GameFolderFiles();
        previous_ = fileManager;
        fileManager = files_.get();
    }
    ~CommandFiles()
    {
        // The old pointer goes back only if the global still points at this object's files, so a
        // manager set by someone else in the meantime is left alone.
        if (fileManager == files_.get())
            fileManager = previous_;
    }
    CommandFiles(const CommandFiles&) = delete;
    CommandFiles& operator=(const CommandFiles&) = delete;

private:
    std::unique_ptr<FileManager> files_;
    FileManager* previous_ = nullptr;
};

} // namespace

// The window, the device, the fonts and the input the dialog needs, made in order and
// undone in reverse.
class InstallerWindow::Services {
public:
    // Stop may already have run through InstallerWindow; the flags and the emptied files_ make a
    // second call skip what is already undone.
    ~Services() { Stop(); }

    // Empty when everything started, else what failed.
    std::string Start()
    {
        SetProgramFolder(ProgramFolderFromExecutable());
        const platform::DisplaySize desktop = platform::DesktopSize();
        // Centres the window: on a desktop 1920 wide, left is (1920 - 497) / 2 = 711. A desktop no
        // larger than the dialog gives 0 instead of a negative position.
        const int left = desktop.width > InstallerDialog::kWidth ? (desktop.width - InstallerDialog::kWidth) / 2 : 0;
        const int top = desktop.height > InstallerDialog::kHeight ? (desktop.height - InstallerDialog::kHeight) / 2 : 0;
        if (!window_.Create(InstallerDialog::kCaption,
                            {left, top, left + InstallerDialog::kWidth, top + InstallerDialog::kHeight}))
            return "the window cannot be opened";
        windowMade_ = true;
        platform::MainWindow::Handlers handlers;
        // The input system gets the handlers first and the window takes them over afterwards, so
        // handlers added after the move would not reach the window.
        input_.AttachWindow(window_, handlers);
        window_.SetHandlers(std::move(handlers));

        files_ = GameFolderFiles();
        // The global only borrows the files; files_ owns them until Stop.
        fileManager = files_.get();

        try {
            DXManager::Init(&window_, InstallerDialog::kWidth, InstallerDialog::kHeight);
        } catch (const GameException& failure) {
            // deviceMade_ is still false here, so Stop would skip the device; a half-finished Init
            // has to be shut down on the spot.
            DXManager::Shutdown();
            return std::string("the graphics device cannot be made: ") + failure.what();
        }
        if (!DXManager::GetDevice())
            return "the graphics device cannot be made";
        deviceMade_ = true;
        // The GUI's screen is the dialog's size, not the desktop's. The message box and the
        // chooser centre themselves with these numbers.
        SetScreenSize(InstallerDialog::kWidth, InstallerDialog::kHeight);
        StartFontManager();
        AddDefaultFont();
        SetUpFonts();

        kbManager.Init(input_);
        msManager.Init(input_);
        inputStarted_ = true;
        ConnectGuiInput();
        gameClock.Start();
        // The input clock reads gameClock, so it is connected after that clock has started.
        SetInputClock(InstallerClockNow);

        SetIcon();
        platform::ShowSystemCursor(true);
        window_.Show();
        window_.Raise();
        return {};
    }

    void Stop()
    {
        // The windows go first, while the device, fonts and images they may use still exist. After
        // them come input, device, files and at last the system window.
        ReleaseGuiWindows();
        RemoveGuiInputRouting();
        if (inputStarted_) {
            kbManager.Shutdown();
            msManager.Shutdown();
            inputStarted_ = false;
        }
        SetInputClock(nullptr);
        if (deviceMade_) {
            FontManager::ReleaseFonts();
            ImageCache::Clear();
            DXManager::Shutdown();
            deviceMade_ = false;
        }
        // The global is cleared before files_ is freed, so it does not point at a deleted manager.
        if (fileManager == files_.get())
            fileManager = nullptr;
        files_.reset();
        if (windowMade_) {
            window_.Destroy();
            windowMade_ = false;
        }
    }

    // One pass: events, input, GUI update and a drawn frame. False once the window was
    // closed (or a quit requested).
    bool Frame()
    {
        // A quit leaves before any input is handled or drawn; InstallerWindow::Frame then closes
        // the dialog.
        if (window_.PumpEvents() == platform::PumpResult::Quit)
            return false;
        gameClock.Update();
        kbManager.Update();
        msManager.Update();
        std::vector<InputEvent> events;
        kbManager.CollectEvents(events);
        msManager.CollectEvents(events);
        DispatchInputEvents(events, kbManager, msManager);
        // Handling the events can take time, so the clock is updated again and the GUI update
        // below works with the time after the handlers.
        gameClock.Update();
        UpdateGuiFrameInput();
        Draw();
        return true;
    }

private:
    void SetIcon()
    {
        // The icon is optional: when it cannot be opened, read or decoded, a log line is written
        // and the start goes on.
        FileHandle icon = FileHandle::FromString("Graphics\\Installer\\icon.png");
        const uint8_t* bytes = icon.IsOpen() ? icon.ReadAll() : nullptr;
        platform::image::Image image;
        if (bytes && platform::image::DecodePng(bytes, size_t(icon.Size()), image))
            window_.SetIcon(image.argb.data(), image.width, image.height);
        else
            WriteLog("Package installer: no window icon\n");
    }

    void Draw()
    {
        gfx::Device* device = DXManager::GetDevice();
        // A negative result means the device cannot draw at present. The frame is skipped, but
        // Frame still returns true, so the loop tries again on the next pass.
        if (!device || device->TestCooperativeLevel() < 0)
            return;
        device->BeginScene();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
        device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
        device->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(gfx::D3DRS_ZENABLE, 0);
        DrawGuiWindows();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        layoutFile_.AfterFrame(window_);
    }

    platform::MainWindow window_;
    LayoutFile layoutFile_;
    platform::InputSystem input_;
    std::unique_ptr<FileManager> files_;
    // These flags record which steps of Start were finished, so that Stop undoes just those, even
    // after a start that failed halfway.
    bool windowMade_ = false;
    bool deviceMade_ = false;
    bool inputStarted_ = false;
};

InstallerWindow::InstallerWindow() = default;

InstallerWindow::~InstallerWindow()
{
    Stop();
}

std::string InstallerWindow::Start(const std::string& path)
{
    // Starting again first ends a running dialog.
    Stop();
    services_ = std::make_unique<Services>();
    if (std::string failure = services_->Start(); !failure.empty()) {
        // Destroying the services undoes whatever part of the start had succeeded. The dialog has
        // not been made yet, so dialog_ stays null.
        services_.reset();
        return failure;
    }
    dialog_ = new InstallerDialog;
    // The dialog is in the window list before the path is set, so whatever listing the package
    // shows comes after the dialog is open.
    OpenWindow(dialog_, false);
    if (!path.empty())
        dialog_->SetPackagePath(path);
    return {};
}

bool InstallerWindow::Frame()
{
    if (!services_ || !dialog_ || dialog_->Ended())
        return false;
    if (!services_->Frame()) {
        // The close box arrives as a quit from the services, and the dialog is told so that it
        // counts as ended.
        dialog_->CloseBox();
        return false;
    }
    // Input handled during this pass may have ended the dialog, so its state is asked again after
    // the frame.
    return !dialog_->Ended();
}

int InstallerWindow::ExitCode() const
{
    // Without a dialog, and so after Stop as well, the answer is 0.
    return dialog_ ? dialog_->ExitCode() : 0;
}

void InstallerWindow::Stop()
{
    if (!services_)
        return;
    services_->Stop(); // the window list lets go of the dialog
    services_.reset();
    dialog_ = nullptr;
}

InstallerCommand ParseInstallerCommand(const std::vector<std::string>& arguments)
{
    InstallerCommand command;
    // The option counts only as the first word and needs exactly one path after it. "--list"
    // alone, or with an unquoted path containing a space, becomes Usage.
    if (!arguments.empty() && (arguments[0] == "--list" || arguments[0] == "--install")) {
        if (arguments.size() != 2) {
            command.mode = InstallerCommand::Mode::Usage;
            return command;
        }
        command.mode = arguments[0] == "--list" ? InstallerCommand::Mode::List : InstallerCommand::Mode::Install;
        command.path = arguments[1];
        return command;
    }
    if (!arguments.empty() && (arguments[0] == "-h" || arguments[0] == "--help")) {
        command.mode = InstallerCommand::Mode::Help;
        return command;
    }
    // A package's path never starts with a dash: such a word is an option this program lacks.
    if (!arguments.empty() && arguments[0].starts_with('-')) {
        command.mode = InstallerCommand::Mode::Usage;
        return command;
    }
    // The command line as one text, without its double quotes, is the path.
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A path with spaces that was not quoted comes in as several words: "My" and "Pack.fpak"
        // join to "My Pack.fpak". No arguments leave the path empty and the mode at Window.
        if (i)
            command.path += ' ';
        command.path += arguments[i];
    }
    std::erase(command.path, '"');
    return command;
}

int RunListCommand(const std::string& path, std::ostream& out, std::ostream& errors)
{
    const PackageListing listing = ListPackage(path);
    if (!listing.opened) {
        errors << kProgramName << ": " << path << ": " << listing.error << "\n";
        return 1;
    }
    // From here on the package was opened, so its title is printed even when nothing in it can be
    // installed.
    out << "Title: " << listing.title << "\n";
    for (const std::string& title : listing.levelTitles)
        out << "Level: " << title << "\n";
    for (const InstallLine& entry : listing.refused)
        out << "Not installable: " << entry.name << ": " << entry.detail << "\n";
    if (listing.descriptionRefused)
        errors << kProgramName << ": " << path << ": nothing can be installed: the package's description is refused\n";
    else if (!listing.installable)
        errors << kProgramName << ": " << path << ": the package holds no level that can be installed\n";
    // One refused entry is enough for status 1, although other levels could still be installed.
    return listing.installable && listing.refused.empty() ? 0 : 1;
}

int RunInstallCommand(const std::string& path, std::ostream& out, std::ostream& errors)
{
    const InstallReport report = InstallPackage(path);
    for (const std::string& installed : report.installed)
        out << "Installed: " << GetUserPath(installed) << "\n";
    for (const std::string& backup : report.backups)
        out << "Backed up: " << GetUserPath(backup) << "\n";
    // Skipped entries were refused before any writing; failed ones were tried. Both are printed
    // after the levels that did get installed, as a partial install keeps those.
    for (const std::vector<InstallLine>* lines : {&report.skipped, &report.failed})
        for (const InstallLine& line : *lines)
            errors << "Not installed: " << line.name << ": " << line.detail << "\n";
    (report.Complete() ? out : errors) << report.Title() << ": " << report.Message() << "\n";
    return report.Complete() ? 0 : 1;
}

int RunInstallerWindow(const std::string& path)
{
    InstallerWindow window;
    if (const std::string failure = window.Start(path); !failure.empty()) {
        std::cerr << kProgramName << ": " << failure << "\n";
        WriteLog("Package installer: %s\n", failure.c_str());
        return 1;
    }
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        if (!window.Frame())
            break;
        // The wait counts from the start of the frame: after 5 ms of work it sleeps 10 ms, and
        // after 20 ms it does not sleep.
        std::this_thread::sleep_until(started + kFrameTime);
    }
    // Read before Stop, which drops the dialog and with it the code.
    const int code = window.ExitCode();
    window.Stop();
    return code;
}

int RunPackageInstaller(int argc, char** argv)
{
    // Skips the program's name; with argc 0 the list is simply empty.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const InstallerCommand command = ParseInstallerCommand(arguments);
    switch (command.mode) {
    case InstallerCommand::Mode::List: {
        // The object has to live until the command returns, because the level check reads the
        // defaults through the global it sets.
        const CommandFiles files;
        return RunListCommand(command.path, std::cout, std::cerr);
    }
    case InstallerCommand::Mode::Install: {
        const CommandFiles files;
        return RunInstallCommand(command.path, std::cout, std::cerr);
    }
    case InstallerCommand::Mode::Help:
        std::cout << "usage: " << kProgramName << " [package] | --list <package> | --install <package> | --help\n";
        return 0;
    case InstallerCommand::Mode::Usage:
        // Refused arguments end with 2, apart from the 1 of a package that failed; help that was
        // asked for goes to stdout and ends with 0.
        std::cerr << "usage: " << kProgramName << " [package] | --list <package> | --install <package> | --help\n";
        return 2;
    case InstallerCommand::Mode::Window: break;
    }
    return RunInstallerWindow(command.path);
}
