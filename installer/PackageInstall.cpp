/*
 * Reads a package, sorts out the levels the game would not open, and then either lists the rest or
 * writes them to the level folders. Listing and installing share the same reading step, so they
 * agree on what is refused. A refused description blocks the whole package, while a single bad
 * level only drops out and the others go on. A different level already in place is backed up
 * before it is replaced. The outcome is collected in an InstallReport, whose texts are worked out
 * from its lists.
 */
#include "installer/PackageInstall.h"

#include "app/AtomicFile.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/LevelBackups.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/LevelLoader.h"
#include "world/LevelDefaults.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The limit on detail lines in one message, shared by the failed and the skipped entries.
constexpr size_t kNamesInMessage = 8;

// The bytes of an existing file; false when it cannot be read.
bool ReadWholeFile(const std::string& hostPath, std::string& bytes)
{
    // Binary mode keeps the bytes unchanged, which the comparison with the package's level and the
    // backup both depend on.
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes one level; empty on success, else the reason.
std::string InstallLevel(const PackageLevel& level, InstallReport& report)
{
    const std::string target = InstallTargetFor(level.entryName);
    // An empty host path means the target was refused, so nothing is created for it.
    const std::string host = HostPathForWrite(target);
    if (host.empty())
        return "refused path";
    std::error_code error;
    // The error is not looked at here: if the folder could not be made, the write further down
    // fails and reports it.
    fs::create_directories(fs::path(host).parent_path(), error);
    // symlink_status does not follow links, so a link in the level's place counts as something
    // other than a regular file and is refused instead of written through.
    const fs::file_status status = fs::symlink_status(host, error);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status))
            return "something that is not a level file is in its place";
        std::string existing;
        if (!ReadWholeFile(host, existing))
            return "the level in its place cannot be read";
        // The same bytes are already there: the level counts as installed without a write or a
        // backup, so installing a package twice does not pile up copies.
        if (existing == level.bytes) {
            report.installed.push_back(target);
            return {};
        }
        // The old level has to be saved before it is replaced. If no free name is found or the
        // copy fails, the function returns and the old level stays as it was.
        const std::string backup = FreeLevelBackupName(level.entryName);
        const std::string backupHost = backup.empty() ? std::string() : HostPathForWrite(backup);
        if (backupHost.empty() || !SaveBytesAtomically(backupHost, existing.data(), existing.size()))
            return "the level in its place could not be backed up";
        WriteLog("Package installer: backed up %s as %s\n", target.c_str(), backup.c_str());
        // Noted before the new level is written, so the report names the backup even when that
        // write fails.
        report.backups.push_back(backup);
    }
    if (!SaveBytesAtomically(host, level.bytes.data(), level.bytes.size()))
        return "it could not be written";
    WriteLog("Package installer: installed %s\n", target.c_str());
    report.installed.push_back(target);
    return {};
}

// An entry the package reader takes for a level (see app/LevelPackage.h).
bool IsLevelEntryName(const std::string& name)
{
    // The level ending may stand in any case and anywhere in the name: "A.FLEVEL" counts and
    // "readme.txt" does not.
    return name.find("package.xml") == std::string::npos && ToLowerAscii(name).find(".flevel") != std::string::npos;
}

// A description (package.xml) refused: the package is not whole, and nothing of it installs.
bool DescriptionRefused(const PackageContents& contents)
{
    return std::any_of(contents.refused.begin(), contents.refused.end(),
                       [](const RefusedPackageEntry& entry) { return entry.entryName == "package.xml"; });
}

void AppendNames(std::string& text, const std::vector<InstallLine>& lines, size_t& shown)
{
    for (const InstallLine& line : lines) {
        // With 5 failed and 6 skipped entries, the first call prints 5 lines and the second 3;
        // then "..." is added and shown becomes 9, which stops this call and any later one.
        // Exactly 8 entries print without the "...".
        if (shown == kNamesInMessage) {
            text += "...\n";
            ++shown;
        }
        if (shown > kNamesInMessage)
            return;
        text += line.name + ": " + line.detail + "\n";
        ++shown;
    }
}

