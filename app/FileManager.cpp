/*
 * Presents several file sources, the members, as one. A name is normalised and matched to a member
 * through the name index, with the last member as the fallback; an opened file or map gets a
 * handle of this manager, whose record holds the member and the member's own handle. Calls by
 * handle look up that record and pass the work on. mutex_ guards the member list, the index and
 * both handle tables. FileHandle and ExtractFile work through the global fileManager.
 */
#include "app/FileManager.h"

#include "app/AtomicFile.h"

#include "app/HandleTable.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>

// While this is null, FileHandle opens nothing and its reads return null or 0.
FileManager* fileManager = nullptr;

FileTime FileTimeFromUnixNanoseconds(int64_t nanoseconds)
{
    // 1601-01-01 to 1970-01-01 in 100 ns steps.
    constexpr int64_t kEpochDifference = 116444736000000000LL;
    // One second past the Unix epoch, 1000000000 ns, adds 10000000 steps; anything below 100 ns is
    // dropped.
    return static_cast<FileTime>(nanoseconds / 100 + kEpochDifference);
}

// Empty defaults: a member that cannot list adds no names.
void IFileManager::ListFiles(const std::string&, std::vector<std::string>&, int) {}
void IFileManager::ListFolders(const std::string&, std::vector<std::string>&, int) {}

void NameIndex::Offer(const std::string& name, IFileManager* manager, const void* entry, uint8_t priority)
{
    const auto [it, inserted] = records_.try_emplace(name, NameIndexRecord{manager, entry, priority});
    // Only a strictly higher priority replaces a record, so offers with priorities 1, 1 and 2
    // leave first the first and then the third.
    if (!inserted && priority > it->second.priority)
        it->second = NameIndexRecord{manager, entry, priority};
}

// The pointer leads into records_ and must not be kept past a Clear.
const NameIndexRecord* NameIndex::Find(const std::string& normalisedName) const
{
    const auto it = records_.find(normalisedName);
    return it == records_.end() ? nullptr : &it->second;
}

std::vector<std::string> NameIndex::Names() const
{
    std::vector<std::string> names;
    names.reserve(records_.size());
    for (const auto& [name, record] : records_)
        names.push_back(name);
    // Sorted so that listings made from the index come in a fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the one spelling that the index and the members are asked with: "Data/Levels/A.LVL"
// becomes "data\levels\a.lvl". On refusal `normalised` is left untouched.
bool NormaliseFileName(const std::string& name, std::string& normalised)
{
    std::string text;
    text.reserve(name.size());
    for (char c : name)
        text.push_back(c == '/' ? '\\' : AsciiLower(c));
    // One leading "..\" is dropped, so "../levels/a" means "levels\a". Only the first goes; the
    // check below judges what remains.
    if (text.rfind("..\\", 0) == 0)
        text.erase(0, 3);
    if (!IsConfinedRelativePath(text)) {
        WriteLog("ERROR: refused file name outside the game folders [%s]\n", name.c_str());
        return false;
    }
    normalised = std::move(text);
    return true;
}

// Files and maps are numbered in separate tables, so a handle has meaning only for its own kind.
// In `maps`, memberHandle is the member's map handle.
struct FileManager::Tables {
    HandleTable<Record> files;
    HandleTable<Record> maps;
};

// The tick is cut to 32 bits and so wraps about every 49.7 days; compare ticks by unsigned
// difference.
FileManager::FileManager()
    : createdTick_(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count())),
      tables_(std::make_unique<Tables>())
{
}

FileManager::~FileManager()
{
    // Maps go before the files they were made from, and both while the members that must release
    // them still exist.
    for (int handle : tables_->maps.LiveHandles())
        Unmap(handle);
    for (int handle : tables_->files.LiveHandles())
        Close(handle);
    // Reset one at a time to destroy the members in the order they were added, which clear() alone
    // does not promise.
    for (auto& member : members_)
        member.reset();
    members_.clear();
    index_.Clear();
}

// Order matters: the first member gets the highest index priority and alone answers Exists with
// flag 2, and the last is the fallback for names not in the index. A new member's names enter the
// index at the next IndexNames.
void FileManager::AddMember(std::unique_ptr<IFileManager> member)
{
    std::unique_lock lock(mutex_);
    members_.push_back(std::move(member));
}

size_t FileManager::MemberCount() const
{
    std::shared_lock lock(mutex_);
    return members_.size();
}

