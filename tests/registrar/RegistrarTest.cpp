// The file-type registrar in a fresh XDG home of its own, checked with the desktop's own
// tools: the entries validate, files get their types, the defaults open them, and a launch
// hands the program exactly the file.
#include "app/UserFolders.h"
#include "registrar/FileTypeRegistrar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, because the stream iterator
// is at its end from the start. The tests lean on this: a tools.log no tool has written compares
// equal to "", and the wait for a launch record treats a missing record like an empty one.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders, writes the bytes and then sets the mode outright, so the umask has
// no say in the result. The stream sits in a block of its own: it must be closed before the
// permissions are set, and a script still open for writing could not be executed.
void WriteText(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    { std::ofstream(path, std::ios::binary) << text; }
    fs::permissions(path, perms);
}

// Mode 0750, for the shell scripts that stand in for programs and tools.
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

// The status stays -1 when the fork fails, when a signal ends the program and when the time runs
// out, so it cannot be mistaken for the exit codes 0, 1 and 2 the tests expect.
struct CommandRun {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs a program with exactly this environment, waiting at most a minute.
CommandRun RunCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      const fs::path& outputFile)
{
    CommandRun run;
    const pid_t child = fork();
    if (child == 0) {
        // Standard error is duplicated from the redirected standard output, so both share one file
        // offset and append to each other. The child leaves through _exit, which does not flush
        // the stdio buffers copied from the test process or run its exit handlers; 126 means the
        // redirection failed, 127 that the program could not be started.
        if (!freopen(outputFile.c_str(), "w", stdout) || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            _exit(126);
        // The arrays only point into the caller's strings, which stay alive until execve replaces
        // the process image; execve needs both arrays to end in a null pointer.
        std::vector<char*> argv, envp;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // execve does not search PATH, so the first argument has to be a full path. The PATH in
        // the environment matters only to what the started program looks up itself.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (child < 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid gives 0 while the child runs, its id once it has ended and -1 on an
    // error; 0 after the loop therefore means that the minute has passed.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        // The blocking wait reaps the killed child, so no zombie is left and the child no longer
        // writes when the output is read below.
        waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.output = ReadText(outputFile);
    return run;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Keyed by the path relative to the folder, so comparing two maps shows added, removed and
    // changed files alike. Empty folders leave no trace, and a missing folder gives an empty map,
    // since errors end the walk instead of throwing.
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = ReadText(it->path());
    return files;
}

class Registrar : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = fs::path(GetUserRoot()) / "registrar";
        // A run that was cut short leaves its tree behind; MakeProgramFolder's copy_file would
        // throw if its target already existed.
        fs::remove_all(base);
        home = base / "home";
        dataHome = base / "data";
        configHome = base / "config";
        runtime = base / "runtime";
        tools = base / "tools";
        // The blank and the percent sign are deliberate: in a desktop entry's Exec line the first
        // calls for quoting and the second has to be doubled, so the launches below only work when
        // both are done.
        bin = base / "Flimbs 100% game" / "Bin";
        for (const fs::path& folder : {home, dataHome, configHome, runtime, tools, bin})
            fs::create_directories(folder);
        // The XDG base directory rules want the runtime folder accessible to its owner alone.
        fs::permissions(runtime, fs::perms::owner_all);
        MakeProgramFolder(bin);
        // The tools the registrar runs note each start, then do their work.
        for (const char* tool : {"update-mime-database", "update-desktop-database", "xdg-mime"})
            WriteText(tools / tool,
                      std::string("#!/bin/sh\necho ") + tool + " >> \"" + (base / "tools.log").string() +
                          "\"\nexec /usr/bin/" + tool + " \"$@\"\n",
                      kExecutable);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // The registrar with stand-ins for the game and the installer: each records its
    // arguments, one a line.
    static void MakeProgramFolder(const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::copy_file(std::string(FLIMBS_GAME_DIR) + "/Bin/SteamFlimbsInstall", folder / "SteamFlimbsInstall");
        // One script serves both programs, since it names its record after itself: FlimbsGame
        // started with "-l" and "/x/a b.flevel" leaves FlimbsGame.args with two lines. The
        // redirection truncates the record, so it holds the latest start only.
        const std::string recorder = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/"
                                     "$(basename \"$0\").args\"\n";
        WriteText(folder / "FlimbsGame", recorder, kExecutable);
        WriteText(folder / "FlimbsPackageInstaller", recorder, kExecutable);
    }

    std::vector<std::string> Environment(const std::string& path) const
    {
        // XDG_DATA_DIRS is the one value taken from the test's own environment, as the tools need
        // the system's MIME data. Unset or empty, it falls back to the default of the XDG rules.
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        return {"HOME=" + home.string(),
                "XDG_DATA_HOME=" + dataHome.string(),
                "XDG_CONFIG_HOME=" + configHome.string(),
                "XDG_RUNTIME_DIR=" + runtime.string(),
                std::string("XDG_DATA_DIRS=") + (dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share"),
                "PATH=" + path};
    }
    // The tools folder comes first, so the logging wrappers win over the real tools. The wrappers
    // start the real ones by their full path and so do not find themselves again.
    std::string FullPath() const { return tools.string() + ":/usr/bin:/bin"; }

    CommandRun Register(const std::string& path)
    {
        // The output file lies in the base folder, outside the data and config folders, so it does
        // not show up in their snapshots.
        return RunCommand({(bin / "SteamFlimbsInstall").string()}, Environment(path), base / "registrar.out");
    }
    // A desktop tool run in the same home.
    CommandRun Tool(const std::vector<std::string>& arguments)
    {
        // This PATH leaves out the wrappers, so the queries the tests make are not noted in
        // tools.log, where only the registrar's own tool starts are to be counted.
        return RunCommand(arguments, Environment("/usr/bin:/bin"), base / "tool.out");
    }
    // Cuts the line end a tool prints after its answer, so "x.desktop\n" compares equal to
    // "x.desktop". Leading blanks stay, and text of nothing but blanks and line ends becomes
    // empty.
    std::string Trimmed(const std::string& text) const
    {
        const size_t end = text.find_last_not_of(" \r\n");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }

    fs::path base, home, dataHome, configHome, runtime, tools, bin;
};

TEST_F(Registrar, RegistersBothTypesForTheDesktopAndChangesNothingTheSecondTime)
{
    const CommandRun first = Register(FullPath());
    ASSERT_EQ(first.status, 0) << first.output;
    const fs::path applications = dataHome / "applications";
    for (const char* entry : {kLevelEditEntry, kLevelPlayEntry, kPackageInstallEntry}) {
        const CommandRun valid = Tool({"/usr/bin/desktop-file-validate", (applications / entry).string()});
        EXPECT_EQ(valid.status, 0) << entry << ": " << valid.output;
        // The validator can print warnings and still exit with 0, so the output has to be empty as
        // well.
        EXPECT_EQ(valid.output, "") << entry;
    }
    EXPECT_TRUE(fs::exists(dataHome / "mime/packages/flimbs.xml"));

    // Files are known by their names.
    const fs::path files = base / "files";
    fs::create_directories(files);
    // The blank in the name shows later whether the file reaches the program as one argument.
    const fs::path level = files / "a b.flevel";
    WriteText(files / "plain.xml", "<flimbs-level/>\n");
    // The level is really a gzip stream and the package below a zip archive. Judged by content
    // they would be taken for those formats, so the right answers can only come from the
    // registered name patterns. The single quotes keep the shell from splitting the path at its
    // blank.
    ASSERT_EQ(Tool({"/bin/sh", "-c", "gzip -9 -c '" + (files / "plain.xml").string() + "' > '" + level.string() + "'"})
                  .status,
              0);
    const fs::path package = files / "pack.fpak";
    ASSERT_EQ(Tool({"/usr/bin/python3", "-c",
                    "import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').writestr('package.xml','<p/>')",
                    package.string()})
                  .status,
              0);
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "filetype", level.string()}).output), kLevelMimeType);
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "filetype", package.string()}).output), kPackageMimeType);
    // Opening a level by default means editing it; the play entry is registered too, but is not
    // the default.
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "default", kLevelMimeType}).output), kLevelEditEntry);
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "default", kPackageMimeType}).output),
              kPackageInstallEntry);

    // Launched by the desktop, each entry hands its program exactly its switch and the file.
    struct Launch {
        const char* entry;
        fs::path file;
        const char* program;
        // The recorder's lines: the switch first where there is one, then the file. The blank in
        // "a b.flevel" must not add a line.
        std::string expected;
    } launches[] = {{kLevelPlayEntry, level, "FlimbsGame", "-l\n" + level.string() + "\n"},
                    {kLevelEditEntry, level, "FlimbsGame", "-e\n" + level.string() + "\n"},
                    {kPackageInstallEntry, package, "FlimbsPackageInstaller", package.string() + "\n"}};
    for (const Launch& launch : launches) {
        const fs::path record = bin / (std::string(launch.program) + ".args");
        // The play and edit launches share FlimbsGame.args. Without the removal the wait below
        // would end at once on the previous launch's record.
        fs::remove(record);
        const CommandRun run = Tool({"/usr/bin/gio", "launch", (applications / launch.entry).string(), launch.file.string()});
        EXPECT_EQ(run.status, 0) << launch.entry << ": " << run.output;
        // The launcher does not wait for the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Both a record not yet created and one the script has opened but not filled read as
        // empty, so either keeps the loop waiting, for 20 seconds at most.
        while (ReadText(record).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ReadText(record), launch.expected) << launch.entry;
    }

    // A second run finds everything in place: no byte changes and no tool runs.
    const auto data = Snapshot(dataHome), config = Snapshot(configHome);
    // The state is taken after the queries and launches, which ran in the same home, so whatever
    // they left there is not blamed on the second run.
    const std::string toolsRun = ReadText(base / "tools.log");
    // An empty log would make the comparison after the second run prove nothing.
    EXPECT_NE(toolsRun, "");
    const CommandRun second = Register(FullPath());
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(Snapshot(dataHome), data);
    EXPECT_EQ(Snapshot(configHome), config);
    EXPECT_EQ(ReadText(base / "tools.log"), toolsRun);
}

