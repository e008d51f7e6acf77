// Listing and installing level packages made here with minizip from the sample levels.
#include "app/FileManager.h"
#include "app/LevelPackage.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "game/FlimbMasterLevelList.h"
#include "installer/PackageInstall.h"
#include "tests/installer/PackageFiles.h"
#include "tests/support/GameFiles.h"
#include "tests/support/LogCapture.h"
#include "world/LevelDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes level packages as zip archives into a work folder, from the game's sample levels and
// small made-up ones, and checks what listing and installing make of them. A test builds an
// archive, passes its path to ListPackage, ReadPackage or InstallPackage, and compares the
// report's lines with the files then found on disk. The tests share one user root, so the fixture
// deletes the folders they fill after each run. An entry that is refused has to appear by name
// with a reason, which is why the tests look at messages as well as at files.
std::string SampleLevel(const std::string& name)
{
    return ReadWholeTestFile(std::string(FLIMBS_GAME_DIR) + "/Level/" + name);
}

// Every regular file below a folder, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // The error_code forms keep a missing folder from throwing: the loop does not run and the list
    // comes back empty.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).string());
    // Directory order is unspecified, so the paths are sorted to compare with fixed lists. The
    // order is by bytes: "UGC/..." comes before "m_...", capitals being lower than small letters.
    std::sort(files.begin(), files.end());
    return files;
}

// The gameFiles member is built with the fixture object, so it is in force before SetUp and until
// after TearDown. A test that wants no game files puts a second ScopedGameFiles over it.
class InstallerCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = GetUserRoot();
        work = root / "package work";
        fs::create_directories(work);
    }
    void TearDown() override
    {
        // A test fills only some of these folders; the error_code overload lets the others be
        // absent without an exception.
        std::error_code ignored;
        for (const char* folder : {"Level", "Cache", "package work", "outside"})
            fs::remove_all(root / folder, ignored);
    }

    // Writes an archive into the work folder and returns its path. The check is an EXPECT because
    // the ASSERT macros return without a value and so cannot stand in a function that returns a
    // string.
    std::string Package(const std::string& name, const PackageEntries& entries)
    {
        const std::string path = (work / name).string();
        EXPECT_TRUE(WritePackageFile(path, entries));
        return path;
    }

    fs::path root;
    fs::path work;
    // The game folder, whose level defaults the installer's check reads.
    ScopedGameFiles gameFiles;
};

TEST_F(InstallerCore, MultiplayerLevelsGoToLevelAndTheGeneratedOneToUgcWhereTheBossListFindsIt)
{
    const std::string twin = SampleLevel("m_dm_twin_valleys.flevel");
    const std::string hills = SampleLevel("m_dm_three_hills.flevel");
    const std::string boss = SampleLevel("f_dm_the_gardener.flevel");
    ASSERT_FALSE(twin.empty());
    ASSERT_FALSE(boss.empty());
    // Three levels, a picture that is no real image and a description. The last two must leave no
    // file behind, and the broken picture must not spoil the result.
    const std::string path = Package("two valleys.fpak", {{"m_dm_twin_valleys.flevel", twin},
                                                          {"m_dm_twin_valleys_big.jpg", "\xff\xd8 not really"},
                                                          {"m_dm_three_hills.flevel", hills},
                                                          {"f_dm_pack-AB12C.flevel", boss},
                                                          {"package.xml", PackageInfo("Hills &amp; Valleys")}});

    const PackageListing listing = ListPackage(path);
    EXPECT_TRUE(listing.opened);
    EXPECT_TRUE(listing.installable);
    // The description spells the title with &amp;, so a plain & here shows that it was read as XML
    // and not copied as text.
    EXPECT_EQ(listing.title, "Hills & Valleys");
    // Sorted; the generated level has no line.
    EXPECT_EQ(listing.levelTitles, (std::vector<std::string>{"Three Hills", "Twin Valleys"}));

    const InstallReport report = InstallPackage(path);
    EXPECT_TRUE(report.Complete()) << report.Message();
    EXPECT_EQ(report.Title(), "Success");
    EXPECT_EQ(report.Message(), "Package has been installed!");
    // The name decides the place: the f_dm_pack- level lands in the UGC subfolder, the two m_
    // levels directly in Level.
    EXPECT_EQ(FilesBelow(root / "Level"),
              (std::vector<std::string>{"UGC/f_dm_pack-AB12C.flevel", "m_dm_three_hills.flevel",
                                        "m_dm_twin_valleys.flevel"}));
    EXPECT_EQ(ReadWholeTestFile((root / "Level/m_dm_twin_valleys.flevel").string()), twin);
    EXPECT_EQ(ReadWholeTestFile((root / "Level/UGC/f_dm_pack-AB12C.flevel").string()), boss);

    // The game's boss list takes the installed package in with the user levels.
    FileManager files;
    // The first root maps the name Level to the user's folder, the second brings in the game
    // folder.
    files.AddMember(std::make_unique<StandardFileManager>(std::vector<StandardFileManager::Root>{
        {"Level", (root / "Level").string()}, {"", std::string(FLIMBS_GAME_DIR)}}));
    files.IndexNames(nullptr, 0, nullptr);
    // The global manager is swapped for the local one only while the list loads. It has to be put
    // back before the ASSERT below: a failing ASSERT leaves the test at once and would keep the
    // global pointing at a destroyed object.
    FileManager* previous = fileManager;
    fileManager = &files;
    FlimbMasterLevelList list;
    list.Load(true);
    fileManager = previous;
    // The two m_dm_ levels installed beside it give no entry in this list.
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_TRUE(list.Entries()[0]->fromUserLevels);
    EXPECT_EQ(list.Entries()[0]->levelFileName, "f_dm_pack-AB12C.flevel");
}

