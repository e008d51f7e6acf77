#include "app/HostPath.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The entries of `folder` equal to `part` ignoring case but not the same, in name order.
std::vector<std::string> ListOtherCaseMatches(const fs::path& folder, const std::string& part)
{
    std::error_code error;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != part && EqualsNoCase(name, part))
            matches.push_back(name);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// The entry of `folder` named `part`: the exact name when it exists, else the first equal
// ignoring case; empty when there is none.
std::string MatchComponent(const fs::path& folder, const std::string& part)
{
    if (Exists(folder / part))
        return part;
    const std::vector<std::string> matches = ListOtherCaseMatches(folder, part);
    return matches.empty() ? std::string() : matches.front();
}

struct Walk {
    FolderListings* listings = nullptr;
    bool fresh = false;      // every folder listed now
    bool usedKept = false;   // a kept listing answered on the way
};

// Walks the parts below `path`: the exact name first (listing a folder is dear, so it is done
// only when the exact name does not lead to the file), then, where several entries differ
// only in case, each in turn, so that "data\x" finds "Data/x" beside an unrelated "data" folder.
std::string ResolveParts(const fs::path& path, const std::vector<std::string>& parts, size_t index, Walk& walk)
{
    while (index < parts.size() && parts[index] == ".")
        ++index;
    if (index == parts.size())
        return path.string();
    const std::string& part = parts[index];
    if (Exists(path / part)) {
        std::string found = ResolveParts(path / part, parts, index + 1, walk);
        if (!found.empty())
            return found;
    }
    bool kept = false;
    const std::vector<std::string> matches =
        walk.listings ? walk.listings->OtherCaseMatches(path.string(), part, walk.fresh, kept)
                      : ListOtherCaseMatches(path, part);
    walk.usedKept = walk.usedKept || kept;
    for (const std::string& match : matches) {
        std::string found = ResolveParts(path / match, parts, index + 1, walk);
        if (!found.empty())
            return found;
    }
    return {};
}

// A folder's change time, or nothing when it cannot be read.
std::optional<std::pair<int64_t, int64_t>> ChangeTime(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair<int64_t, int64_t>{int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)};
}

} // namespace

struct FolderListings::Impl {
    struct Listing {
        std::pair<int64_t, int64_t> changed;
        std::map<std::string, std::vector<std::string>> byLowerName; // in name order
    };
    std::mutex mutex;
    std::map<std::string, Listing> folders;
};

FolderListings::FolderListings() : impl_(std::make_unique<Impl>()) {}
FolderListings::~FolderListings() = default;

std::vector<std::string> FolderListings::OtherCaseMatches(const std::string& folder, const std::string& part,
                                                          bool fresh, bool& wasKept)
{
    wasKept = false;
    const auto changed = ChangeTime(folder);
    if (!changed)
        return {};
    const auto matchesIn = [&](const Impl::Listing& listing) {
        std::vector<std::string> matches;
        const auto found = listing.byLowerName.find(ToLowerAscii(part));
        if (found != listing.byLowerName.end())
            for (const std::string& name : found->second)
                if (name != part)
                    matches.push_back(name);
        return matches;
    };
    std::lock_guard lock(impl_->mutex);
    auto kept = impl_->folders.find(folder);
    if (!fresh && kept != impl_->folders.end() && kept->second.changed == *changed) {
        wasKept = true;
        return matchesIn(kept->second);
    }
    Impl::Listing listing;
    listing.changed = *changed;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        listing.byLowerName[ToLowerAscii(name)].push_back(std::move(name));
    }
    for (auto& [lower, names] : listing.byLowerName)
        std::sort(names.begin(), names.end());
    return matchesIn(impl_->folders.insert_or_assign(folder, std::move(listing)).first->second);
}

std::string ResolveHostPathNoCase(const std::string& hostRoot, std::string_view gameRelative, FolderListings* listings)
{
    if (!gameRelative.empty() && !IsConfinedRelativePath(gameRelative))
        return {};
    const std::vector<std::string> parts = SplitString(gameRelative, "\\/");
    Walk walk{listings};
    std::string found = ResolveParts(fs::path(hostRoot), parts, 0, walk);
    // A kept listing may be older than the folder's last change within one tick of its
    // clock: what it gave must still be there, and a name it lacks is looked for afresh.
    if (walk.usedKept && (found.empty() || !Exists(found))) {
        walk = Walk{listings, true};
        found = ResolveParts(fs::path(hostRoot), parts, 0, walk);
    }
    return found;
}

std::string HostPathForWrite(std::string_view gamePath)
{
    if (!IsConfinedRelativePath(gamePath)) {
        WriteLog("ERROR: refused file name outside the game folders [%.*s]\n",
                 static_cast<int>(gamePath.size()), gamePath.data());
        return {};
    }
    const std::string root = IsUserFolderPath(gamePath) ? GetUserRoot() : GetProgramFolder();
    fs::path path(root);
    const std::vector<std::string> parts = SplitString(gamePath, "\\/");
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ".")
            continue;
        const bool last = i + 1 == parts.size();
        std::string match = MatchComponent(path, parts[i]);
        if (match.empty() || (last && match != parts[i] && !fs::is_regular_file(path / match)))
            match = parts[i];
        path /= match;
    }
    return path.string();
}

std::string PathBelowRoot(const std::string& hostPath, const std::string& hostRoot)
{
    if (hostPath.compare(0, hostRoot.size(), hostRoot) != 0)
        return fs::path(hostPath).lexically_relative(hostRoot).string();
    size_t at = hostRoot.size();
    if (at < hostPath.size() && hostPath[at] != '/' && !hostRoot.empty() && hostRoot.back() != '/')
        return fs::path(hostPath).lexically_relative(hostRoot).string();
    while (at < hostPath.size() && hostPath[at] == '/')
        ++at;
    return hostPath.substr(at);
}
