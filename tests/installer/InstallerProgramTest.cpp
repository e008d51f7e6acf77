// The package installer as a program (its commands without a window) and as a dialog in its
// window driven by injected keys; the game's side of the raise request.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "gui/EditBox.h"
#include "gui/ListBox.h"
#include "gui/StretchGraphicButton.h"
#include "gui/WindowList.h"
#include "installer/InstallerDialog.h"
#include "installer/InstallerMessage.h"
#include "installer/InstallerProgram.h"
#include "installer/PackageChooser.h"
#include "media/DXManager.h"
#include "platform/desktop/RaiseRequest.h"
#include "platform/window/MainWindow.h"
#include "tests/installer/PackageFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps what one run of the installer left behind. The status stays -1 when the fork or the wait
// fails or a signal ends the child, so it matches none of the exit codes the tests expect.
struct ProgramOutput {
    int status = -1;
    std::string out;
    std::string errors;
};

// Runs the installer program with the arguments (inheriting this process's user folder).
ProgramOutput RunInstaller(const std::vector<std::string>& arguments, const char* videoDriver = nullptr)
{
    const fs::path outPath = fs::path(GetUserRoot()) / "installer.out";
    const fs::path errPath = fs::path(GetUserRoot()) / "installer.err";
    const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsPackageInstaller";
    const pid_t child = fork();
    // Until execv the child is a copy of the test process. It leaves with _exit on failure, so it
    // neither flushes the parent's buffered output a second time nor runs its exit handlers; 126
    // means a stream was not redirected, 127 that the program did not start.
    if (child == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        // Set after the fork, so only the child's environment changes and windows this process
        // opens later keep their video driver.
        if (videoDriver)
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramOutput output;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        output.status = WEXITSTATUS(status);
    output.out = ReadWholeTestFile(outPath.string());
    output.errors = ReadWholeTestFile(errPath.string());
    return output;
}

SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode symbol)
{
    // The rest of the event, the modifier field included, stays zero. A test that wants Alt must
    // therefore push the Alt key's own events around the letter.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    return event;
}

// A quick click at a control's centre as SDL delivers it: the pointer arrives, the button
// goes down and up, all before the next frame reads them.
std::vector<SDL_Event> ClickAt(const Primitive& control)
{
    const int x = int((control.rect.left + control.rect.right) / 2);
    const int y = int((control.rect.top + control.rect.bottom) / 2);
    std::vector<SDL_Event> events(3);
    events[0].type = SDL_MOUSEMOTION;
    events[0].motion.x = x;
    events[0].motion.y = y;
    for (int i : {1, 2}) {
        events[size_t(i)].type = i == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        events[size_t(i)].button.button = SDL_BUTTON_LEFT;
        events[size_t(i)].button.state = i == 1 ? SDL_PRESSED : SDL_RELEASED;
        events[size_t(i)].button.x = x;
        events[size_t(i)].button.y = y;
    }
    return events;
}

// The installer's window leaves or takes the foreground.
SDL_Event Focus(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = DXManager::GetWindow() ? DXManager::GetWindow()->Id() : 0;
    return event;
}

// Takes the events by value because SDL_PushEvent wants a non-const pointer. SDL copies each one
// into its queue in the order given, so temporaries can be passed.
void PushKeys(std::vector<SDL_Event> events)
{
    for (SDL_Event& event : events)
        SDL_PushEvent(&event);
}