TEST_F(InstallerCore, WhatCannotBeListedListsNothing)
{
    // An empty archive opens but keeps Install off; a file that is no archive lists nothing.
    const std::string empty = Package("empty.fpak", {});
    const PackageListing none = ListPackage(empty);
    EXPECT_TRUE(none.opened);
    EXPECT_FALSE(none.installable);
    EXPECT_TRUE(none.levelTitles.empty());

    // The bytes are a level's text under an archive's extension, so the refusal comes from the
    // contents and not from the name. The temporary stream is closed at the end of its statement,
    // before the file is read.
    const std::string text = (work / "not a zip.fpak").string();
    { std::ofstream(text) << LevelWithTitle("Looks like a level"); }
    for (const std::string& path : {text, (work / "missing.fpak").string()}) {
        const PackageListing listing = ListPackage(path);
        EXPECT_FALSE(listing.opened) << path;
        EXPECT_FALSE(listing.installable) << path;
        EXPECT_TRUE(listing.title.empty() && listing.levelTitles.empty()) << path;
        // Installing is tried although the listing said no: InstallPackage has to report the
        // failure itself and not rely on a caller that listed first.
        const InstallReport report = InstallPackage(path);
        EXPECT_FALSE(report.Complete());
        EXPECT_EQ(report.Title(), "Error");
        EXPECT_NE(report.Message().find("could not be read"), std::string::npos) << report.Message();
    }
    // A failed install does not even create the folder.
    EXPECT_FALSE(fs::exists(root / "Level"));

    // A truncated archive is not read either.
    const std::string whole = ReadWholeTestFile(Package("whole.fpak", {{"m_a.flevel", LevelWithTitle("A")}}));
    // A zip keeps its central directory and end record at the end of the file, so the first half
    // has lost both.
    const std::string cut = (work / "cut.fpak").string();
    { std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2); }
    EXPECT_FALSE(ListPackage(cut).opened);
}