// The level defaults for the check: the game's own when loaded, else loaded for the check
// and freed after it.
class LevelDefaultsForCheck {
public:
    LevelDefaultsForCheck()
    {
        // Defaults that are already loaded belong to someone else: loaded_ stays false and the
        // destructor leaves them alone.
        if (LevelDefaultsDocument())
            return;
        try {
            LoadLevelDefaultsDocument();
            loaded_ = true;
        } catch (const GameException& e) {
            // The exception ends here; the caller sees the failure by this text not being empty.
            failure = e.what();
            WriteLog("ERROR: Package installer: %s\n", failure.c_str());
        }
    }
    ~LevelDefaultsForCheck()
    {
        if (loaded_)
            FreeLevelDefaultsDocument();
    }
    LevelDefaultsForCheck(const LevelDefaultsForCheck&) = delete;
    LevelDefaultsForCheck& operator=(const LevelDefaultsForCheck&) = delete;

    std::string failure;

private:
    bool loaded_ = false;
};

} // namespace

std::string InstallTargetFor(const std::string& entryName)
{
    // "f_dm_a.flevel" becomes "Level\UGC\f_dm_a.flevel" and "a.flevel" becomes "Level\a.flevel".
    // The mark is looked for anywhere in the name, not just at its start.
    return (entryName.find("f_dm_") != std::string::npos ? "Level\\UGC\\" : "Level\\") + entryName;
}

PackageListing ListPackageContents(const PackageContents& contents)
{
    PackageListing listing;
    listing.opened = contents.opened;
    listing.error = contents.error;
    listing.title = contents.title;
    listing.descriptionRefused = DescriptionRefused(contents);
    listing.installable = contents.opened && !contents.levels.empty() && !listing.descriptionRefused;
    for (const RefusedPackageEntry& entry : contents.refused)
        listing.refused.push_back({entry.entryName, entry.reason});
    // Generated levels and those whose title was not read are left out of the titles but still get
    // installed, so an installable package can show an empty list.
    for (const PackageLevel& level : contents.levels)
        if (!level.generated && level.titleRead)
            listing.levelTitles.push_back(level.title);
    // Titles that differ only in case keep their order from the package.
    std::stable_sort(listing.levelTitles.begin(), listing.levelTitles.end(),
                     [](const std::string& a, const std::string& b) { return ToLowerAscii(a) < ToLowerAscii(b); });
    return listing;
}

std::string PackageListing::Notice() const
{
    // A listing that was not opened and has no error text gives an empty notice, as does a package
    // with nothing to complain about.
    if (!opened)
        return error.empty() ? std::string() : "The package could not be read: " + error + ".";
    std::string text;
    if (descriptionRefused)
        text = "Nothing can be installed: the package's description (package.xml) is refused.";
    else if (!installable)
        text = "Nothing can be installed: the package holds no level that reads as one.";
    if (!refused.empty()) {
        if (!text.empty())
            text += "\n";
        text += StringPrintf("Not installed (%zu):\n", refused.size());
        size_t shown = 0;
        AppendNames(text, refused, shown);
    }
    return text;
}

