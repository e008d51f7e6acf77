// Level packages built from real level files: the entries in order, the generated
// FlimbMaster level of a single-player package from its template, the package found by the
// FlimbMaster list once installed, and a failed build that keeps the previous package.
#include "EditorWindowsFixture.h"

#include "app/LevelPackage.h"
#include "app/Random.h"
#include "app/StandardFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/FlimbsProgressBar.h"
#include "editor/LevelChooser.h"
#include "editor/PackageBuilder.h"
#include "editor/PackageCreator.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/ListBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "net/PackageUpload.h"
#include "game/FlimbMasterLevelList.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The first letter picks the source: SetUp copies the shipped single-player level for an 's' and
// the multiplayer one otherwise. TearDown walks the same list, so a name added here is both
// written and removed.
const std::vector<std::string> kUserLevels = {"s_dm_pkone.flevel", "s_dm_pktwo.flevel", "s_dm_pkthree.flevel",
                                              "m_dm_pkfour.flevel", "m_dm_pkfive.flevel"};

// The first trap whose child element `tag` holds `text`; null when none does.
xmlNode* TrapWith(xmlNode* root, const char* tag, const std::string& text)
{
    // Each round resumes at the trap found last. A trap without the child, or with other text in
    // it, is passed over, and the null test comes before the text is read.
    for (xmlNode* trap = XmlFindNodeFrom(root, "trap", nullptr); trap; trap = XmlFindNodeFrom(trap, "trap", trap))
        if (xmlNode* child = XmlGetChild(XmlChildren(trap), tag); child && XmlNodeText(child) == text)
            return trap;
    return nullptr;
}

// Sets up a player's level folder with five playable levels and offers the snapshot and build
// helpers that the tests here and the creator screen tests share.
class Package : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        fs::create_directories(GetUserPath("Level"));
        for (const std::string& file : kUserLevels) {
            const std::vector<uint8_t> bytes = ReadShippedLevel(file[0] == 's' ? "s_dm_first_steps" : "m_dm_three_hills");
            // Binary mode keeps the bytes as they were read. The stream is a temporary that closes
            // at the end of the statement, so the whole file is on disk before the names are
            // indexed.
            std::ofstream(GetUserPath("Level\\" + file), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Makes the player's Level folder a source of files beside the ones the fixture already
        // has; the manager takes ownership of it.
        auto user = std::make_unique<StandardFileManager>();
        user->AddRootFolder("Level");
        manager_->AddMember(std::move(user));
        // The index is taken after the files are written and the folder is added. Files written
        // later need another call, as AddSinglePlayerLevels makes.
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        // The overloads that take an error code report failure without throwing, so a file or
        // folder that a test did not create cannot stop the rest of the cleanup.
        std::error_code ignored;
        for (const std::string& file : kUserLevels)
            fs::remove(GetUserPath("Level\\" + file), ignored);
        for (const std::string& file : moreLevels_)
            fs::remove(GetUserPath("Level\\" + file), ignored);
        fs::remove_all(GetUserPath("User\\Packages"), ignored);
        fs::remove_all(GetUserPath("Level\\UGC"), ignored);
        EditorWindowsFixture::TearDown();
    }
    // The fixed strings are the ones the tests look for again in the package information and in
    // the generated level. enforceOrder keeps its default here, and a test that cares about it
    // sets it afterwards.
    static PackageSnapshot Snapshot(std::vector<std::string> levels)
    {
        PackageSnapshot snapshot;
        snapshot.packageName = "MyPackage";
        snapshot.title = "My Title";
        snapshot.description = "My words";
        snapshot.author = "bob";
        snapshot.levels = std::move(levels);
        return snapshot;
    }
    // Tied to the name "MyPackage", so it still points at the earlier package when a test builds a
    // snapshot under another name.
    static std::string Host() { return GetUserPath(PackagePath("MyPackage")); }
    // More single-player levels ("s_dm_pkmoreNN.flevel") in the player's folder; their names.
    std::vector<std::string> AddSinglePlayerLevels(int count)
    {
        const std::vector<uint8_t> bytes = ReadShippedLevel("s_dm_first_steps");
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // The number continues from the levels already added, so a second call does not
            // overwrite the first: two levels get 01 and 02, and the next call starts at 03.
            const std::string file = StringPrintf("s_dm_pkmore%02d.flevel", int(moreLevels_.size()) + 1);
            std::ofstream(GetUserPath("Level\\" + file), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            moreLevels_.push_back(file);
            names.push_back(file);
        }
        // Makes the new files known to the manager. A chooser that was already filled also needs
        // its Refill before the levels can be picked from it.
        manager_->IndexNames(nullptr, 0, nullptr);
        return names;
    }
    // Serves both the numbering of further levels and their removal in TearDown.
    std::vector<std::string> moreLevels_;
    // Runs the build directly in the calling thread and checks two rules that hold for success and
    // failure alike: the simulation's random state is unchanged, and the job's status ends at -1.
    static PackageBuildResult Build(const PackageSnapshot& snapshot)
    {
        PackageJob job;
        job.total = int(snapshot.levels.size());
        // Taken right before the build, so a single random number drawn from the simulation
        // generator during it would show as a different state.
        const uint32_t before = SimRandom().State();
        PackageBuildResult result = BuildPackage(snapshot, job);
        EXPECT_EQ(SimRandom().State(), before) << "the build leaves the simulation generator alone";
        EXPECT_EQ(job.status.load(), -1);
        return result;
    }
};