TEST_F(Registrar, XdgOpenWithoutADesktopStartsTheRegisteredPrograms)
{
    // Without a desktop, xdg-open reads the entry's Exec itself, splitting it at blanks.
    const fs::path plainBin = base / "plain" / "Bin";
    MakeProgramFolder(plainBin);
    // Register would start the copy in the other folder; this one must run from the plain path so
    // that the entries point there.
    const CommandRun registered =
        RunCommand({(plainBin / "SteamFlimbsInstall").string()}, Environment(FullPath()), base / "registrar.out");
    ASSERT_EQ(registered.status, 0) << registered.output;
    const fs::path files = base / "files";
    WriteText(files / "level.flevel", "<flimbs-level/>\n");
    ASSERT_EQ(Tool({"/usr/bin/python3", "-c", "import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').writestr('package.xml','<p/>')",
                    (files / "pack.fpak").string()})
                  .status,
              0);
    // The environment names no desktop session, which is what sends xdg-open down its own path
    // instead of handing over to a desktop's opener.
    std::vector<std::string> environment = Environment("/usr/bin:/bin");
    environment.push_back("DISPLAY=:0"); // only looked at, never connected to
    const struct {
        const char* file;
        const char* program;
        std::string expected;
    } opens[] = {{"level.flevel", "FlimbsGame", "-e\n" + (files / "level.flevel").string() + "\n"},
                 {"pack.fpak", "FlimbsPackageInstaller", (files / "pack.fpak").string() + "\n"}};
    for (const auto& open : opens) {
        const CommandRun run = RunCommand({"/usr/bin/xdg-open", (files / open.file).string()}, environment, base / "open.out");
        EXPECT_EQ(run.status, 0) << open.file << ": " << run.output;
        // The record is read without waiting, so this relies on xdg-open returning only after the
        // program has ended.
        EXPECT_EQ(ReadText(plainBin / (std::string(open.program) + ".args")), open.expected) << open.file;
    }
}