// Gives each test a three-level package in a folder whose name has a blank, and a window it may
// start. Programs the tests run use the same user root, so what they install is checked under
// root.
class InstallerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = GetUserRoot();
        work = root / "my packages";
        fs::create_directories(work);
        package = (work / "three levels.fpak").string();
        // The levels are stored in the order Zeta, Alpha, Middle, so a list in title order cannot
        // come from the archive order. The picture is there to be left out. A failed assertion
        // here makes googletest skip the test body.
        ASSERT_TRUE(WritePackageFile(package, {{"m_dm_zeta.flevel", LevelWithTitle("Zeta Ridge")},
                                               {"m_dm_alpha.flevel", LevelWithTitle("Alpha Pass")},
                                               {"m_dm_alpha_big.jpg", "jpeg"},
                                               {"m_dm_mid.flevel", LevelWithTitle("Middle Marsh")},
                                               {"package.xml", PackageInfo("Three Levels")}}));
    }
    void TearDown() override
    {
        // Stops the window first, while the folders it may be using still exist. This also covers
        // a test that a failed ASSERT left early.
        window.Stop();
        std::error_code ignored;
        for (const char* folder : {"Level", "my packages", "User"})
            fs::remove_all(root / folder, ignored);
    }

    // Runs frames until the condition holds (or the dialog ends), at most a few seconds.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        // A frame runs before each check, so a condition that is true at once means exactly one
        // frame, and one that is never true means running until the dialog ends or 300 frames are
        // used up. Both of those ends return false, so a caller that must tell them apart has to
        // ask the dialog.
        for (int i = 0; i < 300; ++i) {
            const bool running = window.Frame();
            if (condition())
                return true;
            if (!running)
                return false;
        }
        return condition();
    }
    // Looks the message up anew on each call and gives null when none is open, so a test can wait
    // for it to appear and also to go away.
    InstallerMessage* Message() const { return dynamic_cast<InstallerMessage*>(FindOpenWindow(InstallerMessage::kName)); }

    fs::path root, work;
    std::string package;
    InstallerWindow window;
};

TEST_F(InstallerProgram, ListAndInstallWorkWithoutAWindow)
{
    ProgramOutput listed = RunInstaller({"--list", package});
    EXPECT_EQ(listed.status, 0) << listed.errors;
    EXPECT_EQ(listed.out, "Title: Three Levels\nLevel: Alpha Pass\nLevel: Middle Marsh\nLevel: Zeta Ridge\n");

    ProgramOutput installed = RunInstaller({"--install", package});
    EXPECT_EQ(installed.status, 0) << installed.errors;
    EXPECT_NE(installed.out.find("Success: Package has been installed!"), std::string::npos) << installed.out;
    for (const char* level : {"m_dm_zeta.flevel", "m_dm_alpha.flevel", "m_dm_mid.flevel"})
        EXPECT_EQ(ReadWholeTestFile((root / "Level" / level).string()).empty(), false) << level;
    EXPECT_FALSE(fs::exists(root / "Level/m_dm_alpha_big.jpg"));

    // The stream in the braces below is closed at once, so the text is written out before the
    // child opens the file.
    const std::string broken = (work / "broken one.fpak").string();
    { std::ofstream(broken) << "no archive"; }
    for (const char* command : {"--list", "--install"}) {
        const ProgramOutput failed = RunInstaller({command, broken});
        EXPECT_EQ(failed.status, 1) << command;
        EXPECT_EQ(failed.out.find("Success"), std::string::npos) << command;
        EXPECT_NE(failed.errors, "") << command;
    }
    EXPECT_EQ(RunInstaller({"--list"}).status, 2);

    // A level the game's loader would not open (a one-player Multiverse level whose two
    // universes side by side pass the widest level) is named with the loader's reason and
    // not installed, by either command; the program reads the game's level defaults itself.
    const std::string wide = HashedLevel(
        "<flimbs-level><globals><title>Too Wide</title><width>9000</width><singleplayer>1</singleplayer>"
        "<gamemode>MultiverseMatch</gamemode></globals><groups/></flimbs-level>");
    const std::string widePackage = (work / "wide.fpak").string();
    ASSERT_TRUE(WritePackageFile(widePackage, {{"m_ar_wide.flevel", wide}}));
    // The level is hashed as the good ones are, so a missing hash cannot be why it is refused. The
    // same reason is expected behind two prefixes: on stdout for --list, on stderr for --install.
    const std::string reason = "m_ar_wide.flevel: the game would not open it: Level width is too large for Arcade mode\n";
    const ProgramOutput wideListed = RunInstaller({"--list", widePackage});
    EXPECT_EQ(wideListed.status, 1);
    EXPECT_NE(wideListed.out.find("Not installable: " + reason), std::string::npos) << wideListed.out;
    const ProgramOutput wideInstalled = RunInstaller({"--install", widePackage});
    EXPECT_EQ(wideInstalled.status, 1);
    EXPECT_EQ(wideInstalled.out.find("Success"), std::string::npos) << wideInstalled.out;
    EXPECT_NE(wideInstalled.errors.find("Not installed: " + reason), std::string::npos) << wideInstalled.errors;
    EXPECT_FALSE(fs::exists(root / "Level/m_ar_wide.flevel"));

    // A window that cannot open ends the program with a line on stderr.
    const ProgramOutput windowless = RunInstaller({package}, "no-such-video-driver");
    EXPECT_EQ(windowless.status, 1);
    EXPECT_NE(windowless.errors.find("FlimbsPackageInstaller: the window cannot be opened"), std::string::npos)
        << windowless.errors;
}