IFileManager* FileManager::Member(size_t i) const
{
    std::shared_lock lock(mutex_);
    return i < members_.size() ? members_[i].get() : nullptr;
}

// Takes no lock itself; the caller must hold mutex_.
IFileManager* FileManager::MemberForNormalised(const std::string& normalised) const
{
    if (const NameIndexRecord* record = index_.Find(normalised))
        return record->manager;
    return members_.empty() ? nullptr : members_.back().get();
}

IFileManager* FileManager::FindMemberForName(const std::string& name) const
{
    std::string normalised;
    if (!NormaliseFileName(name, normalised))
        return nullptr;
    std::shared_lock lock(mutex_);
    return MemberForNormalised(normalised);
}

void FileManager::SetOpenObserver(std::function<void(const std::string&)> observer)
{
    std::unique_lock lock(mutex_);
    openObserver_ = std::move(observer);
}

int FileManager::Open(const std::string& name)
{
    std::string normalised;
    if (!NormaliseFileName(name, normalised))
        return 0;
    // Exclusive, because the new handle is added to the table below; the member's Open runs under
    // it too.
    std::unique_lock lock(mutex_);
    IFileManager* member = MemberForNormalised(normalised);
    if (!member)
        return 0;
    const int memberHandle = member->Open(normalised);
    if (memberHandle == 0)
        return 0;
    // Told only of opens that succeeded, with the normalised name. It runs while mutex_ is held,
    // so an observer must not call back into this manager's locking methods.
    if (openObserver_)
        openObserver_(normalised);
    return tables_->files.Add(std::make_unique<Record>(Record{member, memberHandle}));
}

bool FileManager::Close(int handle)
{
    std::unique_lock lock(mutex_);
    // The record leaves the table before the member closes its file. Maps made from the file keep
    // their own records and must be released through Unmap.
    std::unique_ptr<Record> record = tables_->files.Take(handle);
    if (!record)
        return false;
    return record->member->Close(record->memberHandle);
}

// Copies the record out, so that the member's work, such as a long read, runs without mutex_ and
// does not hold up other threads.
bool FileManager::Lookup(int handle, Record& record) const
{
    std::shared_lock lock(mutex_);
    const Record* found = tables_->files.Get(handle);
    if (!found)
        return false;
    record = *found;
    return true;
}

bool FileManager::LookupMap(int mapHandle, Record& record) const
{
    std::shared_lock lock(mutex_);
    const Record* found = tables_->maps.Get(mapHandle);
    if (!found)
        return false;
    record = *found;
    return true;
}

size_t FileManager::Read(int handle, void* destination, size_t count)
{
    Record record;
    return Lookup(handle, record) ? record.member->Read(record.memberHandle, destination, count) : 0;
}

bool FileManager::Seek(int handle, int64_t offset, int origin)
{
    Record record;
    return Lookup(handle, record) && record.member->Seek(record.memberHandle, offset, origin);
}

uint64_t FileManager::Tell(int handle)
{
    Record record;
    return Lookup(handle, record) ? record.member->Tell(record.memberHandle) : 0;
}

uint64_t FileManager::GetSize(int handle)
{
    Record record;
    return Lookup(handle, record) ? record.member->GetSize(record.memberHandle) : 0;
}

FileTime* FileManager::GetFileTime(FileTime* destination, int handle)
{
    Record record;
    if (Lookup(handle, record))
        return record.member->GetFileTime(destination, record.memberHandle);
    // An unknown handle gives time 0, which ExtractFile takes as no time to set.
    if (destination)
        *destination = 0;
    return destination;
}

bool FileManager::Exists(const std::string& name, int flag)
{
    std::string normalised;
    if (!NormaliseFileName(name, normalised))
        return false;
    IFileManager* member = nullptr;
    {
        std::shared_lock lock(mutex_);
        // Flag 2 asks the first member directly, without the index. The flag is also passed on to
        // the member.
        if (flag == 2)
            member = members_.empty() ? nullptr : members_.front().get();
        else
            member = MemberForNormalised(normalised);
    }
    return member && member->Exists(normalised, flag);
}

uint32_t FileManager::GetCrc(int handle)
{
    Record record;
    return Lookup(handle, record) ? record.member->GetCrc(record.memberHandle) : 0;
}