TEST_F(Package, MultiplayerLevelsGoInWithTheirPreviewsAndTheInfoLast)
{
    // "four" is given before "five", the reverse of alphabetical order, so the entry check below
    // also shows that the build keeps the order of the snapshot and does not sort.
    const PackageBuildResult result = Build(Snapshot({"m_dm_pkfour.flevel", "m_dm_pkfive.flevel"}));
    ASSERT_TRUE(result.built) << result.boxText;
    EXPECT_EQ(result.boxText, "Package created!\n\nIt was written to " + Host() + ".");
    const PackageContents contents = ReadPackage(Host());
    ASSERT_TRUE(contents.opened) << contents.error;
    EXPECT_EQ(contents.entryNames, (std::vector<std::string>{"m_dm_pkfour.flevel", "m_dm_pkfour_big.jpg",
                                                             "m_dm_pkfive.flevel", "m_dm_pkfive_big.jpg",
                                                             "package.xml"}));
    EXPECT_EQ(contents.title, "My Title");
    EXPECT_EQ(contents.description, "My words");
    // Two levels in, two levels out: a multiplayer package gets no generated level, while three
    // single-player levels give four.
    ASSERT_EQ(contents.levels.size(), 2u);
    EXPECT_FALSE(contents.levels[0].generated);
    EXPECT_TRUE(contents.refused.empty());
    // Looks at the whole folder and not just at the package, because a leftover from the build
    // would lie beside it under another extension.
    for (const auto& entry : fs::directory_iterator(fs::path(Host()).parent_path()))
        EXPECT_EQ(entry.path().extension(), ".fpak") << "no temporary is left";
}