TEST_F(InstallerProgram, TheCommandLineIsThePathWithoutQuotes)
{
    // As a desktop or a shell passes a quoted path with a blank: one argument or two.
    EXPECT_EQ(ParseInstallerCommand({"\"" + package + "\""}).path, package);
    // If the root has no blank, the first one is in "my packages": one argument ends in /my, the
    // next begins with packages/three levels.fpak. The parser has to join them with a blank and
    // drop the quote at either end.
    const size_t blank = package.find(' ');
    EXPECT_EQ(ParseInstallerCommand({"\"" + package.substr(0, blank), package.substr(blank + 1) + "\""}).path, package);
    EXPECT_EQ(ParseInstallerCommand({}).mode, InstallerCommand::Mode::Window);
    EXPECT_EQ(ParseInstallerCommand({"--install", package}).mode, InstallerCommand::Mode::Install);
}

TEST_F(InstallerProgram, TheWindowListsTheCommandLinePackage)
{
    ASSERT_EQ(window.Start(ParseInstallerCommand({"\"" + package + "\""}).path), "");
    InstallerDialog* dialog = window.Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(FramesUntil([] { return true; }));
    EXPECT_EQ(dialog->PathBox()->GetText(), package);
    EXPECT_EQ(dialog->TitleBox()->GetText(), "Three Levels");
    ListBox* list = dialog->LevelList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItemText(0), "Alpha Pass");
    EXPECT_EQ(list->GetItemText(2), "Zeta Ridge");
    EXPECT_TRUE(dialog->InstallButton()->enabled);
    // The template's places in pixels: the window is 331 x 318 dialog units.
    EXPECT_EQ(InstallerDialog::kWidth, 497);
    EXPECT_EQ(InstallerDialog::kHeight, 517);
    // The expected numbers fit 1.5 pixels per unit across and 1.625 down, rounded to the nearest:
    // 331 x 1.5 = 496.5 gives 497, 318 x 1.625 = 516.75 gives 517, 66 gives 99, and 222 x 1.625 =
    // 360.75 gives 361.
    const FloatRect install = InstallerDialog::ToPixels({66, 222, 198, 22});
    EXPECT_EQ(install.left, 99);
    EXPECT_EQ(install.top, 361);

    // A picture of the window with the package listed, kept beside the programs.
    ASSERT_TRUE(FramesUntil([] { return true; }));
    const std::string picture = std::string(FLIMBS_GAME_DIR) + "/installer.png";
    EXPECT_TRUE(DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, DXManager::GetBackBuffer(), picture, 0));

    // Enter installs and tells so.
    PushKeys({Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN), Key(false, SDL_SCANCODE_RETURN, SDLK_RETURN)});
    ASSERT_TRUE(FramesUntil([this] { return Message() != nullptr; }));
    EXPECT_EQ(Message()->Title(), "Success");
    EXPECT_EQ(Message()->Text(), "Package has been installed!");
    EXPECT_TRUE(fs::exists(root / "Level/m_dm_mid.flevel"));

    // A path longer than any fixed buffer is taken whole.
    fs::path deep = work;
    // Each round adds 26 characters (25 of name and a separator), so unless work is longer already
    // the folder path ends up 400 to 425 long, while each single name stays far below the usual
    // limit of 255.
    while (deep.string().size() < 400)
        deep /= "a rather long folder name";
    fs::create_directories(deep);
    fs::copy_file(package, deep / "same.fpak");
    Message()->Close();
    dialog->SetPackagePath((deep / "same.fpak").string());
    EXPECT_EQ(dialog->PathBox()->GetText(), (deep / "same.fpak").string());
    EXPECT_EQ(dialog->TitleBox()->GetText(), "Three Levels");
}