TEST_F(InstallerCore, OnlyWhatReadsAsALevelIsInstalledAndEveryOtherEntryIsNamed)
{
    std::string random(4096, '\0');
    // A fixed seed gives the same noise on every run. The unsigned product wraps at 32 bits by
    // definition, and the shift takes the byte from bit 16 up, since the low bits of such a
    // generator repeat after a short period.
    uint32_t seed = 86;
    for (char& c : random)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    // Each entity names the one before it ten times: a is 10 characters, b 100, and so on to h
    // with 100,000,000. The title names h ten times, so these few lines would expand to
    // 1,000,000,000 characters if the reader followed them.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<flimbs-level><globals><title>&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;</title></globals></flimbs-level>";
    // Five entries that fail, each in its own way: a tag cut off, noise, 1 MiB of zeros, nested
    // entities and a foreign root element. Then come two levels that pass, one of them without a
    // title, and a description that has no title either.
    const PackageEntries entries = {
        {"m_broken.flevel", "<flimbs-level><globals><title>Cut</title></glob"},
        {"m_random.flevel", random},
        {"m_zeros.flevel", std::string(1u << 20, '\0')},
        {"m_laughs.flevel", laughs},
        {"m_other.flevel", "<flimbs-avatar><globals/></flimbs-avatar>"},
        {"m_untitled.flevel", HashedLevel("<flimbs-level><globals/></flimbs-level>")},
        {"m_good.flevel", LevelWithTitle("Good")},
        {"package.xml", "<package_info><description>d</description></package_info>"}};
    const std::string path = (work / "odd.fpak").string();
    // The link goes in through a separate writer because its entry must be marked as a link in the
    // archive. It is refused for being one, whatever its name ends in.
    ASSERT_TRUE(WritePackageFileWithLinks(path, entries, {{"m_link.flevel", "../../../etc/passwd"}}));

    const PackageListing listing = ListPackage(path);
    // Refused entries do not block the package: one level that reads is enough to keep it
    // installable.
    EXPECT_TRUE(listing.installable);
    EXPECT_EQ(listing.levelTitles, std::vector<std::string>{"Good"}); // the untitled level has no line
    std::vector<std::string> refused;
    for (const InstallLine& line : listing.refused)
        refused.push_back(line.name + ": " + line.detail);
    // The lines follow the order of the entries in the archive, with the link last.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "m_broken.flevel: not a level: it is not well-formed XML",
                           "m_random.flevel: not a level: it is not well-formed XML",
                           "m_zeros.flevel: not a level: it is not well-formed XML",
                           "m_laughs.flevel: not a level: it is not well-formed XML",
                           "m_other.flevel: not a level: its root element is <flimbs-avatar>",
                           "m_link.flevel: a symbolic link",
                       }));
    EXPECT_NE(listing.Notice().find("Not installed (6):\nm_broken.flevel: not a level"), std::string::npos)
        << listing.Notice();

    const InstallReport report = InstallPackage(path);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.Title(), "Warning");
    // Seven .flevel entries and the link make 8; package.xml does not count. Six are refused,
    // which leaves the good level and the untitled one.
    EXPECT_NE(report.Message().find("2 of 8 levels installed. Not installed (6):"), std::string::npos)
        << report.Message();
    // The untitled level is installed although the listing showed no line for it, so the listed
    // titles are not a full list of what gets written.
    EXPECT_EQ(FilesBelow(root / "Level"), (std::vector<std::string>{"m_good.flevel", "m_untitled.flevel"}));

    // Nothing that reads as a level: Install stays off, and the listing says why.
    const std::string none = Package("none.fpak", {{"m_random.flevel", random}});
    const PackageListing nothing = ListPackage(none);
    EXPECT_FALSE(nothing.installable);
    EXPECT_EQ(nothing.Notice(), "Nothing can be installed: the package holds no level that reads as one.\n"
                                "Not installed (1):\nm_random.flevel: not a level: it is not well-formed XML\n");
}