TEST_F(Package, SinglePlayerLevelsGetTheGeneratedFlimbMasterLevelFoundOnceInstalled)
{
    // Both passes build to the same path, so the second one also replaces an existing package.
    for (bool enforce : {false, true}) {
        PackageSnapshot snapshot = Snapshot({"s_dm_pkone.flevel", "s_dm_pktwo.flevel", "s_dm_pkthree.flevel"});
        snapshot.enforceOrder = enforce;
        const PackageBuildResult result = Build(snapshot);
        ASSERT_TRUE(result.built) << result.boxText;
        const PackageContents contents = ReadPackage(Host());
        ASSERT_EQ(contents.levels.size(), 4u);
        // The generated level follows the three chosen ones, hence index 3. The reference points
        // into contents and is valid for this pass of the loop.
        const PackageLevel& generated = contents.levels[3];
        ASSERT_TRUE(generated.generated);
        // rfind with position 0 can match at the very start only, so this is a test for the
        // prefix.
        EXPECT_EQ(generated.entryName.rfind("f_dm_MyPackage-", 0), 0u) << generated.entryName;
        // Only the length counts: five characters stand between the hyphen and the extension, and
        // the X's merely hold their place.
        EXPECT_EQ(generated.entryName.size(), std::string("f_dm_MyPackage-XXXXX.flevel").size());
        EXPECT_EQ(contents.entryNames.back(), "package.xml");

        XmlDocument doc = XmlParseBuffer(generated.bytes.data(), generated.bytes.size(), "generated");
        ASSERT_TRUE(doc);
        xmlNode* root = XmlRoot(doc.get());
        // The template's texts have been replaced, so the hash must have been worked out again for
        // the changed content.
        EXPECT_TRUE(XmlVerifyHash(root));
        xmlNode* master = TrapWith(root, "type", "FlimbMaster");
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(XmlGetTagText(master, "enabled"), "1");
        EXPECT_EQ(XmlGetTagText(master, "text_win_small"), "My Title");
        EXPECT_EQ(XmlGetTagText(master, "text_win_large"), "My words");
        EXPECT_EQ(XmlGetTagText(master, "text_lose_small"), "bob");
        // Slots count from 1 and the snapshot's levels from 0, so slot 1 must hold levels[0] and
        // slot 3 must hold levels[2].
        for (int slot = 1; slot <= 3; ++slot) {
            xmlNode* trap = TrapWith(root, "pre_level_message", "Level " + std::to_string(slot));
            ASSERT_NE(trap, nullptr) << "template 3 has slot " << slot;
            EXPECT_EQ(XmlGetTagText(trap, "level_filename"), snapshot.levels[size_t(slot - 1)]);
            // With the order enforced, slot 1 expects "3", slot 2 expects "4" and slot 3, which
            // has no successor, expects "0". Without it, all three expect "-1".
            EXPECT_EQ(XmlGetTagText(trap, "unlock_leveltrap_id"), !enforce ? "-1" : slot < 3 ? std::to_string(slot + 2) : "0")
                << "trap i opens i + 1 unless every level is open";
        }
        EXPECT_EQ(TrapWith(root, "pre_level_message", "Level 4"), nullptr) << "the template for three";

        // Done in the first pass alone. The installed file stays through the second pass and goes
        // with the UGC folder in TearDown.
        if (!enforce) {
            // Installed into Level\UGC, the list of FlimbMaster levels offers it.
            fs::create_directories(GetUserPath("Level\\UGC"));
            std::ofstream(GetUserPath("Level\\UGC\\" + generated.entryName), std::ios::binary) << generated.bytes;
            // The file is newer than the last indexing, so the names are read again before the
            // list loads.
            manager_->IndexNames(nullptr, 0, nullptr);
            FlimbMasterLevelList list;
            list.Load(true);
            bool found = false;
            // The file name carries five characters that the test does not know in advance, so the
            // entry is recognised by the package name inside it.
            for (const auto& entry : list.Entries())
                found = found || entry->levelFileName.find("MyPackage") != std::string::npos;
            EXPECT_TRUE(found);
        }
    }
}