TEST_F(InstallerProgram, MouseClicksPressInstallOkAndExit)
{
    ASSERT_EQ(window.Start(package), "");
    InstallerDialog* dialog = window.Dialog();
    ASSERT_TRUE(FramesUntil([] { return true; }));
    ASSERT_TRUE(dialog->InstallButton()->enabled);
    PushKeys(ClickAt(*dialog->InstallButton()));
    ASSERT_TRUE(FramesUntil([this] { return Message() != nullptr; }));
    EXPECT_EQ(Message()->Text(), "Package has been installed!");
    ASSERT_TRUE(FramesUntil([] { return true; }));
    PushKeys(ClickAt(*Message()->OkButton()));
    ASSERT_TRUE(FramesUntil([this] { return Message() == nullptr; }));

    // Another window had the foreground: a click that arrives with the focus presses Exit.
    PushKeys({Focus(false)});
    ASSERT_TRUE(FramesUntil([] { return true; }));
    std::vector<SDL_Event> back{Focus(true)};
    for (const SDL_Event& event : ClickAt(*dialog->Control(InstallerDialog::kExitId)))
        back.push_back(event);
    PushKeys(back);
    // The condition never holds, so this runs the window until it ends or the 300 frames are
    // spent; Ended() then shows that the dialog did end.
    EXPECT_FALSE(FramesUntil([] { return false; }));
    EXPECT_TRUE(dialog->Ended());
}

TEST_F(InstallerProgram, InstallWithoutAPathSaysWhatToDo)
{
    ASSERT_EQ(window.Start(""), "");
    InstallerDialog* dialog = window.Dialog();
    ASSERT_TRUE(FramesUntil([] { return true; }));
    EXPECT_FALSE(dialog->InstallButton()->enabled);
    // The button is disabled without a path, so Install() is called directly to reach the message
    // for an empty path.
    dialog->Install();
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(Message()->Title(), "");
    EXPECT_EQ(Message()->Text(), "You must first choose a Flimbs level Package to install.");

    // Browse offers the player's packages; one chosen is listed.
    Message()->Close();
    const fs::path packages = GetUserPath("User\\Packages");
    fs::create_directories(packages);
    // overwrite_existing keeps the copy from failing on a file left by an earlier run. The text
    // file written next must not be offered, hence the count of 1 below.
    fs::copy_file(package, packages / "Shared Levels.fpak", fs::copy_options::overwrite_existing);
    { std::ofstream(packages / "notes.txt") << "not a package"; }
    // Opens the chooser by Alt+B; Alt goes down first and up last, so it is held while B arrives.
    // Failure comes back as null for the caller to assert on, since an ASSERT returns without a
    // value and cannot stand in a lambda that returns one.
    auto browse = [this] {
        PushKeys({Key(true, SDL_SCANCODE_LALT, SDLK_LALT), Key(true, SDL_SCANCODE_B, SDLK_b),
                  Key(false, SDL_SCANCODE_B, SDLK_b), Key(false, SDL_SCANCODE_LALT, SDLK_LALT)});
        EXPECT_TRUE(FramesUntil([] { return FindOpenWindow(PackageChooser::kName) != nullptr; }));
        return dynamic_cast<PackageChooser*>(FindOpenWindow(PackageChooser::kName));
    };
    PackageChooser* chooser = browse();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->Packages()->GetCount(), 1);
    EXPECT_EQ(chooser->Packages()->GetItemText(0), "Shared Levels.fpak");
    chooser->Packages()->SetSelection(0, true);
    chooser->Open();
    EXPECT_EQ(dialog->PathBox()->GetText(), (packages / "Shared Levels.fpak").string());
    EXPECT_EQ(dialog->TitleBox()->GetText(), "Three Levels");
    ASSERT_TRUE(dialog->InstallButton()->enabled);

    // Browse, then Cancel: the path is emptied and nothing is listed.
    chooser = browse();
    ASSERT_NE(chooser, nullptr);
    // A package is still listed at this point, so the checks below show that Cancel clears earlier
    // contents and does not merely leave an empty dialog empty.
    chooser->Cancel();
    EXPECT_EQ(dialog->PathBox()->GetText(), "");
    EXPECT_EQ(dialog->LevelList()->GetCount(), 0);
    EXPECT_FALSE(dialog->InstallButton()->enabled);
}