TEST_F(Registrar, AnExistingDefaultAndAnEditedEntryStay)
{
    // Only the level type has a default beforehand. The run has to leave that one and still set
    // the missing one for packages.
    const std::string mimeapps = "[Default Applications]\napplication/x-flimbs-level=my-editor.desktop\n";
    WriteText(configHome / "mimeapps.list", mimeapps);
    WriteText(dataHome / "applications/my-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=My editor\nExec=true %f\n");
    // Same file name as the registrar's play entry but other contents: the run must succeed and
    // keep these bytes.
    const std::string edited = "[Desktop Entry]\nType=Application\nName=Mine\nExec=true %f\n";
    WriteText(dataHome / "applications" / kLevelPlayEntry, edited);

    const CommandRun run = Register(FullPath());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadText(dataHome / "applications" / kLevelPlayEntry), edited);
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "default", kLevelMimeType}).output), "my-editor.desktop");
    EXPECT_EQ(Trimmed(Tool({"/usr/bin/xdg-mime", "query", "default", kPackageMimeType}).output),
              kPackageInstallEntry);
}

TEST_F(Registrar, WithoutTheGameNothingIsWritten)
{
    fs::remove(bin / "FlimbsGame");
    const CommandRun run = Register(FullPath());
    // Status 1 stands for a missing program, found out before anything is touched: both folders
    // hold no file and no tool was started. Status 2, tested below, is a failure along the way.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FlimbsGame not found"), std::string::npos) << run.output;
    EXPECT_TRUE(Snapshot(dataHome).empty());
    EXPECT_TRUE(Snapshot(configHome).empty());
    EXPECT_EQ(ReadText(base / "tools.log"), "");
}