TEST_F(InstallerCore, NamesASaveCannotWriteAndNamesInTheWrongCaseAreRefusedWithALine)
{
    // The extension takes 7 bytes, so this name comes to exactly the limit with it, and the next
    // one to a single byte more.
    const std::string longest(kPackageMaxEntryNameBytes - 7, 'l');
    const std::string tooLong(kPackageMaxEntryNameBytes - 6, 'x');
    const std::string path = Package("names.fpak", {{longest + ".flevel", LevelWithTitle("Longest")},
                                                    {tooLong + ".flevel", LevelWithTitle("Too long")},
                                                    {"UPPER.FLEVEL", LevelWithTitle("Upper")},
                                                    {"package.xml.flevel", LevelWithTitle("Which")},
                                                    {"m_preview.jpg", "jpeg"}});
    LogCapture log;
    const InstallReport report = InstallPackage(path);
    EXPECT_EQ(report.installed, std::vector<std::string>{"Level\\" + longest + ".flevel"});
    // The picture is not among the skipped entries. What is no level is only logged, while a level
    // with an unusable name gets a line in the report.
    ASSERT_EQ(report.skipped.size(), 3u);
    EXPECT_EQ(report.skipped[0].detail, "its name is longer than the 239 bytes a level file can be saved with");
    EXPECT_EQ(report.skipped[1].name, "UPPER.FLEVEL");
    EXPECT_EQ(report.skipped[1].detail, "a level or description name must be in lower case");
    EXPECT_EQ(report.skipped[2].name, "package.xml.flevel");
    EXPECT_TRUE(log.Contains("entry [m_preview.jpg] passed over (not a level)"));
    // Refusing a name counts as skipped; failed is for levels that were accepted but could not be
    // written.
    EXPECT_TRUE(report.failed.empty()) << report.Message();
}

TEST_F(InstallerCore, NamesThatLeaveTheLevelFolderWriteNothingAndAreReported)
{
    // Steps upward, an absolute path, both kinds of separator, a drive prefix, a leading dot, a
    // control character and a second extension. Even UGC\, a folder the installer itself writes
    // to, may not be named by the package.
    const std::vector<std::string> hostile = {"../x.flevel",        "/x.flevel", "a/b.flevel", "..\\x.flevel",
                                              "C:x.flevel",         ".hidden.flevel", "bell\a.flevel",
                                              "m_dm_x.flevel.sh",   "UGC\\f_dm_y.flevel"};
    PackageEntries entries;
    for (const std::string& name : hostile)
        entries.push_back({name, LevelWithTitle("Bad " + name)});
    entries.push_back({"m_dm_fine.flevel", LevelWithTitle("Fine")});
    entries.push_back({"m_dm_fine.flevel", LevelWithTitle("Fine again")}); // a repeated name
    const std::string path = Package("hostile.fpak", entries);

    LogCapture log;
    const InstallReport report = InstallPackage(path);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.Title(), "Warning");
    EXPECT_EQ(report.installed, std::vector<std::string>{"Level\\m_dm_fine.flevel"});
    // Nine bad names and the repeated one make 10 lines; with the one level installed that is the
    // 11 of the message below.
    ASSERT_EQ(report.skipped.size(), hostile.size() + 1);
    EXPECT_EQ(report.skipped[0].name, "../x.flevel");
    // The bell byte of the seventh name comes out as '?', so the report can be printed without
    // passing the control on.
    EXPECT_EQ(report.skipped[6].name, "bell?.flevel");
    EXPECT_EQ(report.skipped.back().detail, "a repeated name");
    EXPECT_NE(report.Message().find("1 of 11 levels installed. Not installed (10):"), std::string::npos)
        << report.Message();
    EXPECT_NE(report.Message().find("../x.flevel"), std::string::npos);
    EXPECT_TRUE(log.Contains("entry [C:x.flevel] refused"));
    // The only file written anywhere under the user folder is the one sound level.
    EXPECT_EQ(FilesBelow(root / "Level"), std::vector<std::string>{"m_dm_fine.flevel"});
    // Of two entries with the same name the first one wins: the text is "Fine", not "Fine again".
    EXPECT_EQ(ReadWholeTestFile((root / "Level/m_dm_fine.flevel").string()), LevelWithTitle("Fine"));
    // Looks through the whole user root and not just Level: a .flevel file may lie only in Level
    // or in the work folder, so one that strayed to another place below the root fails here.
    for (const std::string& file : FilesBelow(root))
        EXPECT_TRUE(file.rfind("package work/", 0) == 0 || file.rfind("Level/", 0) == 0 ||
                    file.find(".flevel") == std::string::npos)
            << file;
}

