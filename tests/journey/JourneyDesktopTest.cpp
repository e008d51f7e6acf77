// Another player's desktop: a fresh home with no desktop running but an X server, the file
// types registered by SteamFlimbsInstall, packages opened with xdg-open into the package
// installer (Enter installs), the installed levels offered by the game's choosers, a level
// opened with xdg-open into the game's editor, a hostile package that installs nothing
// outside the player's level folders, and the installer's window naming the entries it
// refuses, walked with the real pointer under a window manager.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "editor/LevelChooser.h"
#include "editor/PackageBuilder.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/Button.h"
#include "gui/FlimbsListBox.h"
#include "gui/GuiClock.h"
#include "gui/WindowList.h"
#include "installer/InstallerDialog.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/GameFiles.h"
#include "tests/support/PointerWalk.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Xlib last: its macros would otherwise meet the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always

namespace {

namespace fs = std::filesystem;
using namespace game_desktop;
using Entries = std::vector<std::pair<std::string, std::string>>;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package as another player's game or a hostile sender writes it: the names as given.
bool WriteZip(const fs::path& path, const Entries& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_BEST_SPEED, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string PackageXml(const std::string& title)
{
    return "<?xml version=\"1.0\"?>\n<package_info><title>" + title + "</title><description>From a friend"
           "</description></package_info>\n";
}

// A process of its own group with exactly this environment, its output in a file; the
// group is killed when the object goes.
class DesktopProcess {
public:
    DesktopProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const fs::path& output)
    {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (!freopen(output.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
                _exit(126);
            std::vector<char*> argv, envp;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            for (const std::string& e : environment)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (pid_ > 0) {
            setpgid(pid_, pid_);
            group_ = pid_;
        }
    }
    ~DesktopProcess() { Stop(); }
    DesktopProcess(const DesktopProcess&) = delete;
    DesktopProcess& operator=(const DesktopProcess&) = delete;

    // The exit status once it ended within the limit; nothing when it did not end or was killed.
    std::optional<int> Wait(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return pid_ > 0 ? std::nullopt : status_;
    }
    // SIGTERM to the group; what is left of it after 20 s gets SIGKILL.
    void Stop()
    {
        if (group_ <= 0)
            return;
        if (pid_ > 0)
            kill(-group_, SIGTERM);
        Wait(std::chrono::seconds(20));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kill(-group_, 0) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(-group_, SIGKILL);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = group_ = -1;
    }

private:
    pid_t pid_ = -1;
    pid_t group_ = -1;
    std::optional<int> status_;
};

// The fresh desktop home of another player: only the X server, the system's data folders.
struct DesktopHome {
    fs::path base, home, dataHome, configHome, runtime;
    std::string display;

    explicit DesktopHome(const std::string& displayName) : display(displayName)
    {
        base = fs::path(GetUserRoot()) / "desktop";
        home = base / "home";
        dataHome = home / ".local/share";
        configHome = home / ".config";
        runtime = base / "runtime";
        for (const fs::path& folder : {home, dataHome, configHome, runtime})
            fs::create_directories(folder);
        fs::permissions(runtime, fs::perms::owner_all);
    }
    std::vector<std::string> Environment() const
    {
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        return {"HOME=" + home.string(),
                "XDG_DATA_HOME=" + dataHome.string(),
                "XDG_CONFIG_HOME=" + configHome.string(),
                "XDG_RUNTIME_DIR=" + runtime.string(),
                std::string("XDG_DATA_DIRS=") + (dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share"),
                // No session bus: nothing may be started to answer one.
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "no-bus").string(),
                "PATH=/usr/local/bin:/usr/bin:/bin",
                "DISPLAY=" + display,
                "FLIMBS_HOME=" + GetUserRoot(),
                "SDL_VIDEODRIVER=x11",
                "SDL_AUDIODRIVER=dummy",
                "ALSOFT_DRIVERS=null"};
    }
    std::unique_ptr<DesktopProcess> Open(const fs::path& file, const char* label) const
    {
        return std::make_unique<DesktopProcess>(std::vector<std::string>{"/usr/bin/xdg-open", file.string()},
                                                Environment(), base / (std::string(label) + ".out"));
    }
};

// The X window id of the first visible window whose title matches the pattern, asked again
// until one shows (a search can come back empty while a program opens and closes its
// windows); empty when none showed within the limit.
std::string VisibleWindowTitled(const std::string& display, const std::string& pattern, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        std::string id = CommandOutput("DISPLAY=" + display + " xdotool search --onlyvisible --name \"" + pattern +
                                       "\" 2>/dev/null | head -n 1");
        while (!id.empty() && id.back() == '\n')
            id.pop_back();
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

// The installer's window once it is shown, empty when it did not show within 90 s.
std::string InstallerWindowId(const std::string& display)
{
    return VisibleWindowTitled(display, std::string("^") + InstallerDialog::kCaption + "$", std::chrono::seconds(90));
}

bool KeysTo(const std::string& display, const std::string& window, const std::string& keys)
{
    return std::system(("DISPLAY=" + display + " timeout 20 sh -c 'xdotool windowfocus --sync " + window +
                        " && sleep 0.3 && xdotool key --window " + window + " " + keys + "' 2>/dev/null")
                           .c_str()) == 0;
}

// The window's pixels as the X server shows them, written as a PNG.
bool SaveWindowPicture(const std::string& display, const std::string& window, const std::string& path)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window id = std::stoul(window);
    XWindowAttributes attributes{};
    bool saved = false;
    if (XGetWindowAttributes(x, id, &attributes) && attributes.width > 0 && attributes.height > 0) {
        if (XImage* image = XGetImage(x, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                                      ZPixmap)) {
            std::vector<uint32_t> argb(size_t(attributes.width) * size_t(attributes.height));
            for (int y = 0; y < attributes.height; ++y)
                for (int px = 0; px < attributes.width; ++px)
                    argb[size_t(y) * size_t(attributes.width) + size_t(px)] =
                        0xFF000000u | uint32_t(XGetPixel(image, px, y) & 0xFFFFFFu);
            XDestroyImage(image);
            std::vector<uint8_t> png;
            if (platform::image::EncodePng(argb.data(), attributes.width, attributes.height, attributes.width * 4, false,
                                           png)) {
                std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                            std::streamsize(png.size()));
                saved = true;
            }
        }
    }
    XCloseDisplay(x);
    return saved;
}

// The log from an offset on.
std::string LogSince(size_t offset)
{
    const std::string log = ReadFile(LogFilePath());
    return offset < log.size() ? log.substr(offset) : std::string();
}

bool WaitForLogAfter(size_t offset, const std::string& text, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (LogSince(offset).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The window's picture once it is drawn (a third of it lit), taken again while the program
// still starts on a loaded machine; within 20 s.
bool SaveDrawnWindowPicture(const std::string& display, const std::string& window, const std::string& path)
{
    bool saved = false;
    for (int attempt = 0; attempt < 25; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        saved = SaveWindowPicture(display, window, path);
        platform::image::Image shot;
        std::vector<uint8_t> png;
        if (saved && platform::image::ReadFileBytes(path, png) &&
            platform::image::DecodeImage(png.data(), png.size(), shot) &&
            Share(shot, 0, 0, shot.width, shot.height, [](int r, int g, int b) { return r + g + b > 60; }) > 0.3)
            return true;
    }
    return saved;
}

// Opens the package with xdg-open, presses Enter in the installer, waits for the log line,
// then leaves through "Exit" (Alt+x after the message is closed). The log of the run.
std::string InstallWithEnter(const DesktopHome& desktop, const fs::path& package, const std::string& doneLine,
                             const std::string& picture = {}, const std::string& messagePicture = {})
{
    const size_t offset = ReadFile(LogFilePath()).size();
    auto opened = desktop.Open(package, "open-package");
    std::string window = InstallerWindowId(desktop.display);
    // A crowded X server may refuse the installer's connection: the installer says so and
    // ends, and the package is opened again, as a player would.
    if (window.empty() && LogSince(offset).find("the window cannot be opened") != std::string::npos) {
        opened->Wait(std::chrono::seconds(10));
        opened = desktop.Open(package, "open-package");
        window = InstallerWindowId(desktop.display);
    }
    EXPECT_NE(window, "") << package << ": no installer window\n"
                          << Bytes(desktop.base / "open-package.out") << LogSince(offset);
    if (window.empty())
        return LogSince(offset);
    if (!picture.empty()) {
        EXPECT_TRUE(SaveDrawnWindowPicture(desktop.display, window, picture));
    }
    bool installed = false;
    for (int attempt = 0; attempt < 3 && !installed; ++attempt) {
        EXPECT_TRUE(KeysTo(desktop.display, window, "Return"));
        installed = WaitForLogAfter(offset, doneLine, std::chrono::seconds(10));
    }
    EXPECT_TRUE(installed) << LogSince(offset);
    if (!messagePicture.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_TRUE(SaveWindowPicture(desktop.display, window, messagePicture));
    }
    // Escape closes the message (the dialog takes no Escape); then Exit ends the installer and
    // xdg-open with it. A key that comes while a slow frame still opens the message may be
    // lost, so the two are given again a few times. Alt is held across a few frames, as a
    // player's hand does; the releases may find no window, so only the end counts.
    std::optional<int> ended;
    for (int attempt = 0; attempt < 4 && !ended; ++attempt) {
        std::system(("DISPLAY=" + desktop.display + " timeout 20 sh -c 'xdotool windowfocus --sync " + window +
                     " && sleep 0.3 && xdotool key --window " + window + " Escape && sleep 0.5 && xdotool keydown --window " +
                     window + " alt && sleep 0.5 && xdotool key --window " + window + " x; sleep 0.5; xdotool keyup alt' 2>/dev/null")
                        .c_str());
        ended = opened->Wait(std::chrono::seconds(5));
    }
    if (!ended)
        SaveWindowPicture(desktop.display, window, std::string(FLIMBS_GAME_DIR) + "/journey-installer-stuck.png");
    EXPECT_EQ(ended, std::optional<int>(0)) << Bytes(desktop.base / "open-package.out");
    const std::string log = LogSince(offset);
    EXPECT_NE(log.find("Package installer: no game answered at " + (desktop.runtime / "flimbs-raise-").string()),
              std::string::npos)
        << "Exit asked for the game in the desktop's runtime folder\n" << log;
    return log;
}

void Frame()
{
    SetGuiFrameElapsed(16);
    UpdateOpenWindows();
}

bool Press(const std::string& name)
{
    Frame();
    auto* button = dynamic_cast<Button*>(FindOpenWindow(name));
    if (!button || !button->onClick)
        return false;
    button->onClick(button->parent, button);
    Frame();
    return true;
}

// The file names the host's level chooser lists (Tournaments, Host Tournament).
std::vector<std::string> HostTournamentLevels()
{
    std::vector<std::string> files;
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    if (!backdrop)
        return files;
    FlimbsMenuTemplate::AddScreen(backdrop, ShowMainMenuScreen());
    if (Press("Tournaments") && Press("Host Tournament"))
        if (auto* list = dynamic_cast<FlimbsListBox*>(FindOpenWindow(LevelChooser::kListName)))
            for (int row = 0; row < list->GetCount(); ++row)
                if (const ListItem* item = list->GetItem(row))
                    files.push_back(item->secondText);
    CloseAllWindows();
    SetGuiFrameElapsed(0);
    return files;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every file in the player's level folders.
std::set<fs::path> LevelFiles()
{
    std::set<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(GetUserPath("Level"), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.insert(it->path());
    return files;
}

bool DesktopToolsMissing(std::string& missing)
{
    for (const char* tool : {"Xvfb", "xdotool", "xdg-open"})
        if (!OnPath(tool))
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    return !missing.empty();
}

// The fresh desktop with the file types registered; null (with a skip or a failure) when
// it cannot be had.
struct RegisteredDesktop {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<DesktopHome> desktop;
    fs::path downloads;

    ~RegisteredDesktop()
    {
        const fs::path base = desktop ? desktop->base : fs::path();
        desktop.reset();
        display.reset();
        std::error_code ignored;
        if (!base.empty())
            fs::remove_all(base, ignored);
    }

    bool Start()
    {
        display = std::make_unique<VirtualDisplay>("1024x768x24");
        if (display->Name().empty()) {
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        desktop = std::make_unique<DesktopHome>(display->Name());
        downloads = desktop->home / "Downloads";
        fs::create_directories(downloads);
        const std::string bin = std::string(FLIMBS_GAME_DIR) + "/Bin/";
        DesktopProcess registrar({bin + "SteamFlimbsInstall"}, desktop->Environment(), desktop->base / "registrar.out");
        const std::optional<int> status = registrar.Wait(std::chrono::seconds(90));
        EXPECT_EQ(status, std::optional<int>(0)) << Bytes(desktop->base / "registrar.out");
        return status == std::optional<int>(0);
    }
};

#define START_DESKTOP(name)                                                                                  \
    std::string missing;                                                                                     \
    if (DesktopToolsMissing(missing))                                                                        \
        GTEST_SKIP() << "needs " << missing << " (tools/setup.sh installs them)";                           \
    RegisteredDesktop name;                                                                                  \
    ASSERT_TRUE(name.Start())

const std::string kShipped = std::string(FLIMBS_GAME_DIR) + "/Level/";

TEST(Journey, AnotherPlayersDesktop)
{
    START_DESKTOP(run);
    DesktopHome* desktop = run.desktop.get();
    const fs::path downloads = run.downloads;
    // A multiplayer package and a single-player one with its generated FlimbMaster level,
    // as a friend's game makes them.
    const std::string hills = Bytes(kShipped + "m_dm_three_hills.flevel");
    ASSERT_FALSE(hills.empty());
    const fs::path multiplayer = downloads / "Shared Hills.fpak";
    ASSERT_TRUE(WriteZip(multiplayer, {{"m_dm_shared_hills.flevel", hills},
                                       {"m_dm_shared_hills_big.jpg", "not shown"},
                                       {"package.xml", PackageXml("Shared Hills")}}));
    PackageSnapshot snapshot;
    snapshot.packageName = "PilgrimPack";
    snapshot.title = "Pilgrim Pack";
    snapshot.description = "One level to learn";
    snapshot.levels = {"s_dm_pilgrim_steps.flevel"};
    snapshot.author = "friend";
    const std::string master = MakeFlimbMasterLevel(Bytes(kShipped + "f_dm_warlock1.flevel"), snapshot);
    ASSERT_FALSE(master.empty());
    const std::string masterName = "f_dm_PilgrimPack-J7K2Q.flevel";
    const fs::path single = downloads / "Pilgrim Pack.fpak";
    ASSERT_TRUE(WriteZip(single, {{"s_dm_pilgrim_steps.flevel", Bytes(kShipped + "s_dm_first_steps.flevel")},
                                  {masterName, master},
                                  {"package.xml", PackageXml("Pilgrim Pack")}}));

    // xdg-open starts the installer on each; Enter installs.
    const std::string picture = std::string(FLIMBS_GAME_DIR) + "/journey-installer.png";
    const std::string first =
        InstallWithEnter(*desktop, multiplayer, "Package installer: installed Level\\m_dm_shared_hills.flevel", picture);
    EXPECT_NE(first.find("Package installer: installing " + multiplayer.string()), std::string::npos) << first;
    const std::string second =
        InstallWithEnter(*desktop, single, "Package installer: installed Level\\UGC\\" + masterName);
    EXPECT_NE(second.find("Package installer: installed Level\\s_dm_pilgrim_steps.flevel"), std::string::npos) << second;
    EXPECT_EQ(Bytes(GetUserPath("Level\\m_dm_shared_hills.flevel")), hills);
    EXPECT_EQ(Bytes(GetUserPath("Level\\UGC\\" + masterName)), master);
    EXPECT_FALSE(fs::exists(GetUserPath("Level\\m_dm_shared_hills_big.jpg")));

    // The picture: the installer's window, its banner and list drawn.
    platform::image::Image shot;
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::image::ReadFileBytes(picture, png));
    std::string error;
    ASSERT_TRUE(platform::image::DecodeImage(png.data(), png.size(), shot, &error)) << error;
    EXPECT_EQ(shot.width, InstallerDialog::kWidth);
    EXPECT_EQ(shot.height, InstallerDialog::kHeight);
    EXPECT_GT(Share(shot, 0, 0, shot.width, shot.height, [](int r, int g, int b) { return r + g + b > 60; }), 0.3)
        << "the window is drawn, not black";

    // The game offers them: the host's level chooser lists the multiplayer level, the list of
    // FlimbMasters has the package's as a user-made one.
    {
        const std::string savedFolder = GetProgramFolder();
        SetProgramFolder(FLIMBS_GAME_DIR);
        {
            ScopedGameFiles files(true, {"Level"});
            const std::vector<std::string> offered = HostTournamentLevels();
            EXPECT_TRUE(Contains(offered, "m_dm_shared_hills.flevel")) << ::testing::PrintToString(offered);
            EXPECT_TRUE(Contains(offered, "m_dm_three_hills.flevel")) << "the game's own stay";
            FlimbMasterLevelList list;
            list.Load(true);
            bool offeredAsUserMade = false;
            for (const auto& entry : list.Entries())
                offeredAsUserMade |= entry->fromUserLevels && entry->textWinSmall == "Pilgrim Pack" &&
                                     entry->textLoseSmall == "friend";
            EXPECT_TRUE(offeredAsUserMade);
        }
        SetProgramFolder(savedFolder);
    }

    // xdg-open on the installed level opens the game's editor on it.
    {
        const size_t offset = ReadFile(LogFilePath()).size();
        auto game = desktop->Open(GetUserPath("Level\\m_dm_shared_hills.flevel"), "open-level");
        EXPECT_TRUE(WaitForLogAfter(offset, "Level editor: editing [Level\\m_dm_shared_hills.flevel]",
                                    std::chrono::seconds(60)))
            << LogSince(offset) << Bytes(desktop->base / "open-level.out");
        game->Stop();
        EXPECT_NE(LogSince(offset).find(kLastShutdownLine), std::string::npos) << "SIGTERM ends the game cleanly";
        const std::string output = Bytes(desktop->base / "open-level.out");
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    }

    // The desktop's registrations stayed in the fresh home.
    EXPECT_TRUE(fs::exists(desktop->dataHome / "applications/flimbs-level-edit.desktop"));
    EXPECT_TRUE(fs::exists(desktop->dataHome / "mime/packages/flimbs.xml"));
    const std::vector<std::string> installed = {"Level\\m_dm_shared_hills.flevel", "Level\\s_dm_pilgrim_steps.flevel",
                                                "Level\\UGC\\" + masterName};
    for (const std::string& level : installed)
        fs::remove(GetUserPath(level));
}

TEST(Journey, HostilePackageInstallsNothingOutside)
{
    START_DESKTOP(run);
    DesktopHome* desktop = run.desktop.get();
    const fs::path downloads = run.downloads;
    const std::string level = Bytes(kShipped + "m_dm_three_hills.flevel");
    const std::string outside = "flimbs-journey-" + std::to_string(getpid());
    const fs::path absolute = fs::temp_directory_path() / (outside + ".flevel");
    std::string huge(size_t(17) << 20, ' ');
    huge.replace(0, level.size(), level);
    const std::set<fs::path> levelsBefore = LevelFiles();
    const fs::path hostile = downloads / "Free Levels.fpak";
    ASSERT_TRUE(WriteZip(hostile, {{"../m_dm_escape.flevel", level},
                                   {"UGC/../../../m_dm_climb.flevel", level},
                                   {absolute.string(), level},
                                   {"..\\m_dm_back.flevel", level},
                                   {"m_dm_huge.flevel", huge},
                                   {"m_dm_fair.flevel", level},
                                   {"package.xml", PackageXml("Free Levels")}}));

    const std::string log = InstallWithEnter(*desktop, hostile, "Package installer: installed Level\\m_dm_fair.flevel", {},
                                             std::string(FLIMBS_GAME_DIR) + "/journey-installer-hostile.png");
    // Each refused entry is named in the log; only the fair level is in place.
    for (const std::string& name : {std::string("../m_dm_escape.flevel"), std::string("UGC/../../../m_dm_climb.flevel"),
                                    absolute.string(), std::string("..\\m_dm_back.flevel"), std::string("m_dm_huge.flevel")})
        EXPECT_NE(log.find("entry [" + name + "] refused"), std::string::npos) << name << "\n" << log;
    EXPECT_EQ(Bytes(GetUserPath("Level\\m_dm_fair.flevel")), level);
    EXPECT_EQ(log.find("Package installer: installed Level\\m_dm_huge"), std::string::npos) << log;
    const fs::path root = GetUserRoot();
    for (const fs::path& escaped : {root / "m_dm_escape.flevel", root.parent_path() / "m_dm_climb.flevel",
                                    root / "m_dm_climb.flevel", absolute, root / "m_dm_back.flevel",
                                    fs::path(GetUserPath("Level\\m_dm_huge.flevel"))})
        EXPECT_FALSE(fs::exists(escaped)) << escaped;
    // Nothing but the fair level was added to the level folders.
    std::set<fs::path> added = LevelFiles();
    for (const fs::path& file : levelsBefore)
        added.erase(file);
    EXPECT_EQ(added, std::set<fs::path>{fs::path(GetUserPath("Level\\m_dm_fair.flevel"))});
    for (const fs::path& file : added)
        fs::remove(file);
}

// A package whose broken and noisy entries stay out: the installer's window says so when it
// lists the package and again in its report, on screen and whole, under a window manager;
// the real pointer clicks each box's OK and Install Package where they are drawn. Leaves
// build/installer-refused.png.
TEST(Journey, InstallerWindowNamesTheEntriesItRefuses)
{
    for (const char* tool : {"Xvfb", "xdotool", "openbox"})
        if (!OnPath(tool))
            GTEST_SKIP() << "needs " << tool << " (tools/setup.sh installs it)";
    VirtualDisplay display("1024x768x24", true);
    ASSERT_TRUE(display.HasWindowManager());
    const std::string d = display.Name();
    const fs::path package = fs::path(GetUserRoot()) / "Mixed Levels.fpak";
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const std::string fair = Bytes(kShipped + "m_dm_three_hills.flevel");
    ASSERT_FALSE(fair.empty());
    ASSERT_TRUE(WriteZip(package, {{"m_dm_fair.flevel", fair},
                                   {"m_dm_broken.flevel", "<flimbs-level><globals><title>Cut"},
                                   {"m_dm_noise.flevel", noise},
                                   {"package.xml", PackageXml("Mixed Levels")}}));
    const std::string layout = GetUserRoot() + "/installer-layout.txt";
    std::error_code ignored;
    fs::remove(layout, ignored);
    const std::string title = "^Flimbs Package Installer";
    constexpr std::chrono::seconds kLimit{30};
    // The message box's text once the pointer rests on its OK: its caption, when it lies whole
    // in the window.
    const auto message = [&]() -> std::optional<pointer_walk::DrawnControl> {
        if (!pointer_walk::PointAtControl(d, layout, "message_ok", kLimit, title))
            return std::nullopt;
        const pointer_walk::DrawnLayout drawn = pointer_walk::ReadLayout(layout);
        for (const pointer_walk::DrawnControl& control : drawn.controls)
            if (control.name == "message_text" && control.whole && control.left >= 0 && control.top >= 0 &&
                control.right <= drawn.clientWidth && control.bottom <= drawn.clientHeight)
                return control;
        return std::nullopt;
    };
    // A click on its OK closes the box.
    const auto closeMessage = [&] {
        if (!pointer_walk::ClickControl(d, layout, "message_ok", kLimit, title))
            return false;
        for (int i = 0; i < 50; ++i) {
            if (ReadFile(layout).find("message_ok") == std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    std::optional<pointer_walk::DrawnControl> listed, reported;
    bool installed = false, pictured = false;
    const ProgramRun run = RunProgram(
        {package.string()}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + d, "FLIMBS_LAYOUT_OUT=" + layout},
        "entry [m_dm_noise.flevel] refused", std::chrono::milliseconds(0),
        std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsPackageInstaller", [&] {
            listed = message();
            if (listed && closeMessage() && pointer_walk::ClickControl(d, layout, "InstallPackage", kLimit, title))
                installed = LogHas("Package installer: installed Level\\m_dm_fair.flevel", 1, 30);
            reported = installed ? message() : std::nullopt;
            if (reported) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the frame that shows it
                const std::string window = VisibleWindowTitled(d, title, std::chrono::seconds(10));
                pictured = !window.empty() &&
                           SaveWindowPicture(d, window, std::string(FLIMBS_GAME_DIR) + "/installer-refused.png");
                closeMessage();
            }
        });
    ASSERT_TRUE(listed.has_value()) << ReadFile(layout) << run.log;
    for (const char* name : {"m_dm_broken.flevel", "m_dm_noise.flevel"})
        EXPECT_NE(listed->caption.find(name), std::string::npos) << listed->caption;
    EXPECT_TRUE(installed) << ReadFile(layout) << run.log;
    ASSERT_TRUE(reported.has_value()) << ReadFile(layout) << run.log;
    EXPECT_NE(reported->caption.find("1 of 3 levels installed."), std::string::npos) << reported->caption;
    for (const char* name : {"m_dm_broken.flevel", "m_dm_noise.flevel"})
        EXPECT_NE(reported->caption.find(name), std::string::npos) << reported->caption;
    EXPECT_TRUE(pictured);
    EXPECT_EQ(Bytes(GetUserPath("Level\\m_dm_fair.flevel")), fair);
    for (const char* refused : {"Level\\m_dm_broken.flevel", "Level\\m_dm_noise.flevel"})
        EXPECT_FALSE(fs::exists(GetUserPath(refused))) << refused;
    fs::remove(GetUserPath("Level\\m_dm_fair.flevel"), ignored);
}

} // namespace
