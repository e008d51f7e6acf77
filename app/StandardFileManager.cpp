/*
 * Serves game file names from ordinary host folders, for reading only. A name is first checked for
 * confinement, then tried against the roots in the order they were added, and the first root that
 * yields a host path wins. Open keeps a stdio stream for that path in a handle table, where the
 * other handle calls look it up under one mutex. Mapping copies a range of the file into memory of
 * its own, with a separate handle. Indexing and listing walk the same roots but use no handles.
 */
#include "app/StandardFileManager.h"

#include "app/Crc32.h"
#include "app/HandleTable.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

// Owns the stream: destroying the record closes the file. Size and time are those found when the
// file was opened and do not follow later changes on disk.
struct StandardFileManager::OpenFile {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    FileTime time = 0;
    ~OpenFile()
    {
        if (file)
            std::fclose(file);
    }
};

// A private copy of file bytes, not a view of the file, so closing the file or changing it on disk
// leaves the map as it was.
struct StandardFileManager::MapRecord {
    std::vector<uint8_t> bytes;
};

struct StandardFileManager::State {
    std::mutex mutex;
    HandleTable<OpenFile> files;
    HandleTable<MapRecord> maps;
    FolderListings listings; // locks itself
};

namespace {

// The part of `name` below the root's prefix, or false when the name is not under it.
bool StripPrefix(const std::string& prefix, const std::string& name, std::string& rest)
{
    if (prefix.empty()) {
        rest = name;
        return true;
    }
    // A name equal to the prefix is not below it. The length test also guarantees that the
    // separator looked at next exists.
    if (name.size() <= prefix.size() || !StartsWithNoCase(name, prefix))
        return false;
    // With the prefix "Level", "Level\a" leaves "a", but "Levels\a" fails because an 's' follows
    // the prefix.
    const char separator = name[prefix.size()];
    if (separator != '\\' && separator != '/')
        return false;
    rest = name.substr(prefix.size() + 1);
    return true;
}

std::string ToGameSeparators(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Calls `offer` with every regular file below `start` (links to files count; links to
// folders are not followed; names beginning with a dot are passed over). Other programs may
// add and remove files and folders meanwhile: an entry or folder that cannot be read any
// more is passed over and the walk goes on, so that one vanished folder leaves no other name
// out.
void WalkFiles(const fs::path& start, const std::function<void(const fs::path&)>& offer)
{
    // A stack of folders still to visit takes the place of recursion, so files are offered in no
    // particular order.
    std::vector<fs::path> folders{start};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            const std::string leaf = it->path().filename().string();
            if (leaf.empty() || leaf[0] == '.')
                continue;
            // Kept apart from the loop's error code: a failed query about one entry must not end
            // the walk of its folder.
            std::error_code gone;
            // symlink_status looks at the link itself, so a link to a folder is not pushed and a
            // cycle of links cannot make the walk endless. is_regular_file follows links, which
            // lets linked files through.
            if (it->symlink_status(gone).type() == fs::file_type::directory)
                folders.push_back(it->path());
            else if (it->is_regular_file(gone))
                offer(it->path());
        }
    }
}

} // namespace

StandardFileManager::StandardFileManager() : state_(std::make_unique<State>()) {}

StandardFileManager::StandardFileManager(std::vector<Root> roots)
    : roots_(std::move(roots)), state_(std::make_unique<State>())
{
}

StandardFileManager::~StandardFileManager() = default;

std::unique_ptr<StandardFileManager> StandardFileManager::ForProgramFolder()
{
    // The empty prefix matches every name, so names are taken relative to the program folder.
    return std::make_unique<StandardFileManager>(std::vector<Root>{{"", GetProgramFolder()}});
}

void StandardFileManager::AddRootFolder(const std::string& gameFolder)
{
    roots_.push_back({gameFolder, GetUserPath(gameFolder)});
}

void StandardFileManager::AddRoot(Root root)
{
    roots_.push_back(std::move(root));
}

std::string StandardFileManager::Resolve(const std::string& name) const
{
    if (!IsConfinedRelativePath(name)) {
        WriteLog("ERROR: refused file name outside the game folders [%s]\n", name.c_str());
        return {};
    }
    for (const Root& root : roots_) {
        std::string rest;
        if (!StripPrefix(root.gamePrefix, name, rest))
            continue;
        // An empty path means this root cannot serve the name, and a later root may still do so.
        std::string path = ResolveHostPathNoCase(root.hostFolder, rest, &state_->listings);
        if (!path.empty())
            return path;
    }
    return {};
}

