/*
 * Keeps stats, achievements, leaderboard scores and small files in a local folder. Init loads
 * stats.txt into maps held by one shared Store; the getters and setters work on those maps, and
 * StoreStats, UploadScore and Shutdown write them back. Files go straight to the cloud subfolder.
 * Results meant for callbacks wait in a queue until RunCallbacks is called. Only that queue has a
 * lock, so the other calls must not overlap across threads.
 */
#include "platform/steam/Steam.h"

#include "platform/log_sink.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform::steam {

bool statsChanged = false;

namespace {

namespace fs = std::filesystem;

struct Store {
    bool open = false;
    fs::path folder;
    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;
    std::map<std::string, bool> achievements;
    std::map<std::string, int32_t> scores;
    std::deque<std::function<void()>> callbacks;
    std::mutex callbackLock;
};

// Built on first use, which C++ makes thread-safe, and shared by all functions here.
Store& TheStore()
{
    static Store store;
    return store;
}

// Names are written between spaces on one line of stats.txt, so a blank inside one would split it
// when read back.
bool ValidKey(const std::string& name)
{
    return !name.empty() && name.find_first_of(" \t\r\n") == std::string::npos;
}

// Leaderboard names may hold spaces ("Singleplayer - intro"), no line breaks or tabs.
bool ValidBoardName(const std::string& name)
{
    // A leading space is refused because ReadStats skips blanks before the name, and the board
    // would come back under another name.
    return !name.empty() && name.find_first_of("\t\r\n") == std::string::npos && name.front() != ' ';
}

// Without separators, colons or dot names, the joined path stays directly inside the cloud folder.
bool ValidFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

fs::path StatsFile() { return TheStore().folder / "stats.txt"; }
fs::path CloudFolder() { return TheStore().folder / "cloud"; }

// Reads one entry per line, a kind letter and then its fields. Lines that do not parse are
// skipped, and a missing file leaves the maps as they are.
void ReadStats()
{
    Store& s = TheStore();
    std::ifstream in(StatsFile());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        if (!(fields >> kind >> name))
            continue;
        if (kind == "i") {
            int32_t v = 0;
            if (fields >> v)
                s.ints[name] = v;
        } else if (kind == "f") {
            float v = 0;
            if (fields >> v)
                s.floats[name] = v;
        } else if (kind == "a") {
            int v = 0;
            if (fields >> v)
                s.achievements[name] = v != 0;
        } else if (kind == "l") {
            int32_t v = 0;
            if (fields >> v)
                s.scores[name] = v;
        } else if (kind == "b") {
            // "b <score> <board name to the end of the line>"
            std::string board;
            // Parses again from behind "b ", because the name may hold spaces: "b 120 Singleplayer
            // - intro" gives score 120 and the board "Singleplayer - intro".
            std::istringstream rest(line.substr(2));
            int32_t v = 0;
            if (rest >> v && std::getline(rest >> std::ws, board) && ValidBoardName(board))
                s.scores[board] = v;
        }
    }
}

// Writes all maps to a temporary file and renames it over stats.txt, so a write that fails halfway
// leaves the old stats in place. Scores go out as "b" lines, with the name last because it may
// hold spaces.
bool WriteStats()
{
    Store& s = TheStore();
    const fs::path target = StatsFile();
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [name, v] : s.ints)
            out << "i " << name << ' ' << v << '\n';
        for (const auto& [name, v] : s.floats)
            out << "f " << name << ' ' << v << '\n';
        for (const auto& [name, v] : s.achievements)
            out << "a " << name << ' ' << (v ? 1 : 0) << '\n';
        for (const auto& [name, v] : s.scores)
            out << "b " << v << ' ' << name << '\n';
        // Flushed here so that a full disk is noticed before the rename; the end of the block then
        // closes the stream.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temp, target, error);
    return !error;
}

} // namespace

bool Init(const std::string& storeFolder, std::string* folderProblem)
{
    const char* fail = std::getenv("FLIMBS_STEAM_FAIL");
    // Only the exact value 1 forces the failure; "0" or "true" does not.
    if (fail && std::strcmp(fail, "1") == 0)
        return false;
    Store& s = TheStore();
    std::error_code error;
    // Set before the next call, since CloudFolder is built from it. Creating that subfolder
    // creates the store folder as well.
    s.folder = storeFolder;
    fs::create_directories(CloudFolder(), error);
    if (error) {
        PlatformLog("Platform store folder cannot be created: %s\n", storeFolder.c_str());
        if (folderProblem)
            *folderProblem = CloudFolder().string() + " cannot be made: " + error.message();
        return false;
    }
    // Emptied first, so that a second Init does not mix values from another folder with the ones
    // it reads.
    s.ints.clear();
    s.floats.clear();
    s.achievements.clear();
    s.scores.clear();
    ReadStats();
    s.open = true;
    return true;
}

// Saves the stats, then discards callbacks that have not run yet. A second call does nothing.
void Shutdown()
{
    Store& s = TheStore();
    if (!s.open)
        return;
    WriteStats();
    s.open = false;
    std::lock_guard lock(s.callbackLock);
    s.callbacks.clear();
}

bool IsInitialised()
{
    return TheStore().open;
}