int FileManager::Map(int handle, uint64_t offset, uint64_t length)
{
    std::unique_lock lock(mutex_);
    const Record* file = tables_->files.Get(handle);
    if (!file)
        return 0;
    const int memberMap = file->member->Map(file->memberHandle, offset, length);
    if (memberMap == 0)
        return 0;
    // The caller gets a number from the `maps` table, to be used with GetMapData, GetMapSize and
    // Unmap, not with the calls that take a file handle.
    return tables_->maps.Add(std::make_unique<Record>(Record{file->member, memberMap}));
}

bool FileManager::Unmap(int mapHandle)
{
    std::unique_lock lock(mutex_);
    std::unique_ptr<Record> record = tables_->maps.Take(mapHandle);
    if (!record)
        return false;
    return record->member->Unmap(record->memberHandle);
}

uint64_t FileManager::GetMapSize(int mapHandle)
{
    Record record;
    return LookupMap(mapHandle, record) ? record.member->GetMapSize(record.memberHandle) : 0;
}

const uint8_t* FileManager::GetMapData(int mapHandle)
{
    Record record;
    return LookupMap(mapHandle, record) ? record.member->GetMapData(record.memberHandle) : nullptr;
}

// The index and priority passed in are ignored: this manager fills its own index and works out the
// priorities itself.
void FileManager::IndexNames(NameIndex*, uint8_t, const char* folderFilter)
{
    std::unique_lock lock(mutex_);
    // Without a filter the index is rebuilt from nothing. With one, the folder's names are offered
    // on top of the present records, which stay unless outranked.
    if (!folderFilter)
        index_.Clear();
    const size_t count = members_.size();
    for (size_t i = 0; i < count; ++i) {
        // Three members get priorities 2, 1 and 0, so a name held by several goes to the one added
        // first. The cap keeps the rank within a uint8_t.
        const size_t rank = count - 1 - i;
        const uint8_t priority = static_cast<uint8_t>(std::min<size_t>(rank, 255));
        members_[i]->IndexNames(&index_, priority, folderFilter);
    }
}

// Bit 2 of `flag` asks the members and bit 1 searches the index; 3 does both.
void FileManager::ListFiles(const std::string& pattern, std::vector<std::string>& names, int flag)
{
    std::set<std::string> seen;
    std::vector<std::string> found;
    // Names that differ only in case count as one and the first spelling stays. Members are asked
    // first, so their spelling wins over the index's lower-case one.
    auto add = [&](const std::string& name) {
        if (seen.insert(ToLowerAscii(name)).second)
            found.push_back(name);
    };
    if (flag & 2) {
        // The pointers are copied so that the members can list without mutex_ held.
        std::vector<IFileManager*> members;
        {
            std::shared_lock lock(mutex_);
            for (const auto& member : members_)
                members.push_back(member.get());
        }
        for (IFileManager* member : members) {
            std::vector<std::string> listed;
            member->ListFiles(pattern, listed, flag);
            for (const std::string& name : listed)
                add(name);
        }
    }
    if (flag & 1) {
        std::string normalisedPattern;
        if (NormaliseFileName(pattern, normalisedPattern)) {
            const size_t slash = normalisedPattern.rfind('\\');
            // "levels\*.lvl" splits into folder "levels\" and pattern "*.lvl"; without a backslash
            // the folder is empty and the whole text is the pattern.
            const std::string folder = slash == std::string::npos ? "" : normalisedPattern.substr(0, slash + 1);
            const std::string filePattern = normalisedPattern.substr(folder.size());
            std::shared_lock lock(mutex_);
            for (const std::string& name : index_.Names()) {
                if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0)
                    continue;
                const std::string rest = name.substr(folder.size());
                // A further backslash means the file lies in a subfolder, which this listing
                // leaves out. Names are added without their folder.
                if (rest.find('\\') == std::string::npos && WildcardMatchNoCase(filePattern, rest))
                    add(rest);
            }
        }
    }
    // Appended to what `names` already held; duplicates are dropped only within this call.
    names.insert(names.end(), found.begin(), found.end());
}

void FileManager::ListFolders(const std::string& folder, std::vector<std::string>& names, int flag)
{
    std::vector<IFileManager*> members;
    {
        std::shared_lock lock(mutex_);
        for (const auto& member : members_)
            members.push_back(member.get());
    }
    // As in ListFiles, folders that several members share are listed once, in the spelling met
    // first.
    std::set<std::string> seen;
    for (IFileManager* member : members) {
        std::vector<std::string> listed;
        member->ListFolders(folder, listed, flag);
        for (const std::string& name : listed)
            if (seen.insert(ToLowerAscii(name)).second)
                names.push_back(name);
    }
}

