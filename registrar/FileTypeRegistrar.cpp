/*
 * Installs file type definitions, launcher entries and default applications for one user, touching
 * only what is absent. A registration run writes the files first, then asks which types lack a
 * default, then refreshes the databases, and sets the defaults last; that order matters because
 * each stage depends on what the previous ones wrote or have not yet published. Failures are
 * logged and the run goes on, with the first one kept to decide the exit status. The text builders
 * at the end work on strings alone, and the run feeds them file contents and saves their results.
 */
#include "registrar/FileTypeRegistrar.h"

#include "app/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "SteamFlimbsInstall";
constexpr const char* kDefaultsSection = "[Default Applications]";
// One deadline covers both reading the output and waiting for the exit, so a tool gets this long
// in total, not per phase.
constexpr auto kToolTimeLimit = std::chrono::seconds(60);

// ---- running tools ----------------------------------------------------------------------

struct ToolRun {
    bool started = false; // false: not found or not startable
    int error = 0;        // the start's error
    int status = -1;      // exit status once it ended; -1 when killed or stopped
    std::string output;   // its standard output, when captured
};

// Starts a tool by name through PATH, without a shell, and waits for it (killing it after
// the time limit). Its standard output is captured when asked.
ToolRun RunTool(const std::vector<std::string>& arguments, bool captureOutput)
{
    ToolRun run;
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the started tool; the copy that dup2 makes on its
    // standard output does not inherit the flag and stays open.
    if (captureOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.error = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers borrow from the caller's strings, which outlive the spawn call. The cast is
    // needed because the spawn interface takes non-const pointers.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The spawn functions return the error number instead of setting errno, so it is stored
    // directly.
    run.error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read below would never see the end of the
    // output after the tool exits.
    if (captureOutput)
        ::close(pipeEnds[1]);
    if (run.error != 0) {
        if (captureOutput)
            ::close(pipeEnds[0]);
        return run;
    }
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeLimit;
    bool open = captureOutput;
    while (open && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop notice the deadline even when the tool prints
        // nothing. A timeout or an interrupted poll just goes round again.
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        // Once 1 MiB is held, further bytes are read but dropped. Draining the pipe keeps a
        // talkative tool from blocking on a full one.
        if (got > 0 && run.output.size() < (1u << 20))
            run.output.append(buffer, size_t(got));
        else if (got == 0 || (got < 0 && errno != EINTR))
            open = false;
    }
    if (captureOutput)
        ::close(pipeEnds[0]);
    int status = 0;
    pid_t ended = 0;
    // Polls without blocking so that the deadline holds here too. A tool that has already exited
    // is reaped on the first call, without a sleep.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Still running at the deadline: the tool is killed and then reaped so that no zombie stays
    // behind. The status remains -1, which callers treat as a failure although the tool did start.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return run;
    }
    // A death by signal or a failed wait also leaves -1, so 0 means a normal, successful exit.
    if (ended == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// ---- one registration run -------------------------------------------------------------

class Registration {
public:
    Registration(const RegistrarSettings& settings, std::ostream& log) : settings_(settings), log_(log) {}

    int Run()
    {
        const std::string& d = settings_.programFolder;
        std::error_code error;
        // The error_code overload keeps an unreadable folder from throwing; it counts as the game
        // not being found.
        if (d.empty() || !fs::is_regular_file(fs::path(d) / "FlimbsGame", error)) {
            log_ << kName << ": " << d << "/FlimbsGame not found; nothing registered\n";
            return 1;
        }
        const fs::path mimePackage = fs::path(settings_.dataHome) / "mime" / "packages" / "flimbs.xml";
        const fs::path applications = fs::path(settings_.dataHome) / "applications";
        // The type definitions do not mention the program folder, so they are written even when
        // that folder is refused below.
        const bool mimeWritten = WriteWhenAbsent(mimePackage, MimePackageText());

        bool levelEntries = false, packageEntry = false;
        if (const std::string problem = ProgramFolderProblem(d); !problem.empty()) {
            Fail("the program folder " + problem + "; no desktop entries written");
        } else {
            const std::string game = d + "/FlimbsGame";
            // The |= operator does not short-circuit, so the play entry is attempted whether or
            // not the edit entry was written. The flag ends up true when at least one of them is
            // new.
            levelEntries |= WriteWhenAbsent(applications / kLevelEditEntry,
                                            DesktopEntryText("Edit Flimbs Level", kLevelMimeType, game, "-e %f"));
            levelEntries |= WriteWhenAbsent(applications / kLevelPlayEntry,
                                            DesktopEntryText("Play Flimbs Level", kLevelMimeType, game, "-l %f"));
            packageEntry = WriteWhenAbsent(applications / kPackageInstallEntry,
                                           DesktopEntryText("Install Flimbs Package", kPackageMimeType,
                                                            d + "/FlimbsPackageInstaller", "%f"));
        }

        // A type newly registered gets a default application unless it has one; asked before
        // the new entries join the desktop database, which would answer with them.
        struct Default {
            const char* type;
            const char* entry;
            bool wanted;
        };
        // A default is considered only if this run added the type definitions or an entry for that
        // type. When everything was there already, a default the user has removed is not put back.
        Default defaults[] = {{kLevelMimeType, kLevelEditEntry, mimeWritten || levelEntries},
                              {kPackageMimeType, kPackageInstallEntry, mimeWritten || packageEntry}};
        for (Default& entry : defaults)
            if (entry.wanted)
                entry.wanted = !HasDefault(entry.type);

        // Each database is rebuilt only if a file it indexes was written in this run.
        if (mimeWritten)
            RunUpdate({"update-mime-database", (fs::path(settings_.dataHome) / "mime").string()});
        if (levelEntries || packageEntry)
            RunUpdate({"update-desktop-database", applications.string()});
        // By now the entries are on disk and indexed, so the name given as a default refers to
        // something that can be found.
        for (const Default& entry : defaults)
            if (entry.wanted)
                SetDefault(entry.type, entry.entry);

        if (!firstFailure_.empty()) {
            log_ << kName << ": failed: " << firstFailure_ << "\n";
            return 2;
        }
        return 0;
    }

private:
    // Records a problem without stopping the run. Later failures are logged too, but the closing
    // line names the earliest, which is often the cause of the others.
    void Fail(const std::string& what)
    {
        log_ << kName << ": " << what << "\n";
        if (firstFailure_.empty())
            firstFailure_ = what;
    }

    // Desktop entries are UTF-8 lines: a folder that cannot be written into one is refused.
    static std::string ProgramFolderProblem(const std::string& folder)
    {
        for (unsigned char c : folder)
            if (c < 0x20 || c == 0x7F)
                return "holds a control character";
        for (size_t i = 0; i < folder.size();) {
            const unsigned char c = static_cast<unsigned char>(folder[i]);
            // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two
            // bytes; 0xE2 >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A stray continuation
            // byte such as 0x80 matches none and gives 0.
            const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            // Refusing a sequence cut off by the end of the string also keeps the index in the
            // inner loop within bounds.
            if (length == 0 || i + length > folder.size())
                return "is not UTF-8";
            for (size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(folder[i + k]) >> 6) != 2)
                    return "is not UTF-8";
            i += length;
        }
        return {};
    }

    // True when the file was written now; an existing one is left as it is.
    bool WriteWhenAbsent(const fs::path& path, const std::string& text)
    {
        std::error_code error;
        // The link itself is examined, not its target, so even a dangling symbolic link counts as
        // present and is not replaced.
        if (fs::exists(fs::symlink_status(path, error))) {
            log_ << kName << ": " << path.string() << " is there already; left alone\n";
            return false;
        }
        // The error is not looked at here; the result of the save decides whether the step failed.
        fs::create_directories(path.parent_path(), error);
        if (!SaveBytesAtomically(path.string(), text.data(), text.size())) {
            Fail("cannot write " + path.string());
            return false;
        }
        log_ << kName << ": wrote " << path.string() << "\n";
        return true;
    }

    // Runs a database tool whose output is not needed. A tool that is missing or fails is
    // recorded, and the run continues with the files already written.
    void RunUpdate(const std::vector<std::string>& arguments)
    {
        log_ << kName << ": running " << arguments[0] << "\n";
        const ToolRun run = RunTool(arguments, false);
        if (!run.started)
            Fail(arguments[0] + " cannot be started (" + std::strerror(run.error) + ")");
        else if (run.status != 0)
            Fail(arguments[0] + " failed" + (run.status > 0 ? " with status " + std::to_string(run.status) : ""));
    }

    std::string MimeAppsPath() const { return (fs::path(settings_.configHome) / "mimeapps.list").string(); }

    // A missing or unreadable file reads as an empty text, which the callers treat as a list
    // without defaults.
    std::string ReadMimeApps() const
    {
        std::ifstream in(MimeAppsPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Asks xdg-mime first and falls back to reading mimeapps.list when the tool cannot be started.
    // The fallback is remembered, so later queries and SetDefault go straight to the file.
    bool HasDefault(const char* type)
    {
        if (!xdgMimeMissing_) {
            const ToolRun run = RunTool({"xdg-mime", "query", "default", type}, true);
            if (run.started) {
                if (run.status != 0) {
                    Fail(std::string("xdg-mime query default ") + type + " failed");
                    return true; // unknown: leave it alone
                }
                // The tool prints the entry's name, or nothing when there is none, so output of
                // blanks and line ends alone means no default.
                return run.output.find_first_not_of(" \t\r\n") != std::string::npos;
            }
            xdgMimeMissing_ = true;
            log_ << kName << ": xdg-mime not found; defaults go into " << MimeAppsPath() << "\n";
        }
        return HasDefaultApplication(ReadMimeApps(), type);
    }

    // Goes the same way as HasDefault: through xdg-mime if it starts, else by editing
    // mimeapps.list. A tool that starts but fails is recorded as a failure and does not lead to
    // the file being edited.
    void SetDefault(const char* type, const char* entry)
    {
        if (!xdgMimeMissing_) {
            log_ << kName << ": running xdg-mime default " << entry << " " << type << "\n";
            const ToolRun run = RunTool({"xdg-mime", "default", entry, type}, false);
            if (run.started) {
                if (run.status != 0)
                    Fail(std::string("xdg-mime default ") + entry + " " + type + " failed");
                return;
            }
            xdgMimeMissing_ = true;
            log_ << kName << ": xdg-mime not found; defaults go into " << MimeAppsPath() << "\n";
        }
        bool changed = false;
        // The file is read afresh on each call, so the second type's edit builds on the first
        // one's saved result instead of overwriting it.
        const std::string text = WithDefaultApplication(ReadMimeApps(), type, entry, changed);
        if (!changed)
            return;
        std::error_code error;
        fs::create_directories(settings_.configHome, error);
        if (!SaveBytesAtomically(MimeAppsPath(), text.data(), text.size()))
            Fail("cannot write " + MimeAppsPath());
        else
            log_ << kName << ": " << type << " opens with " << entry << " (" << MimeAppsPath() << ")\n";
    }

    // Both references are borrowed, so the settings and the stream must outlive this object.
    const RegistrarSettings& settings_;
    std::ostream& log_;
    std::string firstFailure_;
    // Set at the first failed start of xdg-mime and not cleared again, so the switch to the file
    // is logged once.
    bool xdgMimeMissing_ = false;
};

std::string HomeFolder()
{
    // A std::string must not be built from a null pointer, so an unset HOME becomes an empty
    // string.
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// An XDG folder variable: an absolute path, else the fallback below the home folder.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // Unset, empty and relative values all lead to the fallback; the XDG rules call for ignoring
    // relative paths.
    if (value && value[0] == '/')
        return value;
    return HomeFolder() + fallback;
}

// The lines of a text with their line ends.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // The line end stays with its line and a last line without one is kept: "a\nb" gives "a\n"
        // and "b". Joining the pieces restores the text exactly, which WithDefaultApplication
        // relies on.
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// Drops blanks on both sides and the line end, so that headers and keys compare equal in files
// with either kind of line end. A line of nothing but these characters gives an empty string.
std::string Stripped(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t\r\n");
    return first == std::string::npos || last == std::string::npos || last < first ? std::string()
                                                                                    : line.substr(first, last - first + 1);
}

// Whether a line of a section sets the key.
bool SetsKey(const std::string& line, const std::string& key)
{
    const std::string stripped = Stripped(line);
    const size_t equals = stripped.find('=');
    // The key is compared whole and without the blanks around it, so "type = x" matches while
    // "#type=x" does not, its key being "#type". The value is not looked at.
    return equals != std::string::npos && Stripped(stripped.substr(0, equals)) == key;
}

} // namespace

RegistrarSettings RegistrarSettingsFromEnvironment()
{
    RegistrarSettings settings;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the program folder stays empty, which the run reports as the
    // game not found.
    if (!error)
        settings.programFolder = self.parent_path().string();
    settings.dataHome = XdgFolder("XDG_DATA_HOME", "/.local/share");
    settings.configHome = XdgFolder("XDG_CONFIG_HOME", "/.config");
    return settings;
}

int RegisterFileTypes(const RegistrarSettings& settings, std::ostream& log)
{
    return Registration(settings, log).Run();
}

// Doubles each '%' so that it is not read as a field code, and quotes only where needed. For a$b
// the first pass gives "a\$b" with its quotes, and the second doubles the backslash to "a\\$b".
std::string DesktopExecArgument(const std::string& argument)
{
    // Quoted only when it holds a reserved character: launchers that split the Exec value
    // at blanks without reading quotes (xdg-open without a desktop) find a plain path.
    constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument takes the quoted path, since without quotes it would vanish from the
    // command line.
    if (!argument.empty() && argument.find_first_of(kReserved) == std::string::npos) {
        std::string plain;
        for (char c : argument) {
            plain += c;
            if (c == '%')
                plain += '%';
        }
        return plain;
    }
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    // The string-value escape applies on top of the quoting: every backslash is doubled.
    std::string value;
    // This pass must follow the quoting, because readers undo the two layers in the opposite
    // order. A single backslash in the argument therefore ends up as four.
    for (char c : quoted) {
        value += c;
        if (c == '\\')
            value += '\\';
    }
    return value;
}

// Only the program is escaped. The arguments go in as they stand so that a code like %f still
// works, which means the caller must pass text already valid for Exec.
std::string DesktopEntryText(const std::string& name, const std::string& mimeType, const std::string& program,
                             const std::string& arguments)
{
    // A launcher that checks the program before expanding the field codes cannot find a
    // path holding "%%"; env, found on the PATH, starts such a program instead (unless the
    // path holds a '=', which env would take for a variable).
    const bool throughEnv = program.find('%') != std::string::npos && program.find('=') == std::string::npos;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           "\n"
           "MimeType=" +
           mimeType +
           ";\n"
           "NoDisplay=true\n"
           "Exec=" +
           (throughEnv ? "env " : "") + DesktopExecArgument(program) + " " + arguments + "\n";
}

// The type names are spelled out here and must stay equal to kLevelMimeType and kPackageMimeType,
// or the desktop entries would refer to types nobody defined.
std::string MimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-flimbs-level\">\n"
           "    <comment>Flimbs Level</comment>\n"
           "    <glob pattern=\"*.flevel\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"application/x-flimbs-package\">\n"
           "    <comment>Flimbs Package</comment>\n"
           "    <sub-class-of type=\"application/zip\"/>\n"
           "    <glob pattern=\"*.fpak\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool HasDefaultApplication(const std::string& mimeapps, const std::string& mimeType)
{
    bool inSection = false;
    for (const std::string& line : LinesOf(mimeapps)) {
        const std::string stripped = Stripped(line);
        // Every header line switches the state, so the same key under another section, such as the
        // added associations, does not count as a default.
        if (!stripped.empty() && stripped[0] == '[')
            inSection = stripped == kDefaultsSection;
        else if (inSection && SetsKey(line, mimeType))
            return true;
    }
    return false;
}

// Inserts the new line directly below the first matching header, or appends a whole section when
// there is none. Checking for an existing default first means the key is not added twice.
std::string WithDefaultApplication(const std::string& mimeapps, const std::string& mimeType,
                                   const std::string& entry, bool& changed)
{
    changed = false;
    if (HasDefaultApplication(mimeapps, mimeType))
        return mimeapps;
    changed = true;
    const std::vector<std::string> lines = LinesOf(mimeapps);
    const std::string key = mimeType + "=" + entry;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Stripped(lines[i]) != kDefaultsSection)
            continue;
        const std::string& header = lines[i];
        // The new line takes over the header's line end, so a CRLF file stays consistent.
        const bool crlf = header.size() >= 2 && header.compare(header.size() - 2, 2, "\r\n") == 0;
        std::string text;
        for (size_t k = 0; k <= i; ++k)
            text += lines[k];
        // The header may be the last line of a file without a final line end; without this the key
        // would be glued onto it.
        if (header.back() != '\n')
            text += crlf ? "\r\n" : "\n";
        text += key + (crlf ? "\r\n" : "\n");
        for (size_t k = i + 1; k < lines.size(); ++k)
            text += lines[k];
        return text;
    }
    // With no header to copy from, one CRLF anywhere in the text decides the style. An empty text
    // gets a plain newline and becomes just the header and the key line.
    const std::string end = mimeapps.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string text = mimeapps;
    if (!text.empty() && text.back() != '\n')
        text += end;
    return text + kDefaultsSection + end + key + end;
}