// May be called from another thread. It does not check that the store is open, so a request
// refused by a closed store can still report its failure.
void QueueCallback(std::function<void()> callback)
{
    if (!callback)
        return;
    std::lock_guard lock(TheStore().callbackLock);
    TheStore().callbacks.push_back(std::move(callback));
}

void RunCallbacks()
{
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(TheStore().callbackLock);
        // The queue is swapped out and run without the lock: a callback may queue another without
        // deadlock, and that one waits for the next RunCallbacks.
        ready.swap(TheStore().callbacks);
    }
    for (auto& callback : ready)
        callback();
}

// The value is left alone when the name is unknown or the store is closed. Whole numbers and
// floats live in separate maps, so one name can hold both.
bool GetStat(const std::string& name, int32_t& value)
{
    auto& ints = TheStore().ints;
    auto it = ints.find(name);
    if (!TheStore().open || it == ints.end())
        return false;
    value = it->second;
    return true;
}

bool SetStat(const std::string& name, int32_t value)
{
    if (!TheStore().open || !ValidKey(name))
        return false;
    // Changes memory only; the value reaches the disk with the next write of the stats.
    TheStore().ints[name] = value;
    return true;
}

bool GetStat(const std::string& name, float& value)
{
    auto& floats = TheStore().floats;
    auto it = floats.find(name);
    if (!TheStore().open || it == floats.end())
        return false;
    value = it->second;
    return true;
}

bool SetStat(const std::string& name, float value)
{
    if (!TheStore().open || !ValidKey(name))
        return false;
    TheStore().floats[name] = value;
    return true;
}

bool StoreStats(std::function<void(bool ok)> onStored)
{
    const bool ok = TheStore().open && WriteStats();
    // The callback is queued, not called here, so it runs from RunCallbacks after this function
    // has returned.
    if (onStored)
        QueueCallback([onStored, ok] { onStored(ok); });
    return ok;
}

bool SetAchievement(const std::string& name)
{
    if (!TheStore().open || !ValidKey(name))
        return false;
    TheStore().achievements[name] = true;
    return true;
}

bool ClearAchievement(const std::string& name)
{
    if (!TheStore().open || !ValidKey(name))
        return false;
    // Stored as false, not erased, so the name stays in stats.txt with a 0.
    TheStore().achievements[name] = false;
    return true;
}

bool GetAchievement(const std::string& name, bool& achieved)
{
    if (!TheStore().open)
        return false;
    auto it = TheStore().achievements.find(name);
    // A name never set counts as not achieved, and the call still returns true; false means only
    // that the store is closed.
    achieved = it != TheStore().achievements.end() && it->second;
    return true;
}

// Keeps the higher score unless forceUpdate is set: with 500 stored, an upload of 300 keeps 500,
// or replaces it with 300 when forced. The callback receives the score that was kept, or the
// uploaded one when the request was refused.
bool UploadScore(const std::string& board, int32_t score, bool forceUpdate,
                 std::function<void(bool ok, int32_t kept)> onUploaded)
{
    Store& s = TheStore();
    const bool ok = s.open && ValidBoardName(board);
    int32_t kept = score;
    if (ok) {
        auto it = s.scores.find(board);
        if (it != s.scores.end() && !forceUpdate && it->second > score)
            kept = it->second;
        s.scores[board] = kept;
        WriteStats();
    }
    if (onUploaded)
        QueueCallback([onUploaded, ok, kept] { onUploaded(ok, kept); });
    return ok;
}

bool GetScore(const std::string& board, int32_t& score)
{
    auto it = TheStore().scores.find(board);
    if (!TheStore().open || it == TheStore().scores.end())
        return false;
    score = it->second;
    return true;
}

bool FileWrite(const std::string& name, const std::string& data)
{
    if (!TheStore().open || !ValidFileName(name))
        return false;
    // Written beside the file and renamed over it: a failed write leaves the old copy whole.
    const fs::path target = CloudFolder() / name;
    const fs::path temp = target.string() + ".tmp";
    {
        // Binary mode keeps the bytes as given. The block closes the file before it is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, target, error);
    if (error)
        fs::remove(temp, error);
    return !error;
}

bool FileRead(const std::string& name, std::string& data)
{
    if (!TheStore().open || !ValidFileName(name))
        return false;
    std::ifstream in(CloudFolder() / name, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    // An empty file sets the fail state of the text stream only, so the data becomes empty and the
    // read still succeeds.
    text << in.rdbuf();
    data = text.str();
    return true;
}

bool FileExists(const std::string& name)
{
    // Passing an error code keeps the file system call from throwing; a failed lookup then counts
    // as no file.
    std::error_code error;
    return TheStore().open && ValidFileName(name) && fs::is_regular_file(CloudFolder() / name, error);
}

bool FileDelete(const std::string& name)
{
    std::error_code error;
    // Returns false too when there was no such file, as remove reports whether it deleted
    // something.
    return TheStore().open && ValidFileName(name) && fs::remove(CloudFolder() / name, error);
}

std::vector<std::string> ListFiles()
{
    std::vector<std::string> names;
    std::error_code error;
    if (!TheStore().open)
        return names;
    // If the folder cannot be opened, the error code form yields an end iterator and the list
    // stays empty. Subfolders are left out, and names come in no set order.
    for (const auto& entry : fs::directory_iterator(CloudFolder(), error))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace platform::steam
