/*
 * Keeps level summaries in memory and reads a file again only when its write time has passed the
 * stored one. LoadLevelInfo does this for one file; Refresh drives it over the level folder and
 * then drops the entries it did not stamp, while ResolveLevel reaches it by name without stamping.
 * ResolveRead applies the same cache rules to a file its caller has already read, so the two must
 * change together. Summary pointers handed out point into map entries and hold only until that
 * entry is erased.
 */
#include "game/LevelManager.h"

#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/LevelFile.h"
#include "game/LevelNames.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ReadSummary(const std::string& path, LevelChooserEntry& entry)
{
    // Stands as the logged reason when the reader returns false without throwing.
    std::string reason = "not a level";
    try {
        if (ReadLevelSummary(path, entry))
            return true;
    } catch (const std::exception& error) {
        // Catching here lets Refresh go on to the next file after a bad one.
        reason = error.what();
    }
    WriteLog("WARNING: the level summary of %s could not be read: %s\n", path.c_str(), reason.c_str());
    return false;
}

std::string WithLevelExtension(const std::string& name)
{
    // Only an ending counts, in any case: "a.FLEVEL" stays as it is, "a.flevel.b" gains the
    // extension.
    return EndsWithNoCase(name, ".flevel") ? name : name + ".flevel";
}