int StandardFileManager::Open(const std::string& name)
{
    const std::string path = Resolve(name);
    if (path.empty())
        return 0;
    struct stat info {};
    // Only regular files pass. On Linux fopen alone would also accept a folder, and would block on
    // a pipe without a writer.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    auto open = std::make_unique<OpenFile>();
    open->file = std::fopen(path.c_str(), "rb");
    if (!open->file)
        return 0;
    open->size = static_cast<uint64_t>(info.st_size);
    // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
    open->time = FileTimeFromUnixNanoseconds(static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000LL +
                                             info.st_mtim.tv_nsec);
    // Locked only now, so slow disk work while opening does not hold up calls on other handles.
    std::lock_guard lock(state_->mutex);
    return state_->files.Add(std::move(open));
}

bool StandardFileManager::Close(int handle)
{
    std::lock_guard lock(state_->mutex);
    return state_->files.Take(handle) != nullptr;
}

size_t StandardFileManager::Read(int handle, void* destination, size_t count)
{
    OpenFile* open = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        open = state_->files.Get(handle);
    }
    if (!open || !destination)
        return 0;
    // With an element size of 1 the result counts bytes; it is less than `count` at the end of the
    // file or on a read error.
    return std::fread(destination, 1, count, open->file);
}

bool StandardFileManager::Seek(int handle, int64_t offset, int origin)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    if (!open)
        return false;
    // 1 is relative to the current position and 2 to the end; any other value counts from the
    // start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return fseeko(open->file, static_cast<off_t>(offset), whence) == 0;
}

uint64_t StandardFileManager::Tell(int handle)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    if (!open)
        return 0;
    const off_t position = ftello(open->file);
    // A failed ftello gives 0, the same answer as an unknown handle.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

uint64_t StandardFileManager::GetSize(int handle)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    return open ? open->size : 0;
}

FileTime* StandardFileManager::GetFileTime(FileTime* destination, int handle)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    // An unknown handle stores 0; a null destination is accepted and returned as it is.
    if (destination)
        *destination = open ? open->time : 0;
    return destination;
}

bool StandardFileManager::Exists(const std::string& name, int)
{
    const std::string path = Resolve(name);
    std::error_code error;
    // The path may be a folder, which does not count as existing here. The error code overload
    // turns a failed query into false instead of an exception.
    return !path.empty() && fs::is_regular_file(path, error);
}

// Covers the whole file wherever the read position stands, and puts that position back afterwards.
// The mutex is held throughout, so a large file delays the other handle calls.
uint32_t StandardFileManager::GetCrc(int handle)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    if (!open)
        return 0;
    const off_t position = ftello(open->file);
    fseeko(open->file, 0, SEEK_SET);
    uint32_t crc = 0;
    std::vector<uint8_t> buffer(64 * 1024);
    size_t got = 0;
    // Each block's result seeds the next, so the file is summed as one run of bytes without being
    // loaded whole.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), open->file)) > 0)
        crc = Crc32(buffer.data(), got, crc);
    // Seeking clears the end-of-file flag but not the error flag, so a failed read here would
    // otherwise still show on the caller's stream.
    std::clearerr(open->file);
    fseeko(open->file, position, SEEK_SET);
    return crc;
}

int StandardFileManager::Map(int handle, uint64_t offset, uint64_t length)
{
    std::lock_guard lock(state_->mutex);
    OpenFile* open = state_->files.Get(handle);
    if (!open)
        return 0;
    // The offset is limited first so that the subtraction below cannot wrap. In a file of 100
    // bytes, offset 90 with length 50 maps 10 bytes, and offset 200 maps none.
    offset = std::min(offset, open->size);
    length = std::min(length, open->size - offset);
    auto record = std::make_unique<MapRecord>();
    record->bytes.resize(length);
    const off_t position = ftello(open->file);
    fseeko(open->file, static_cast<off_t>(offset), SEEK_SET);
    const size_t got = length ? std::fread(record->bytes.data(), 1, length, open->file) : 0;
    std::clearerr(open->file);
    fseeko(open->file, position, SEEK_SET);
    // The file may have shrunk since it was opened; the map then holds just the bytes that were
    // read. An empty map still gets a handle.
    record->bytes.resize(got);
    return state_->maps.Add(std::move(record));
}

bool StandardFileManager::Unmap(int mapHandle)
{
    std::lock_guard lock(state_->mutex);
    return state_->maps.Take(mapHandle) != nullptr;
}

uint64_t StandardFileManager::GetMapSize(int mapHandle)
{
    std::lock_guard lock(state_->mutex);
    MapRecord* record = state_->maps.Get(mapHandle);
    // 0 stands for an unknown handle as well as for an empty map.
    return record ? record->bytes.size() : 0;
}