TEST_F(Package, AFailedBuildKeepsThePreviousPackageAndRefusalsWriteNothing)
{
    ASSERT_TRUE(Build(Snapshot({"m_dm_pkfour.flevel"})).built);
    // Copied into a string because the contents are a temporary that is gone after this statement.
    const std::string old = ReadPackage(Host()).entryNames.front();
    // One refused build: the levels and the package name to put into the snapshot, and the exact
    // text expected in the error box.
    struct Case {
        std::vector<std::string> levels;
        std::string name;
        const char* text;
    };
    // One more than the fifteen that the creator screen admits. The snapshot goes straight to the
    // builder here, past the screen's own check, and the refusal comes from the template step.
    const std::vector<std::string> sixteen(16, "s_dm_pkone.flevel");
    // A missing file, too many levels, a level name that climbs out of its folder, an empty
    // package name and one with an underscore. The first three fail on the levels, the last two on
    // the package name.
    for (const Case& c : {Case{{"m_dm_missing.flevel"}, "MyPackage", "Failed to add level to package."},
                          Case{sixteen, "MyPackage", "Failed to open FlimbMaster template."},
                          Case{{"../m_dm_pkfour.flevel"}, "MyPackage", "Failed to add level to package."},
                          Case{{"m_dm_pkfour.flevel"}, "", "Failed to create package"},
                          Case{{"m_dm_pkfour.flevel"}, "My_Package", "Failed to create package"}}) {
        PackageSnapshot snapshot = Snapshot(c.levels);
        snapshot.packageName = c.name;
        const PackageBuildResult result = Build(snapshot);
        EXPECT_FALSE(result.built) << c.name;
        EXPECT_EQ(result.boxTitle, "Error");
        EXPECT_EQ(result.boxText, c.text);
        // Read from the fixed path even when the refused build had another name, since it is the
        // package from the first build that must survive.
        const PackageContents kept = ReadPackage(Host());
        ASSERT_TRUE(kept.opened);
        EXPECT_EQ(kept.entryNames.front(), old);
    }
    size_t files = 0;
    // Counts whatever is in the folder. After one good build and five refused ones a single file
    // remains, so the bad names left nothing behind either.
    for (const auto& entry : fs::directory_iterator(fs::path(Host()).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary is left";
}

} // namespace

namespace {

// The creator screen over the same levels: its refusals, a build through it, Load of an
// existing package and its picture with five levels.
class PackageCreatorScreen : public Package {
protected:
    // The screen and its windows go first and the base cleanup last, so no window outlives the
    // files and the fixture it was built on.
    void TearDown() override
    {
        creator.reset();
        CloseAllWindows();
        Package::TearDown();
    }
    // Previews are finished before the selection changes and again after it, so AddLevel meets a
    // settled choice. The ASSERT leaves this helper only; the calling test goes on and fails at
    // its own next check.
    void Pick(const std::string& level)
    {
        creator->Chooser()->FinishPreview();
        creator->Chooser()->SelectLevel(level, true);
        creator->Chooser()->FinishPreview();
        ASSERT_EQ(creator->Chooser()->GetSelectedLevelFile(), level);
    }
    // Gives an empty string when no message box is modal, so a missing box shows up as a failed
    // comparison and not as a crash.
    static std::string BoxText()
    {
        auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        return box ? box->Text() : std::string();
    }
    // Presses the first button, and does nothing when no box is open.
    static void CloseBox()
    {
        if (auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow()))
            box->Press(0);
    }
    // Created together with the fixture object, which googletest does before it calls SetUp.
    std::unique_ptr<PackageCreator> creator = std::make_unique<PackageCreator>();
};

TEST_F(PackageCreatorScreen, RefusesMixingTheSixteenthSinglePlayerLevelABadNameAndNoLevels)
{
    EXPECT_FALSE(creator->CreatePackage());
    EXPECT_EQ(BoxText(), "You must first select some levels to include in the package.");
    CloseBox();
    std::vector<std::string> single = {"s_dm_pkone.flevel", "s_dm_pktwo.flevel", "s_dm_pkthree.flevel"};
    // Three levels from SetUp and thirteen more make sixteen, one over the limit.
    for (const std::string& more : AddSinglePlayerLevels(13))
        single.push_back(more);
    // The chooser was filled before these files existed.
    creator->Chooser()->Refill();
    for (size_t i = 0; i < 15; ++i) {
        Pick(single[i]);
        ASSERT_TRUE(creator->AddLevel()) << single[i];
    }
    Pick(single[15]);
    EXPECT_FALSE(creator->AddLevel());
    EXPECT_EQ(BoxText(), "Only 15 singleplayer levels are allowed in a package at this time.");
    CloseBox();
    // The list holds fifteen single-player levels at this point. The text about mixing, and not
    // the one about the limit, shows which refusal a multiplayer level meets.
    Pick("m_dm_pkfour.flevel");
    EXPECT_FALSE(creator->AddLevel());
    EXPECT_EQ(BoxText(), "You cannot mix singleplayer and multiplayer levels in a package.");
    CloseBox();
    // The list is filled by now, so the empty-list refusal from the start of the test cannot be
    // the cause. A space, an underscore and an empty name are each turned down.
    for (const char* name : {"My Package", "My_Package", ""}) {
        static_cast<EditBox*>(creator->FindChild("fileName"))->SetText(name);
        EXPECT_FALSE(creator->CreatePackage()) << name;
        CloseBox();
    }
    EXPECT_FALSE(fs::exists(GetUserPath("User\\Packages")));
}

TEST_F(PackageCreatorScreen, BuildsBehindTheProgressBarAndLoadsThePackageBack)
{
    for (const char* level : {"m_dm_pkfour.flevel", "m_dm_pkfive.flevel"}) {
        Pick(level);
        ASSERT_TRUE(creator->AddLevel());
    }
    static_cast<EditBox*>(creator->FindChild("packageTitle"))->SetText("Two hills");
    // True means that the work has begun. Its outcome is known after FinishWork, and until then
    // the progress bar is open.
    ASSERT_TRUE(creator->CreatePackage());
    EXPECT_NE(FindOpenWindow(FlimbsProgressBar::kSkinKey), nullptr);
    creator->FinishWork();
    EXPECT_EQ(BoxText(), "Package created!\n\nIt was written to " + Host() + ".");
    CloseBox();
    ASSERT_TRUE(fs::exists(Host()));
    // Where a site is configured this part is skipped, so the test uploads nothing.
    if (PackageSiteUrl().empty()) {
        // No site: the upload says so and where the package lies; the account is not blamed.
        EXPECT_FALSE(creator->UploadPackage());
        EXPECT_NE(BoxText().find("No community web site is configured"), std::string::npos) << BoxText();
        EXPECT_NE(BoxText().find(Host()), std::string::npos) << BoxText();
        CloseBox();
    }

    // A fresh screen has no levels or title of its own, so what it shows after loading must come
    // from the package on disk.
    auto again = std::make_unique<PackageCreator>();
    ASSERT_TRUE(again->LoadPackage("MyPackage"));
    EXPECT_EQ(again->Levels(), (std::vector<std::string>{"m_dm_pkfour.flevel", "m_dm_pkfive.flevel"}));
    EXPECT_EQ(again->FindChild("packageTitle")->GetText(), "Two hills");
    again->Chooser()->FinishPreview();
}

TEST_F(PackageCreatorScreen, LoadLeavesOutTheGeneratedLevel)
{
    for (const char* level : {"s_dm_pkone.flevel", "s_dm_pktwo.flevel"}) {
        Pick(level);
        ASSERT_TRUE(creator->AddLevel());
    }
    ASSERT_TRUE(creator->CreatePackage());
    creator->FinishWork();
    CloseBox();
    // Two chosen levels and the generated one. This makes sure there is something for Load to
    // leave out.
    ASSERT_EQ(ReadPackage(Host()).levels.size(), 3u);
    // Loaded into the screen that still lists both levels: the result is two entries and not four,
    // so Load replaces the list.
    ASSERT_TRUE(creator->LoadPackage("MyPackage"));
    EXPECT_EQ(creator->Levels(), (std::vector<std::string>{"s_dm_pkone.flevel", "s_dm_pktwo.flevel"}));
}

// A level is listed once: adding it again is refused and the list stays as it was.
TEST_F(PackageCreatorScreen, ALevelAlreadyListedIsRefused)
{
    for (const char* level : {"m_dm_pkfour.flevel", "m_dm_pkfive.flevel"}) {
        Pick(level);
        ASSERT_TRUE(creator->AddLevel());
    }
    // The first entry is tried, not the one added last, so a comparison with the latest addition
    // alone would not be enough.
    Pick("m_dm_pkfour.flevel");
    EXPECT_FALSE(creator->AddLevel());
    EXPECT_EQ(BoxText(), "This level is already in the package.");
    CloseBox();
    EXPECT_EQ(creator->Levels(), (std::vector<std::string>{"m_dm_pkfour.flevel", "m_dm_pkfive.flevel"}));
    EXPECT_EQ(creator->FindChild("total_levels")->GetText(), "2");
}

// The creator opens on multiplayer levels; its game type list, opened, offers single-player
// ones too, and choosing them lists them.
TEST_F(PackageCreatorScreen, TheGameTypeListOffersSinglePlayerLevels)
{
    creator->Chooser()->FinishPreview();
    ComboBox* type = creator->Chooser()->Filter("game_type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetIntValue(), 1);
    OpenWindow(creator.get(), true);
    creator->UpdateAbsolutePosition();
    type->OpenList();
    ListBox& list = type->List();
    list.UpdateAbsolutePosition();
    // Row count and first row are checked together: a list scrolled down or cut short could hide
    // the single-player entry at the top.
    ASSERT_GE(list.visibleRows, 3);
    EXPECT_EQ(list.topIndex, 0) << "the list starts at its first entry";
    EXPECT_EQ(list.GetItemText(0), "Singleplayer");
    // Centres the screen on x = 500: a width of 600 would put its left edge at 200.
    creator->SetPosition(500.0f - creator->GetSizeVirtual().x / 2.0f, 20.0f);
    creator->UpdateAbsolutePosition();
    // The list was opened before the screen moved, so it is closed and opened again to appear at
    // the new place in the picture.
    type->CloseList();
    type->OpenList();
    DrawFrame([] { DrawOpenWindows(); });
    // The folder has to be there before the picture is saved; an existing one is left as it is.
    fs::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens");
    EXPECT_TRUE(DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, DXManager::GetBackBuffer(),
                                         std::string(FLIMBS_GAME_DIR) + "/screens/package-creator-game-types.png", 0));
    type->CloseList();
    // Entry 0 is the "Singleplayer" row checked above. The Pick that follows asserts that the
    // chooser really selects a single-player level.
    type->SetSelection(0, true);
    creator->Chooser()->FinishPreview();
    Pick("s_dm_pkone.flevel");
    EXPECT_TRUE(creator->AddLevel());
}

TEST_F(PackageCreatorScreen, DrawnWithFiveLevels)
{
    const std::vector<std::string> more = AddSinglePlayerLevels(2);
    creator->Chooser()->Refill();
    // The literals are wrapped in std::string because a braced list in a range-for needs one
    // common type, and more[0] and more[1] are strings already.
    for (const std::string& level : {std::string("s_dm_pkone.flevel"), std::string("s_dm_pktwo.flevel"),
                                     std::string("s_dm_pkthree.flevel"), more[0], more[1]}) {
        Pick(level);
        ASSERT_TRUE(creator->AddLevel());
    }
    // Selects a listed level again without adding it, so the chooser has a selection in the
    // picture while the total stays at 5.
    Pick("s_dm_pkthree.flevel");
    creator->SetPosition(500.0f - creator->GetSizeVirtual().x / 2.0f, 20.0f);
    EXPECT_EQ(creator->FindChild("total_levels")->GetText(), "5");
    // Draws the screen by itself, without opening it as a window. Saving the picture is what gets
    // checked, not its content.
    DrawFrame([&] { creator->Draw(); });
    EXPECT_TRUE(DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, DXManager::GetBackBuffer(),
                                         std::string(FLIMBS_GAME_DIR) + "/package-creator.png", 0));
}

} // namespace
