/*
 * Maps game paths to host paths under one of two roots, and creates and tests the folders the
 * player's data goes to. GetUserPath joins the parts: it turns the separators round, lets the
 * first path component choose between user folder and program folder, and puts that root in front.
 * The user folder is worked out anew on each call, while the program folder is kept in a variable
 * guarded by a mutex. CreateUserFolders sends its list through the same mapping and stops at the
 * first folder that fails.
 */
#include "app/UserFolders.h"

#include "app/StringUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex g_programFolderMutex;
// Empty means not known yet: GetProgramFolder then derives it from the executable and keeps it.
// Setting an empty folder therefore brings the derived one back.
std::string g_programFolder;

constexpr const char* kUserFolders[] = {
    "Profiles",          "User\\Avatars",     "User\\AvatarsData", "User\\Assemblies",
    "User\\Sets",        "Cache\\Data",       "Cache\\Settings",   "Cache\\LevelBackups",
    "Cache\\BlurredImages", "Cache\\Log",     "Cache\\Movies",     "Cache\\Previews",
    "Cache\\Screenshots", "Cache\\Thumbnails", "Cache\\Updates",   "Cache\\Avatars",
    "User\\Packages",    "Level",             "Level\\UGC",
};

// "Ads" counts as a user folder here though the list above does not create it.
constexpr const char* kUserKinds[] = {"Profiles", "User", "Cache", "Level", "Ads"};

std::string StripTrailingSlash(std::string path)
{
    // Stops at one character, so the root folder "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string GetUserRoot()
{
    if (const char* home = std::getenv("FLIMBS_HOME"); home && *home)
        return StripTrailingSlash(home);
    // A relative XDG_DATA_HOME is passed over, as if it were not set.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && data[0] == '/')
        return StripTrailingSlash(std::string(data) + "/flimbs");
    const char* home = std::getenv("HOME");
    std::string base = (home && *home) ? home : "/tmp";
    return StripTrailingSlash(base + "/.local/share/flimbs");
}

std::string ProgramFolderFromExecutable()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::current_path(error).string();
    // Two steps up: /games/flimbs/Bin/app gives /games/flimbs.
    return exe.parent_path().parent_path().string();
}

std::string GetProgramFolder()
{
    std::lock_guard lock(g_programFolderMutex);
    if (g_programFolder.empty())
        g_programFolder = ProgramFolderFromExecutable();
    return g_programFolder;
}

void SetProgramFolder(const std::string& folder)
{
    std::lock_guard lock(g_programFolderMutex);
    g_programFolder = StripTrailingSlash(folder);
}

std::string ToHostSeparators(std::string_view gamePath)
{
    std::string out;
    out.reserve(gamePath.size());
    for (char c : gamePath) {
        const char s = c == '\\' ? '/' : c;
        // Folds "Cache\\/Log" to "Cache/Log". A single leading separator is kept, so an absolute
        // path stays absolute.
        if (s == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(s);
    }
    return out;
}

bool IsUserFolderPath(std::string_view relative)
{
    const std::string host = ToHostSeparators(relative);
    const size_t slash = host.find('/');
    // Without a slash the position is npos and the whole text is the first component. A path that
    // starts with a slash has an empty one, which matches no kind.
    const std::string_view first = std::string_view(host).substr(0, slash);
    for (const char* kind : kUserKinds)
        if (EqualsNoCase(first, kind))
            return true;
    return false;
}

std::string GetUserPath(std::string_view relative)
{
    std::string host = ToHostSeparators(relative);
    // Tested after the conversion, so a leading backslash counts as absolute too.
    if (!host.empty() && host.front() == '/')
        return host;
    const std::string root = IsUserFolderPath(relative) ? GetUserRoot() : GetProgramFolder();
    if (host.empty())
        return root;
    return root + "/" + host;
}

bool IsConfinedRelativePath(std::string_view gamePath)
{
    if (gamePath.empty())
        return false;
    if (gamePath.front() == '\\' || gamePath.front() == '/')
        return false;
    if (gamePath.size() >= 2 && gamePath[1] == ':')
        return false;
    // Whole components are compared: "a\..\b" is refused, "a..b" is not.
    for (const std::string& part : SplitString(gamePath, "\\/"))
        if (part == "..")
            return false;
    return true;
}

const char* const* UserFolderNames(int& count)
{
    count = static_cast<int>(std::size(kUserFolders));
    return kUserFolders;
}

namespace {

// The first part of the path, from the player folder down, that is there but is no folder.
std::string FileInTheWay(const std::string& root, const std::string& path)
{
    std::error_code error;
    if (fs::exists(root, error) && !fs::is_directory(root, error))
        return root;
    fs::path walked = root;
    // relative_path drops the leading slash, since appending an absolute path would replace the
    // walked one. For root /u and path /u/Cache/Log the walk tests /u/Cache, then /u/Cache/Log.
    for (const fs::path& part : fs::path(path.substr(std::min(path.size(), root.size()))).relative_path()) {
        walked /= part;
        if (fs::exists(walked, error) && !fs::is_directory(walked, error))
            return walked.string();
    }
    return {};
}

// Why nothing can be written in the folder (the system's reason), or empty.
std::string CannotWriteIn(const std::string& folder)
{
    const std::string probe = folder + "/.write-test-" + std::to_string(::getpid());
    // O_EXCL makes the call fail rather than touch a file that already has this name.
    const int handle = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (handle < 0)
        return std::strerror(errno);
    const char byte = 0;
    // A byte is really written because a full disk may still let an empty file be made. Each errno
    // is saved at once, as the later calls may change it; close can also report a write that
    // failed late.
    const bool written = ::write(handle, &byte, 1) == 1;
    const int writeError = errno;
    const bool closed = ::close(handle) == 0;
    const int closeError = errno;
    ::unlink(probe.c_str());
    if (!written)
        return std::strerror(writeError);
    return closed ? std::string() : std::strerror(closeError);
}

} // namespace

bool CreateUserFolders(std::string* problem)
{
    const std::string root = GetUserRoot();
    std::string fault;
    for (const char* folder : kUserFolders) {
        const std::string path = GetUserPath(folder);
        std::error_code error;
        fs::create_directories(path, error);
        if (!error && fs::is_directory(path, error))
            continue;
        // The search for a blocking file comes first, as it gives a clearer message than the
        // system's error for the whole path.
        if (const std::string file = FileInTheWay(root, path); !file.empty())
            fault = file + " is a file, not a folder";
        else
            fault = path + " cannot be made: " + (error ? error.message() : std::string("it is not a folder"));
        break;
    }
    // On success this empties the caller's text.
    if (problem)
        *problem = fault;
    return fault.empty();
}

std::string FolderWriteProblem(const std::string& hostFolder)
{
    return CannotWriteIn(hostFolder);
}

std::string PlayerFolderWriteProblem()
{
    const std::string root = GetUserRoot();
    const std::string reason = CannotWriteIn(root);
    return reason.empty() ? std::string() : root + " cannot be written: " + reason;
}