PackageContents ReadPackageAsTheGameOpensIt(const std::string& hostPath)
{
    PackageContents contents = ReadPackage(hostPath);
    // With no levels to check, the defaults need not be loaded.
    if (contents.levels.empty())
        return contents;
    const LevelDefaultsForCheck defaults;
    std::vector<PackageLevel> opened;
    for (PackageLevel& level : contents.levels) {
        // Without the defaults no level can be checked, so each one is refused with that reason
        // instead of being let through unchecked.
        const std::string refusal = defaults.failure.empty()
                                        ? LevelOpenRefusal(level.bytes, hostPath + ":" + level.entryName)
                                        : "the game's level defaults cannot be read";
        if (refusal.empty()) {
            // An accepted level is moved out and must not be used after this; the log and the
            // refusal below only see levels that were not moved.
            opened.push_back(std::move(level));
            continue;
        }
        WriteLog("Package %s: level %s refused: the game would not open it: %s\n", hostPath.c_str(),
                 level.entryName.c_str(), refusal.c_str());
        contents.refused.push_back({level.entryName, "the game would not open it: " + refusal});
    }
    contents.levels = std::move(opened);
    return contents;
}

PackageListing ListPackage(const std::string& hostPath)
{
    return ListPackageContents(ReadPackageAsTheGameOpensIt(hostPath));
}

InstallReport InstallPackageContents(const PackageContents& contents)
{
    InstallReport report;
    report.opened = contents.opened;
    report.error = contents.error;
    // Entries refused while reading are reported as skipped, and this is done before the early
    // returns so that they are not lost.
    for (const RefusedPackageEntry& entry : contents.refused)
        report.skipped.push_back({entry.entryName, entry.reason});
    if (!contents.opened)
        return report;
    if (DescriptionRefused(contents)) {
        // The levels themselves may be good, but they are listed as skipped so that the report
        // accounts for each of them.
        for (const PackageLevel& level : contents.levels)
            report.skipped.push_back({level.entryName, "the package's description is refused"});
        WriteLog("ERROR: Package installer: nothing installed: the package's description is refused\n");
        return report;
    }
    // A failure is noted and the loop goes on, so levels installed before or after it stay
    // installed.
    for (const PackageLevel& level : contents.levels)
        if (const std::string problem = InstallLevel(level, report); !problem.empty()) {
            WriteLog("ERROR: Package installer: %s not installed: %s\n", level.entryName.c_str(), problem.c_str());
            report.failed.push_back({level.entryName, problem});
        }
    return report;
}

InstallReport InstallPackage(const std::string& hostPath)
{
    WriteLog("Package installer: installing %s\n", hostPath.c_str());
    return InstallPackageContents(ReadPackageAsTheGameOpensIt(hostPath));
}

bool InstallReport::Complete() const
{
    // An opened package without levels is not complete, as at least one has to be installed.
    return opened && !installed.empty() && skipped.empty() && failed.empty();
}

std::string InstallReport::Title() const
{
    if (Complete())
        return "Success";
    // Two levels installed and one failed gives "Warning"; nothing installed gives "Error", also
    // when the package could not be opened.
    return installed.empty() ? "Error" : "Warning";
}

std::string InstallReport::Message() const
{
    if (!opened)
        return "The package could not be read: " + error + ".";
    if (Complete())
        return "Package has been installed!";
    if (installed.empty() && skipped.empty() && failed.empty())
        return "The package holds no levels to install.";
    // Every level the package holds counts, those refused by the reader included.
    const size_t refusedLevels = static_cast<size_t>(std::count_if(
        skipped.begin(), skipped.end(), [](const InstallLine& line) { return IsLevelEntryName(line.name); }));
    // With 2 installed, 1 failed, and "b.flevel" and "readme.txt" skipped, the total is 2 + 1 + 1
    // = 4. The text says "2 of 4 levels installed. Not installed (3)", because that second count
    // includes entries that are not levels.
    const size_t total = installed.size() + failed.size() + refusedLevels;
    std::string text = StringPrintf("%zu of %zu levels installed.", installed.size(), total);
    if (!failed.empty() || !skipped.empty())
        text += StringPrintf(" Not installed (%zu):\n", failed.size() + skipped.size());
    // One counter runs through both calls, so failed levels take the first of the 8 lines and
    // skipped entries get what is left.
    size_t shown = 0;
    AppendNames(text, failed, shown);
    AppendNames(text, skipped, shown);
    return text;
}