TEST_F(InstallerCore, SizeCapsStopABombByDeclaredAndByInflatedSize)
{
    // 2 MiB of one letter deflate to very little, so the archive stays small while its content is
    // large.
    const std::string big(2u << 20, 'z');
    struct Case {
        const char* label;
        // The size written into the entry, whatever the data really holds. Both cases carry the
        // same 2 MiB; only this number differs.
        uint64_t declared;
        const char* reason;
    } cases[] = {{"declared over the cap", kPackageMaxLevelBytes + 1, "too large"},
                 // Inflating stops at the declared size; the rest fails the checksum.
                 {"inflates beyond what it declared", 100, "checksum mismatch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = (work / "bomb.fpak").string();
        ASSERT_TRUE(WritePackageFileWithRawEntry(path, {{"m_small.flevel", LevelWithTitle("Small")}},
                                                 {"m_bomb.flevel", big, c.declared}));
        const PackageContents contents = ReadPackage(path);
        ASSERT_TRUE(contents.opened);
        // The small level in the same archive is still read, so a refused entry does not end the
        // reading.
        ASSERT_EQ(contents.levels.size(), 1u);
        EXPECT_EQ(contents.levels[0].entryName, "m_small.flevel");
        ASSERT_EQ(contents.refused.size(), 1u);
        EXPECT_EQ(contents.refused[0].entryName, "m_bomb.flevel");
        EXPECT_EQ(contents.refused[0].reason, c.reason);
    }
}

TEST_F(InstallerCore, ADifferentLevelInThePlaceIsBackedUpFirstAndTheSameIsLeftAlone)
{
    fs::create_directories(root / "Level");
    const std::string mine = LevelWithTitle("My own edit");
    { std::ofstream(root / "Level/m_dm_shared.flevel", std::ios::binary) << mine; }
    // A backup numbered 0000 is already there for this name, so the installer has to move on to
    // the next number and leave the old file as it is.
    fs::create_directories(root / "Cache/LevelBackups");
    { std::ofstream(root / "Cache/LevelBackups/0000_m_dm_shared.flevel") << "an older backup"; }

    const std::string theirs = LevelWithTitle("Their version");
    const std::string path = Package("shared.fpak", {{"m_dm_shared.flevel", theirs}});
    InstallReport report = InstallPackage(path);
    EXPECT_TRUE(report.Complete()) << report.Message();
    // The player's own text is moved under 0001 before the package's level takes its place; the
    // checks below read back all three files.
    EXPECT_EQ(report.backups, std::vector<std::string>{"Cache\\LevelBackups\\0001_m_dm_shared.flevel"});
    EXPECT_EQ(ReadWholeTestFile((root / "Cache/LevelBackups/0001_m_dm_shared.flevel").string()), mine);
    EXPECT_EQ(ReadWholeTestFile((root / "Cache/LevelBackups/0000_m_dm_shared.flevel").string()), "an older backup");
    EXPECT_EQ(ReadWholeTestFile((root / "Level/m_dm_shared.flevel").string()), theirs);

    // Installing the same package again finds the same level there: no second backup.
    report = InstallPackage(path);
    EXPECT_TRUE(report.Complete());
    EXPECT_TRUE(report.backups.empty());
    // The older backup planted above and the single new one. A third would mean that the level had
    // been saved again although nothing differed.
    EXPECT_EQ(FilesBelow(root / "Cache/LevelBackups").size(), 2u);
}

TEST_F(InstallerCore, ALevelThatCannotBeWrittenIsReportedNotSuccess)
{
    // A folder stands where the level would go.
    fs::create_directories(root / "Level/m_dm_blocked.flevel");
    // The blocked level comes first in the archive, so the second one getting in shows that the
    // run goes on after a failure.
    const std::string path =
        Package("blocked.fpak", {{"m_dm_blocked.flevel", LevelWithTitle("B")}, {"m_dm_ok.flevel", LevelWithTitle("O")}});
    const InstallReport report = InstallPackage(path);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.installed, std::vector<std::string>{"Level\\m_dm_ok.flevel"});
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].name, "m_dm_blocked.flevel");
    EXPECT_NE(report.Message().find("1 of 2 levels installed."), std::string::npos) << report.Message();
    // The folder in the way is neither removed nor replaced.
    EXPECT_TRUE(fs::is_directory(root / "Level/m_dm_blocked.flevel"));
}

