#pragma once
// The level package writer: a ZIP archive "User\Packages\<name>.fpak" holding, in order, each
// level's file followed by its 800-wide JPEG preview "<title>_big.jpg", for single-player
// levels the generated FlimbMaster level "f_dm_<name>-<code>.flevel" made from the template
// "Level\f_dm_warlock<N>.flevel", and "package.xml" (title and description).
//
// The build runs on a worker from a snapshot of the creator's inputs taken on the main
// thread; it shows nothing and reads no control: the main thread shows its result. The
// archive is written under a temporary name in User\Packages and renamed over the old
// package only when everything went in, so a failed build keeps the previous package.
#include <atomic>
#include <string>
#include <vector>

class PackageCreator;

// What a build or an upload worker and the progress bar share. The worker raises `status`
// and sets it to -1 when it ends; `total` is fixed before the worker starts.
struct PackageJob {
    PackageCreator* screen = nullptr;
    std::atomic<int> status{0};
    int total = 0;
    // Set by the main thread at shutdown; workers stop at the next step.
    std::atomic<bool> stop{false};
};

// The creator's inputs, copied on the main thread.
struct PackageSnapshot {
    std::string packageName;
    std::string title;
    std::string description;
    bool enforceOrder = false;
    std::vector<std::string> levels; // level file names in Level\, in package order
    std::string author;              // the profile's site user name
};

// The box the main thread shows for the build's end.
struct PackageBuildResult {
    bool built = false;
    std::string boxTitle;
    std::string boxText;
};

// "User\Packages\<name>.fpak".
std::string PackagePath(const std::string& packageName);
// Builds the package; ends with the job's status at -1.
PackageBuildResult BuildPackage(const PackageSnapshot& snapshot, PackageJob& job);
// The generated FlimbMaster level from a template's text (plain or gzip): the FlimbMaster
// trap enabled with the package's texts, level slot i naming the i-th level (and opened
// from the start unless the order is enforced), the hash renewed. Gzip level-9 bytes of the
// indented document; empty when the template cannot be read.
std::string MakeFlimbMasterLevel(const std::string& templateBytes, const PackageSnapshot& snapshot);