// The pointer refers to the map's own bytes, which are not changed after Map; it must not be used
// once the map is released by Unmap.
const uint8_t* StandardFileManager::GetMapData(int mapHandle)
{
    std::lock_guard lock(state_->mutex);
    MapRecord* record = state_->maps.Get(mapHandle);
    return record ? record->bytes.data() : nullptr;
}

// Offers each name in lower case with its root's prefix. A filter narrows the walk to one folder
// or file, and roots that do not contain it are passed over.
void StandardFileManager::IndexNames(NameIndex* index, uint8_t priority, const char* folderFilter)
{
    if (!index)
        return;
    for (const Root& root : roots_) {
        const std::string prefix = root.gamePrefix.empty() ? std::string() : root.gamePrefix + "\\";
        std::string start = root.hostFolder;
        std::string startName;
        if (folderFilter && *folderFilter) {
            std::string rest;
            if (!StripPrefix(root.gamePrefix, folderFilter, rest) || !IsConfinedRelativePath(rest))
                continue;
            start = ResolveHostPathNoCase(root.hostFolder, rest);
            if (start.empty())
                continue;
            startName = ToGameSeparators(PathBelowRoot(start, root.hostFolder));
        }
        std::error_code error;
        // The filter may name a single file, which is offered directly because there is no folder
        // to walk.
        if (fs::is_regular_file(start, error)) {
            index->Offer(ToLowerAscii(prefix + startName), this, nullptr, priority);
            continue;
        }
        WalkFiles(start, [&](const fs::path& file) {
            // Taken relative to the root, not to `start`, so a filtered walk gives the same names
            // as a full one: "A/B.txt" under the prefix "Level" becomes "level\a\b.txt".
            const std::string relative = ToGameSeparators(PathBelowRoot(file.string(), root.hostFolder));
            index->Offer(ToLowerAscii(prefix + relative), this, nullptr, priority);
        });
    }
}

void StandardFileManager::ListFiles(const std::string& pattern, std::vector<std::string>& names, int)
{
    // "Level\*.flevel" splits into the folder "Level" and the pattern "*.flevel"; the wildcard is
    // matched against file names only, and subfolders are not searched.
    const size_t slash = pattern.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash);
    const std::string filePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (!folder.empty() && !IsConfinedRelativePath(folder))
        return;
    // Holds lower-case names across all roots, so "A.txt" from an earlier root hides "a.txt" from
    // a later one.
    std::set<std::string> seen;
    for (const Root& root : roots_) {
        std::string rest;
        // The folder may be a root's own folder ("Level\*.flevel" under the root "Level").
        const bool rootItself = !folder.empty() && EqualsNoCase(folder, root.gamePrefix);
        // With no folder given, only roots without a prefix take part. For a root's own folder
        // `rest` stays empty, which selects the host folder itself.
        if (!rootItself && (folder.empty() ? !root.gamePrefix.empty() : !StripPrefix(root.gamePrefix, folder, rest)))
            continue;
        const std::string host = ResolveHostPathNoCase(root.hostFolder, rest);
        if (host.empty())
            continue;
        std::vector<std::string> found;
        std::error_code error;
        for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
            const std::string leaf = it->path().filename().string();
            if (it->is_regular_file(error) && WildcardMatchNoCase(filePattern, leaf))
                found.push_back(leaf);
        }
        // Directory order is unspecified, so sorting makes the result repeatable. It is done root
        // by root: names from an earlier root come before those of a later one.
        std::sort(found.begin(), found.end());
        for (const std::string& leaf : found)
            if (seen.insert(ToLowerAscii(leaf)).second)
                names.push_back(leaf);
    }
}

// Chooses roots and drops duplicates as ListFiles does, but gathers the direct subfolders, without
// a pattern.
void StandardFileManager::ListFolders(const std::string& folder, std::vector<std::string>& names, int)
{
    if (!folder.empty() && !IsConfinedRelativePath(folder))
        return;
    std::set<std::string> seen;
    for (const Root& root : roots_) {
        std::string rest;
        // The folder may be a root's own folder ("Level\*.flevel" under the root "Level").
        const bool rootItself = !folder.empty() && EqualsNoCase(folder, root.gamePrefix);
        if (!rootItself && (folder.empty() ? !root.gamePrefix.empty() : !StripPrefix(root.gamePrefix, folder, rest)))
            continue;
        const std::string host = ResolveHostPathNoCase(root.hostFolder, rest);
        if (host.empty())
            continue;
        std::vector<std::string> found;
        std::error_code error;
        for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error))
                found.push_back(it->path().filename().string());
        std::sort(found.begin(), found.end());
        for (const std::string& leaf : found)
            if (seen.insert(ToLowerAscii(leaf)).second)
                names.push_back(leaf);
    }
}