// What the game's loader would refuse is not installed, and a package that is not whole is
// no "Success"; a comment of the largest legal length still reads.
TEST_F(InstallerCore, WhatTheGameWouldRefuseIsNotInstalledAndNotCalledSuccess)
{
    std::string stale = LevelWithTitle("Stale");
    // The title changes but the hash stored in the level stays, so the two no longer agree. The
    // XML itself is still well formed, which leaves the hash as the only ground for refusal.
    stale.replace(stale.find("Stale"), 5, "Edited");
    const std::string unhashed = "<flimbs-level><globals><title>No hash</title></globals></flimbs-level>";
    // The literals are split because a hex escape takes in every hex digit that follows: "\x9Bc1"
    // would be read as one number. The bytes are the UTF-8 forms of U+009B and U+202E.
    const std::string levels = Package("levels.fpak", {{"m_stale.flevel", stale},
                                                       {"m_unhashed.flevel", unhashed},
                                                       {"m_\xC2\x9B" "c1.flevel", LevelWithTitle("C1")},
                                                       {"m_\xE2\x80\xAE" "lveLevel.flevel", LevelWithTitle("Bidi")},
                                                       {"m_good.flevel", LevelWithTitle("Good")}});
    LogCapture log;
    InstallReport report = InstallPackage(levels);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.Title(), "Warning");
    EXPECT_EQ(report.installed, std::vector<std::string>{"Level\\m_good.flevel"});
    // Levels the reader refused count among the package's levels.
    EXPECT_EQ(report.Message().rfind("1 of 5 levels installed. Not installed (4):", 0), 0u) << report.Message();
    // With the stale level alone the message still counts it: 0 of 1, not 0 of 0.
    const InstallReport onlyStale = InstallPackage(Package("stale.fpak", {{"m_stale.flevel", stale}}));
    EXPECT_EQ(onlyStale.Message().rfind("0 of 1 levels installed. Not installed (1):", 0), 0u) << onlyStale.Message();
    std::vector<std::string> skipped;
    for (const InstallLine& line : report.skipped)
        skipped.push_back(line.name + ": " + line.detail);
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "m_stale.flevel: not a level: its content hash does not match (it was changed outside the editor)",
                           "m_unhashed.flevel: not a level: it has no content hash",
                           "m_?c1.flevel: its name holds a C1 control character",
                           "m_?lveLevel.flevel: its name holds a bidirectional control character",
                       }));
    // The refused names are logged too, so the raw bytes of both controls must be missing from
    // everything captured since the install began.
    EXPECT_FALSE(log.Contains("\xC2\x9B"));
    EXPECT_FALSE(log.Contains("\xE2\x80\xAE"));
    EXPECT_EQ(FilesBelow(root / "Level"), std::vector<std::string>{"m_good.flevel"});

    // A description the bounded reader refuses (an entity bomb) is a refusal, not an empty title.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\">";
    // Builds b to h in a loop, each naming the letter before it ten times, so h stands for
    // 100,000,000 characters and the title for three times that. The lambda is called on the spot
    // to give the ten references.
    for (char name = 'b'; name <= 'h'; ++name)
        bomb += std::string("<!ENTITY ") + name + " \"" + [&] {
            std::string ten;
            for (int i = 0; i < 10; ++i)
                ten += std::string("&") + char(name - 1) + ";";
            return ten;
        }() + "\">";
    bomb += "]><package_info><title>&h;&h;&h;</title></package_info>";
    const std::string described = Package("described.fpak", {{"m_good.flevel", LevelWithTitle("Good")}, {"package.xml", bomb}});
    const PackageListing listing = ListPackage(described);
    ASSERT_EQ(listing.refused.size(), 1u);
    EXPECT_EQ(listing.refused[0].name, "package.xml");
    EXPECT_EQ(listing.refused[0].detail.rfind("the package description cannot be read: ", 0), 0u)
        << listing.refused[0].detail;
    // m_good.flevel is still on disk from the first install, so the files would prove nothing
    // here; the report has to show the refusal.
    report = InstallPackage(described);
    EXPECT_FALSE(report.Complete());
    EXPECT_NE(report.Title(), "Success");
    EXPECT_NE(report.Message().find("package.xml: the package description cannot be read"), std::string::npos)
        << report.Message();

    // A refused description (an entity bomb, or past the size bound) is a refusal of the
    // whole package: no level of it is written, and neither path calls it installable.
    for (const std::string& description : {bomb, PackageInfo(std::string(kPackageMaxInfoBytes + 1, 't'))}) {
        // Named by its length, as the text itself is too long to print in a failure message.
        SCOPED_TRACE(description.size());
        // A level name not used before in this test, so that the folder check at the end of the
        // loop would show it if it were written.
        const std::string refusedInfo = Package("refused-info.fpak", {{"m_described.flevel", LevelWithTitle("Described")},
                                                                      {"package.xml", description}});
        const PackageListing refusedListing = ListPackage(refusedInfo);
        EXPECT_FALSE(refusedListing.installable);
        EXPECT_NE(refusedListing.Notice().find("Nothing can be installed"), std::string::npos) << refusedListing.Notice();
        const InstallReport refusedReport = InstallPackage(refusedInfo);
        EXPECT_TRUE(refusedReport.installed.empty());
        EXPECT_EQ(refusedReport.Title(), "Error");
        EXPECT_EQ(refusedReport.Message().rfind("0 of 1 levels installed.", 0), 0u) << refusedReport.Message();
        // The level is sound in itself; its line gives the description as the reason, so that the
        // 0 of 1 is explained.
        EXPECT_NE(refusedReport.Message().find("m_described.flevel: the package's description is refused"),
                  std::string::npos)
            << refusedReport.Message();
        EXPECT_EQ(FilesBelow(root / "Level"), std::vector<std::string>{"m_good.flevel"});
    }

    // Text of the package shown or printed carries no controls: a terminal escape (C1) or a
    // bidirectional override in a title comes out as '?'.
    const std::string controlled =
        Package("controlled.fpak", {{"m_ctl.flevel", LevelWithTitle("Lev\xC2\x9B" "el")},
                                    {"package.xml", PackageInfo("Ti\xE2\x80\xAE" "tle", "De\xC2\x9B" "sc")}});
    // Each control is one character of two or three bytes and becomes a single '?', not one for
    // each byte.
    const PackageContents controlledContents = ReadPackage(controlled);
    EXPECT_EQ(controlledContents.title, "Ti?tle");
    EXPECT_EQ(controlledContents.description, "De?sc");
    EXPECT_EQ(ListPackage(controlled).levelTitles, std::vector<std::string>{"Lev?el"});

    // A comment of 65,535 bytes, the most the end record can name.
    const std::string commented = Package("commented.fpak", {{"m_good.flevel", LevelWithTitle("Good")},
                                                             {"package.xml", PackageInfo("Commented")}});
    std::string bytes = ReadWholeTestFile(commented);
    // An end record without a comment is 22 bytes long and closes the file; its last two bytes
    // give the comment's length, low byte first. Setting both to FF announces 65,535 bytes, and
    // exactly that many are appended. A reader then has to look back 65,557 bytes to find the
    // record.
    ASSERT_GE(bytes.size(), 22u);
    ASSERT_EQ(bytes.compare(bytes.size() - 22, 4, "PK\x05\x06"), 0);
    bytes[bytes.size() - 2] = '\xFF';
    bytes[bytes.size() - 1] = '\xFF';
    bytes.append(65535, 'c');
    { std::ofstream(commented, std::ios::binary | std::ios::trunc) << bytes; }
    const PackageListing long_comment = ListPackage(commented);
    EXPECT_TRUE(long_comment.opened) << long_comment.error;
    EXPECT_EQ(long_comment.title, "Commented");
    EXPECT_EQ(long_comment.levelTitles, std::vector<std::string>{"Good"});
    report = InstallPackage(commented);
    EXPECT_TRUE(report.Complete()) << report.Message();
    EXPECT_EQ(report.Title(), "Success");
}