// The playback folder lies in the user folders, which the file manager need not serve: it
// is listed on the disk, in name order.
std::vector<std::string> PlaybackFiles(const std::string& levelPath)
{
    std::vector<std::string> names;
    // For "Level\Arena.flevel" the pattern is "Arena*.flimbs".
    const std::string pattern = GetFileTitle(levelPath, true) + "*.flimbs";
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code error;
    for (fs::directory_iterator it(GetUserPath(PlaybackFolder()), error), end; !error && it != end;
         it.increment(error)) {
        const std::string leaf = it->path().filename().string();
        // A separate code, so that a failed type query skips one entry and does not end the loop.
        std::error_code kind;
        if (it->is_regular_file(kind) && WildcardMatchNoCase(pattern, leaf))
            names.push_back(leaf);
    }
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void LevelManager::Refresh()
{
    const auto started = std::chrono::steady_clock::now();
    uint32_t generation = gameClock.Now();
    // Every refresh has a generation of its own, above the last and never 0.
    if (generation <= lastGeneration_)
        generation = lastGeneration_ + 1;
    lastGeneration_ = generation;
    WriteLog("LevelManager.. ");
    std::vector<std::string> names;
    if (fileManager)
        fileManager->ListFiles("Level\\*.flevel", names, 2);
    for (const std::string& name : names)
        LoadLevelInfo("Level\\" + name, generation);
    // Entries that LoadLevelInfo stamped in the loop carry this generation and stay; a lower
    // number means the file was not listed or could not be opened.
    std::erase_if(entries_, [&](const auto& item) { return item.second->generation < generation; });
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    WriteLog(" refreshed %d\n", static_cast<int>(elapsed));
}

const LevelChooserEntry* LevelManager::LoadLevelInfo(const std::string& path, uint32_t generation)
{
    const std::string key = Lower(GetFileTitle(path, false));
    if (key == kEditorTestLevel || !fileManager)
        return nullptr;
    int handle = fileManager->Open(path);
    if (!handle) {
        // A file written since the names were indexed is indexed now.
        fileManager->IndexNames(nullptr, 0, path.c_str());
        handle = fileManager->Open(path);
    }
    auto found = entries_.find(key);
    if (!handle) {
        if (found != entries_.end())
            entries_.erase(found);
        return nullptr;
    }
    FileTime fileTime = 0;
    // The time is taken before the summary is read, so a write in between looks newer on the next
    // call and causes another read.
    fileManager->GetFileTime(&fileTime, handle);
    fileManager->Close(handle);
    Entry* entry = found != entries_.end() ? found->second.get() : nullptr;
    if (!entry) {
        auto made = std::make_unique<Entry>();
        // The entry joins the map only after a good read; a failed file leaves nothing behind and
        // is tried again next time.
        if (!ReadSummary(path, made->summary))
            return nullptr;
        made->summary.fileTime = fileTime;
        made->summary.inUserFolder = fileManager->Exists(path, 2) ? 1 : 0;
        made->generation = generation;
        made->reads = 1;
        entry = made.get();
        entries_[key] = std::move(made);
    } else if (fileTime > entry->summary.fileTime) {
        // Read into a scratch entry: on failure the old summary and its old time stay, so the next
        // call tries again.
        LevelChooserEntry fresh;
        if (ReadSummary(path, fresh)) {
            fresh.fileTime = fileTime;
            fresh.inUserFolder = entry->summary.inUserFolder;
            // Assigned in place, so pointers already handed out stay valid and see the new
            // content.
            entry->summary = fresh;
            ++entry->reads;
        }
    }
    // An entry made with generation 0 keeps 0, and the next Refresh drops it unless it finds the
    // file.
    if (generation != 0)
        entry->generation = generation;
    return &entry->summary;
}

void LevelManager::Search(const std::string& text, std::vector<const LevelChooserEntry*>& found)
{
    // Must come before the pointers are collected, since it can erase entries. Matches are
    // appended to whatever the list holds, and an empty text matches every entry.
    Refresh();
    const std::string wanted = Lower(text);
    for (const auto& [key, entry] : entries_)
        if (Lower(entry->summary.name).find(wanted) != std::string::npos)
            found.push_back(&entry->summary);
}

void LevelManager::ResolveLevel(const std::string& name, LevelChooserEntry& out)
{
    // Handled apart because LoadLevelInfo returns null for the test level's key.
    if (name.find("editor-test-level") != std::string::npos) {
        LevelChooserEntry entry;
        if (ReadSummary(std::string("Level\\") + kEditorTestLevel, entry))
            out = entry;
        return;
    }
    // "Arena" becomes "Arena.flevel", then "Level\Arena.flevel"; a name already starting with
    // "level\" in any case gets no second folder.
    std::string path = WithLevelExtension(name);
    if (!StartsWithNoCase(path, "Level\\"))
        path = "Level\\" + path;
    if (const LevelChooserEntry* entry = LoadLevelInfo(path, 0))
        out = *entry;
}

void LevelManager::ResolveRead(const std::string& name, const LevelFileRead& read, LevelChooserEntry& out)
{
    if (name.find("editor-test-level") != std::string::npos) {
        if (read.outcome == LevelFileRead::kRead)
            out = read.summary;
        return;
    }
    const std::string key = Lower(GetFileTitle(read.path, false));
    if (key == kEditorTestLevel)
        return;
    auto found = entries_.find(key);
    // As in LoadLevelInfo, a file that is gone takes its cached entry with it.
    if (read.outcome == LevelFileRead::kMissing) {
        if (found != entries_.end())
            entries_.erase(found);
        return;
    }
    const auto unreadable = [&] {
        WriteLog("WARNING: the level summary of %s could not be read: %s\n", read.path.c_str(), read.problem.c_str());
    };
    Entry* entry = found != entries_.end() ? found->second.get() : nullptr;
    if (!entry) {
        // With nothing cached and nothing readable, `out` keeps what the caller put there.
        if (read.outcome != LevelFileRead::kRead)
            return unreadable();
        auto made = std::make_unique<Entry>();
        made->summary = read.summary;
        made->summary.fileTime = read.fileTime;
        made->summary.inUserFolder = read.inUserFolder ? 1 : 0;
        made->reads = 1;
        entry = made.get();
        entries_[key] = std::move(made);
    } else if (read.fileTime > entry->summary.fileTime) {
        if (read.outcome == LevelFileRead::kRead) {
            // Saved first, because the next assignment overwrites the whole summary, flag
            // included.
            const int32_t inUserFolder = entry->summary.inUserFolder;
            entry->summary = read.summary;
            entry->summary.fileTime = read.fileTime;
            entry->summary.inUserFolder = inUserFolder;
            ++entry->reads;
        } else {
            unreadable();
        }
    }
    // Also reached when a newer file was unreadable: the caller then gets the older cached
    // summary.
    out = entry->summary;
}

bool LevelManager::HasPlaybacks(const std::string& levelPath)
{
    return !PlaybackFiles(levelPath).empty();
}

std::vector<std::string> LevelManager::ListPlaybacks(const std::string& levelPath)
{
    return PlaybackFiles(levelPath);
}

std::string LevelManager::GetPreviewPath(const std::string& name)
{
    std::string title = GetFileTitle(name, true);
    // "Arena_001.flimbs" has the title "Arena_001", nine characters, cut to "Arena". A title of
    // four characters or fewer is kept whole, so the name never becomes empty here.
    if (name.find(".flimbs") != std::string::npos && title.size() > 4)
        title.resize(title.size() - 4);
    return StringPrintf("Cache\\Previews\\%s.jpg", title.c_str());
}

LevelManager& Levels()
{
    static LevelManager manager;
    return manager;
}