TEST_F(InstallerProgram, ExitAsksTheGameToComeForwardTheCloseBoxDoesNot)
{
    platform::RaiseListener game;
    ASSERT_TRUE(game.Start(platform::RaiseSocketPath(GetUserRoot())));
    struct stat info {};
    // lstat looks at the path itself, so a symbolic link to a socket would not pass. The mask 0777
    // drops the file type and leaves the permission bits.
    ASSERT_EQ(lstat(game.Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u); // private to the user

    ASSERT_EQ(window.Start(""), "");
    ASSERT_TRUE(FramesUntil([] { return true; }));
    PushKeys({Key(true, SDL_SCANCODE_LALT, SDLK_LALT), Key(true, SDL_SCANCODE_X, SDLK_x)});
    EXPECT_FALSE(FramesUntil([] { return false; }));
    EXPECT_TRUE(window.Dialog()->Ended());
    EXPECT_EQ(window.ExitCode(), 0);
    // Exit sent one request. Poll does not count it again, so the 0 expected after the close box
    // speaks for the second window alone.
    EXPECT_EQ(game.Poll(), 1);
    window.Stop();
    PushKeys({Key(false, SDL_SCANCODE_X, SDLK_x), Key(false, SDL_SCANCODE_LALT, SDLK_LALT)});

    ASSERT_EQ(window.Start(""), "");
    ASSERT_TRUE(FramesUntil([] { return true; }));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(FramesUntil([] { return false; }));
    EXPECT_EQ(window.ExitCode(), 0);
    EXPECT_EQ(game.Poll(), 0);

    // Only the request counts; the listener takes over a socket file nobody answers at.
    EXPECT_FALSE(platform::RaiseListener().Start(game.Path())); // somebody answers
    game.Stop();
    EXPECT_FALSE(platform::SendRaiseRequest(game.Path()));
}

TEST_F(InstallerProgram, AHeadlessGameAnswersARaiseRequest)
{
    std::error_code ignored;
    // waitForLog searches the whole file, so lines of an earlier run would be taken for this
    // one's.
    fs::remove(LogFilePath(), ignored);
    const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame";
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen((root / "game.err").c_str(), "w", stderr))
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Has to hold before the kill below: with the -1 of a failed fork, kill would signal every
    // process this user may signal.
    ASSERT_GT(child, 0);
    // Reads the whole log again every 20 ms until the text shows up, for at most 60 seconds per
    // call. The steady clock keeps that limit right if the system time is changed.
    auto waitForLog = [](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadWholeTestFile(LogFilePath()).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // The results are kept as flags and checked only after the child has been ended and reaped,
    // since an ASSERT here would return and leave the game running. A step runs only if the one
    // before worked, so a game that never gets ready costs one timeout, not two.
    const bool ready = waitForLog("Game ready");
    const std::string socket = platform::RaiseSocketPath(GetUserRoot());
    const bool sent = ready && platform::SendRaiseRequest(socket);
    const bool answered = sent && waitForLog("Raise request: the window is brought to the front");
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(answered);
    // The game has to catch SIGTERM and end by itself with 0; if the signal had killed it,
    // WIFEXITED would be false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(socket)); // removed at shutdown
}

} // namespace