// The installer checks each level as the game's loader opens one, against the game's level
// defaults: what the loader refuses is not installed, with the loader's reason, and no
// "Success"; without the defaults nothing is taken unchecked.
TEST_F(InstallerCore, ALevelTheGamesLoaderRefusesIsNotInstalled)
{
    // Wraps the given globals in a level with a matching hash, so that neither the XML nor the
    // hash can be the reason for a refusal. It holds no author unless the case adds one.
    const auto level = [](const std::string& globals) {
        return HashedLevel("<flimbs-level><globals><title>T</title>" + globals + "</globals><groups/></flimbs-level>");
    };
    // The cases come in pairs that differ in one point: width 9000 against 8000 in the same mode,
    // then a tag missing from both documents against the same tag supplied by the level.
    const struct {
        const char* name;
        std::string level;
        std::string defaults; // empty: the game's own
        std::string reason;   // empty: installed
    } cases[] = {
        {"two universes past the widest level",
         level("<width>9000</width><singleplayer>1</singleplayer><gamemode>MultiverseMatch</gamemode>"), "",
         "Level width is too large for Arcade mode"},
        {"a Multiverse level that fits", level("<width>8000</width><singleplayer>1</singleplayer><gamemode>MultiverseMatch</gamemode>"),
         "", ""},
        {"a tag neither the level nor the defaults hold", level(""),
         "<level-defaults><globals><title>Title</title></globals></level-defaults>",
         "The requested tag [author] was not found in level and in defaults"},
        {"the same tag in the level", level("<author>A</author><description/><objective/><objective_failure/>"
                                            "<prelevelicon/><width>2048</width><height>1024</height><permission>Full"
                                            "</permission><music/><flimbmaster>0</flimbmaster><singleplayer>0"
                                            "</singleplayer>"),
         "<level-defaults><globals><title>Title</title></globals></level-defaults>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The replaced defaults are global, so they are undone right after the two calls, before
        // any ASSERT can leave the test with them still set.
        if (!c.defaults.empty())
            SetLevelDefaultsDocument(c.defaults);
        const std::string package = Package("checked.fpak", {{"m_dm_checked.flevel", c.level}});
        const PackageListing listing = ListPackage(package);
        const InstallReport report = InstallPackage(package);
        if (!c.defaults.empty())
            SetLevelDefaultsDocument("");
        if (c.reason.empty()) {
            EXPECT_TRUE(listing.installable);
            EXPECT_EQ(report.Title(), "Success") << report.Message();
            // Every round uses the same level name, so the installed file must go, or a later
            // refusal would find it and fail its exists check.
            fs::remove(root / "Level/m_dm_checked.flevel");
            continue;
        }
        // The listing and the report must both carry this line, the loader's own words behind a
        // fixed opening.
        const std::string line = "m_dm_checked.flevel: the game would not open it: " + c.reason;
        EXPECT_FALSE(listing.installable);
        ASSERT_EQ(listing.refused.size(), 1u);
        EXPECT_EQ(listing.refused[0].name + ": " + listing.refused[0].detail, line);
        EXPECT_NE(report.Title(), "Success");
        EXPECT_NE(report.Message().find(line), std::string::npos) << report.Message();
        EXPECT_FALSE(fs::exists(root / "Level/m_dm_checked.flevel"));
    }

    // A game folder without its level defaults: the levels cannot be checked and are not taken.
    ScopedGameFiles noGameFolder(false);
    const InstallReport unchecked = InstallPackage(Package("unchecked.fpak", {{"m_dm_good.flevel", LevelWithTitle("Good")}}));
    // Nothing got in, hence "Error"; packages installed in part gave "Warning" in the tests above.
    EXPECT_EQ(unchecked.Title(), "Error");
    EXPECT_NE(unchecked.Message().find("m_dm_good.flevel: the game would not open it: the game's level defaults cannot be read"),
              std::string::npos)
        << unchecked.Message();
    EXPECT_FALSE(fs::exists(root / "Level/m_dm_good.flevel"));
}

} // namespace
