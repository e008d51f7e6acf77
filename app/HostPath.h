#pragma once
// Turning game names into paths on this machine. Data and levels mix letter cases, so
// each component is matched against the disk ignoring ASCII case (an exact match wins).

#include <string>
#include <string_view>
#include <vector>

#include <memory>

// What the folders' listings held when last read, by folder, kept while a folder's change time
// stays the same: a name asked for in another case (the file managers ask in lower case) is
// then found without listing its folders again. A name not found in a kept listing is looked
// for in a fresh one, so a file made since is never missed. Safe to share between threads.
class FolderListings {
public:
    FolderListings();
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // The entries of `folder` equal to `part` ignoring case but not the same, in name order;
    // `fresh` asks for a listing read now. `wasKept` tells whether a kept listing answered.
    std::vector<std::string> OtherCaseMatches(const std::string& folder, const std::string& part, bool fresh,
                                              bool& wasKept);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The existing host path of `gameRelative` ('\' or '/' separators) below `hostRoot`, or
// empty when it is not there or the name would leave the root. With `listings`, folders
// are listed through them.
std::string ResolveHostPathNoCase(const std::string& hostRoot, std::string_view gameRelative,
                                  FolderListings* listings = nullptr);

// The host path to write a game path to: the user-folder map, with every existing folder
// component matched ignoring case. Empty (and a log line) when the name would leave its root.
std::string HostPathForWrite(std::string_view gamePath);

// The part of `hostPath` below `hostRoot` ('/' separators) when `hostPath` was found by walking
// that root; worked out from the names alone, so a file that vanishes meanwhile or a symbolic
// link on the way changes nothing.
std::string PathBelowRoot(const std::string& hostPath, const std::string& hostRoot);