void FileManager::ListFilesRecursive(const std::string& folder, const std::string& pattern,
                                     std::vector<std::string>& names, int flag)
{
    // Folder "levels" and pattern "*.lvl" ask for "levels\*.lvl", and the prefix goes back in
    // front of each name found, since ListFiles returns bare names.
    const std::string prefix = folder.empty() ? std::string() : folder + "\\";
    std::vector<std::string> files;
    ListFiles(prefix + pattern, files, flag);
    for (const std::string& name : files)
        names.push_back(prefix + name);
    std::vector<std::string> folders;
    ListFolders(folder, folders, flag);
    // Skipping names that start with a dot also skips "." and "..", which would make the recursion
    // go round or climb out of the folder.
    for (const std::string& sub : folders)
        if (!sub.empty() && sub[0] != '.')
            ListFilesRecursive(prefix + sub, pattern, names, flag);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : file_(other.file_), map_(other.map_)
{
    // The source gives up both numbers, so that only one object closes them.
    other.file_ = other.map_ = 0;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, assigning an object to itself would close its own file and map.
    if (this != &other) {
        Close();
        file_ = other.file_;
        map_ = other.map_;
        other.file_ = other.map_ = 0;
    }
    return *this;
}

FileHandle FileHandle::FromString(const std::string& name)
{
    FileHandle handle;
    if (fileManager)
        handle.file_ = fileManager->Open(name);
    return handle;
}

const uint8_t* FileHandle::ReadAll()
{
    if (!file_ || !fileManager)
        return nullptr;
    // The whole file is mapped once and the map kept, so later calls return the same data. The
    // pointer is good until Close releases the map.
    if (!map_)
        map_ = fileManager->Map(file_, 0, fileManager->GetSize(file_));
    return map_ ? fileManager->GetMapData(map_) : nullptr;
}

uint64_t FileHandle::Size() const
{
    return file_ && fileManager ? fileManager->GetSize(file_) : 0;
}

uint32_t FileHandle::Crc() const
{
    return file_ && fileManager ? fileManager->GetCrc(file_) : 0;
}

void FileHandle::Close()
{
    // Without a manager there is nothing to release through, so the numbers are just forgotten.
    if (!fileManager) {
        file_ = map_ = 0;
        return;
    }
    // The map goes before the file it was made from. Both numbers are zeroed, so a second Close
    // does nothing.
    if (map_) {
        fileManager->Unmap(map_);
        map_ = 0;
    }
    if (file_) {
        fileManager->Close(file_);
        file_ = 0;
    }
}

bool ExtractFile(const std::string& name)
{
    FileHandle handle = FileHandle::FromString(name);
    if (!handle.IsOpen()) {
        WriteLog("ExtractFile: [%s] not found\n", name.c_str());
        return false;
    }
    const uint8_t* data = handle.ReadAll();
    const uint64_t size = handle.Size();
    FileTime time = 0;
    fileManager->GetFileTime(&time, handle.Handle());
    const std::string target = HostPathForWrite(name);
    // Null data is accepted for an empty file, which is then written with no bytes.
    if (target.empty() || (size > 0 && !data))
        return false;
    if (!SaveBytesAtomically(target, data, static_cast<size_t>(size))) {
        WriteLog("ExtractFile: cannot write [%s]\n", target.c_str());
        return false;
    }
    // Set after the save, since writing the file gives it the current time.
    if (time != 0) {
        constexpr int64_t kEpochDifference = 116444736000000000LL;
        // The reverse of FileTimeFromUnixNanoseconds: 116444736015000000 leaves 15000000 steps,
        // which is 1 second and 500000000 ns.
        const int64_t unix100ns = static_cast<int64_t>(time) - kEpochDifference;
        timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time alone; only the modification time is set.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(unix100ns / 10000000);
        times[1].tv_nsec = static_cast<long>((unix100ns % 10000000) * 100);
        // The result is ignored: a file whose time cannot be set still counts as extracted.
        utimensat(AT_FDCWD, target.c_str(), times, 0);
    }
    return true;
}