TEST_F(Registrar, WithoutXdgMimeTheDefaultsGoIntoMimeappsListKeepingItsBytes)
{
    // Only the two database tools can be found.
    fs::remove(tools / "xdg-mime");
    // The section already has a default for packages but none for levels, and lines end in CRLF.
    // The level line must therefore appear right under the section header, with CRLF, while the
    // comment and the package default stay where they were.
    const std::string odd = "# my defaults\r\n[Added Associations]\r\ntext/plain=gedit.desktop;\r\n"
                            "[Default Applications]\r\n; a comment\r\napplication/x-flimbs-package=mine.desktop\r\n";
    WriteText(configHome / "mimeapps.list", odd);
    // With the tools folder as the whole PATH, the real xdg-mime in /usr/bin is out of reach. The
    // two remaining wrappers still work, as they use full paths.
    const CommandRun run = Register(tools.string());
    // Writing the list directly is a full substitute, so a missing xdg-mime is reported but does
    // not count as a failure.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("xdg-mime not found"), std::string::npos) << run.output;
    EXPECT_EQ(ReadText(configHome / "mimeapps.list"),
              "# my defaults\r\n[Added Associations]\r\ntext/plain=gedit.desktop;\r\n"
              "[Default Applications]\r\napplication/x-flimbs-level=flimbs-level-edit.desktop\r\n; a comment\r\n"
              "application/x-flimbs-package=mine.desktop\r\n");
}

TEST_F(Registrar, TheFirstFailureIsNamedAndEndsWithTwo)
{
    // No tool at all can be found: the files are written, the first tool that cannot start
    // is what the run reports.
    const fs::path empty = base / "no tools";
    fs::create_directories(empty);
    const CommandRun run = Register(empty.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("failed: update-mime-database cannot be started"), std::string::npos) << run.output;
    // The failed tool does not keep the rest from being done: the entry and the default are in
    // place although the status is 2.
    EXPECT_TRUE(fs::exists(dataHome / "applications" / kLevelEditEntry));
    EXPECT_NE(ReadText(configHome / "mimeapps.list").find("application/x-flimbs-level=flimbs-level-edit.desktop"),
              std::string::npos);
}

TEST(RegistrarText, ExecArgumentsAreQuotedForDesktopEntries)
{
    const struct {
        const char* argument;
        const char* value;
    } cases[] = {{"/opt/flimbs/Bin/FlimbsGame", "/opt/flimbs/Bin/FlimbsGame"},
                 {"/opt/100%/FlimbsGame", "/opt/100%%/FlimbsGame"},
                 {"/a b/100%/x", "\"/a b/100%%/x\""},
                 {"/q\"d`b$s\\e", "\"/q\\\\\"d\\\\`b\\\\$s\\\\\\\\e\""}};
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(c.argument), c.value) << c.argument;
}

TEST(RegistrarText, ADefaultIsAddedToMimeappsListWithEveryOtherByteKept)
{
    // The new line goes directly below the section header and takes the file's own line end. A
    // missing section is appended, after a last line without an end has been closed: "t/y=a;"
    // gains its "\n" first. Blanks around a key do not matter, so " t/x = mine.desktop" counts as
    // set.
    const struct {
        const char* label;
        const char* before;
        const char* after;
    } cases[] = {
        {"empty", "", "[Default Applications]\nt/x=e.desktop\n"},
        {"no section, no last line end", "[Added Associations]\nt/y=a;",
         "[Added Associations]\nt/y=a;\n[Default Applications]\nt/x=e.desktop\n"},
        {"CRLF and comments", "#c\r\n[Default Applications]\r\n#d\r\n", "#c\r\n[Default Applications]\r\nt/x=e.desktop\r\n#d\r\n"},
        {"other section's key does not count", "[Added Associations]\nt/x=a;\n[Default Applications]\n",
         "[Added Associations]\nt/x=a;\n[Default Applications]\nt/x=e.desktop\n"},
        {"already set", "[Default Applications]\n t/x = mine.desktop\n", "[Default Applications]\n t/x = mine.desktop\n"},
    };
    for (const auto& c : cases) {
        bool changed = false;
        EXPECT_EQ(WithDefaultApplication(c.before, "t/x", "e.desktop", changed), c.after) << c.label;
        // The flag has to agree with the bytes, true exactly when the text differs. It starts as
        // false, so the last case passes whether the function clears it or leaves it.
        EXPECT_EQ(changed, std::string(c.before) != c.after) << c.label;
    }
}

} // namespace
