// What start-up loads from the neighbouring subsystems: each spec file's failure text, the
// bonus item table, and the placement of the main window.
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/MemoryFileManager.h"
#include "app/UserFolders.h"
#include "app/WindowPlacement.h"
#include "frontend/FrontEndServices.h"
#include "gui/WindowList.h"
#include "game/GameServices.h"
#include "modes/BonusItems.h"
#include "modes/ModeServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// The manager gets a single in-memory member with nothing in it, so a loader finds just the files
// the test has added. Loaders reach it through the global fileManager, which is set from SetUp to
// TearDown.
class SpecFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = std::make_unique<FileManager>();
        auto memory = std::make_unique<MemoryFileManager>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. The manager
        // owns the object from then on, and memory_ stays usable as long as manager_ lives.
        memory_ = memory.get();
        manager_->AddMember(std::move(memory));
        fileManager = manager_.get();
    }
    // The manager itself goes later, with the fixture object, so the global is cleared before it
    // could point at a destroyed manager.
    void TearDown() override { fileManager = nullptr; }

    void Add(const std::string& name, const std::string& text) { memory_->AddFile(name, text.data(), text.size()); }

    // Turns a load into a text to compare: the exception's message, or "" when the load returns
    // normally. Only GameException is caught; anything else escapes and fails the test.
    std::string FailureOf(const std::function<void()>& load)
    {
        try {
            load();
        } catch (const GameException& error) {
            return error.Message();
        }
        return "";
    }

    std::unique_ptr<FileManager> manager_;
    MemoryFileManager* memory_ = nullptr;
};

} // namespace

TEST_F(SpecFiles, EachMissingFileFailsWithItsOwnText)
{
    // The same loader runs again after each added file, so its failure text moves on to the next
    // file it misses. This also pins the order: the animation spec is asked for before the level
    // defaults.
    EXPECT_EQ(FailureOf(LoadProfileResources), "Cannot load the animation-spec.xml file!");
    Add("Graphics\\Animations\\animation-spec.xml", "<animation-spec/>");
    EXPECT_EQ(FailureOf(LoadProfileResources), "Cannot load the level defaults file!");
    Add("Level\\level_defaults.xml", "<level-defaults/>");
    EXPECT_EQ(FailureOf(LoadProfileResources), "");

    EXPECT_EQ(FailureOf(AnimationSpec::Load), "Cannot load the action-sprite-spec.xml file!");
    // Labels go by id, not by position: green is listed first but has id 1, while blue has no id
    // and is expected at 0.
    Add("Graphics\\Actions\\action-sprite-spec.xml",
        "<s><group-labels><group id='1'>green</group><group>blue</group></group-labels></s>");
    EXPECT_EQ(FailureOf(AnimationSpec::Load), "Cannot load the decorations-spec.xml file!");
    Add("Graphics\\Animations\\Decorations\\decorations-spec.xml", "<d/>");
    EXPECT_EQ(FailureOf(AnimationSpec::Load), "");
    EXPECT_EQ(AnimationSpec::GroupLabel(0), "blue");
    EXPECT_EQ(AnimationSpec::GroupLabel(1), "green");

    // This file exists but is not well-formed XML, and it must give the same text as a file that
    // cannot be opened.
    Add("Graphics\\Traps\\trap-spec.xml", "<broken");
    EXPECT_EQ(FailureOf(LoadTrapSpecs), "Cannot load the trap-spec.xml file!");

    EXPECT_EQ(FailureOf(LoadBonusItems), "Invalid bonus item file");
    FreeProfileResources();
    // The specs are read through static calls, so they would outlive the fixture and reach later
    // tests if they were not released.
    AnimationSpec::Release();
}

TEST_F(SpecFiles, BonusItemsOfTheStartUpFile)
{
    const std::string item = "<item type='Stamp' id='s' min_points='100'><description>d</description>"
                             "<award_msg>m</award_msg><filepath>Graphics\\s.png</filepath></item>";
    Add("Data\\bonus_items.xml", "<items>" + item + "</items>");
    ASSERT_EQ(FailureOf(LoadBonusItems), "");
    ASSERT_EQ(BonusItemList::Items().size(), 1u);
    EXPECT_EQ(BonusItemList::Items()[0].type, BonusItemInfo::kStamp);
    EXPECT_EQ(BonusItemList::Items()[0].minPoints, 100);
    // The item names no order, so 10 is the value the loader is expected to supply.
    EXPECT_EQ(BonusItemList::Items()[0].order, 10);
    EXPECT_EQ(BonusItemList::Items()[0].filePath, "Graphics\\s.png");

    // Child texts are elements, not attributes: the tag reader's message stops start-up.
    Add("Data\\bonus_items.xml", "<items><item type='Stamp' min_qdots='2' description='d' award_msg='m'"
                                  " filepath='f'/></items>");
    EXPECT_EQ(FailureOf(LoadBonusItems), "The requested tag [description] was not found in level and in defaults\n");
    // A load that cleared the list before reading would leave 0 items here, and one that appended
    // the half-read item would leave 2.
    EXPECT_EQ(BonusItemList::Items().size(), 1u) << "a bad file leaves the loaded list alone";
    BonusItemList::Clear();
}

TEST(ShellPaths, CaseVariantsAreAllTried)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(GetUserRoot()) / "game";
    // Two folders that differ only in case need a case-sensitive file system. Only Data holds the
    // file at first, so the search must go on past data, although that folder matches the asked
    // name exactly.
    fs::create_directories(root / "data");
    fs::create_directories(root / "Data");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line looks for it.
    std::ofstream(root / "Data" / "items.xml") << "<x/>";
    EXPECT_EQ(ResolveHostPathNoCase(root.string(), "data\\ITEMS.xml"), (root / "Data" / "items.xml").string());
    EXPECT_EQ(ResolveHostPathNoCase(root.string(), "data\\none.xml"), "");
    // Where both hold the file, the exact name wins, else the first in name order.
    std::ofstream(root / "data" / "items.xml") << "<y/>";
    EXPECT_EQ(ResolveHostPathNoCase(root.string(), "data\\items.xml"), (root / "data" / "items.xml").string());
    // DATA equals neither folder name, so name order decides: 'D' sorts before 'd', which puts
    // Data first.
    EXPECT_EQ(ResolveHostPathNoCase(root.string(), "DATA\\items.xml"), (root / "Data" / "items.xml").string());
}

// Kept listings answer a name in another case, and never hide a file made or removed since
// (within the same tick of the folders' clock).
TEST(ShellPaths, KeptListingsFollowTheFolders)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(GetUserRoot()) / "kept";
    fs::create_directories(root / "Menu");
    std::ofstream(root / "Menu" / "Back.png") << "b";
    FolderListings listings;
    // Each call shares the one listings object, so later lookups run against what earlier ones
    // have kept.
    const auto resolve = [&](const char* name) { return ResolveHostPathNoCase(root.string(), name, &listings); };
    // The first round fills the listings and the second is answered with them in place; both must
    // give the name as it is on disk.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(resolve("menu\\back.png"), (root / "Menu" / "Back.png").string()) << round;
    // Menu has been listed by now, so a listing used without checking would not know this file.
    std::ofstream(root / "Menu" / "Next.png") << "n";
    EXPECT_EQ(resolve("menu\\next.png"), (root / "Menu" / "Next.png").string());
    // Removing the file and making it again in another case leaves the folder with as many entries
    // as before, so a count alone would not show the change. A stale listing would return
    // Back.png, which is gone.
    fs::remove(root / "Menu" / "Back.png");
    std::ofstream(root / "Menu" / "BACK.png") << "b";
    EXPECT_EQ(resolve("menu\\back.png"), (root / "Menu" / "BACK.png").string());
    fs::remove(root / "Menu" / "BACK.png");
    EXPECT_EQ(resolve("menu\\back.png"), "");
}

TEST(ShellPaths, WindowFitsAndCentresOnTheDesktop)
{
    // An 800x600 window at (10, 20) lies wholly on the desktop, so it stays where it is when
    // centring is not asked for.
    EXPECT_EQ(FitOnDesktop({10, 20, 810, 620}, false, 1920, 1080).left, 10);
    // The size is 800x600, so left is (1920 - 800) / 2 = 560 and top is (1080 - 600) / 2 = 240;
    // the old position of 5, 5 plays no part.
    const WindowRect centred = FitOnDesktop({5, 5, 805, 605}, true, 1920, 1080);
    EXPECT_EQ(centred.left, 560);
    EXPECT_EQ(centred.top, 240);
    // At 2500x2100 the window exceeds the desktop both ways, so it is cut to the full 1280x720 and
    // moved to the origin.
    const WindowRect big = FitOnDesktop({1500, 900, 4000, 3000}, false, 1280, 720);
    EXPECT_EQ(big.left, 0);
    EXPECT_EQ(big.top, 0);
    EXPECT_EQ(big.right, 1280);
    EXPECT_EQ(big.bottom, 720);
}

// The resolution a stored size gives on a desktop: taken when the desktop can show it,
// else the desktop's own size (1024 x 768 with nothing shown), with the reason.
TEST(ShellPaths, StoredResolutionFitsTheDesktopOrFallsBack)
{
    struct Case {
        DisplayMode wanted, desktop, expected;
        const char* refused;
    };
    // One side too large is enough to refuse: 1280x1080 fits a 1280x720 desktop in width only.
    // 1000x1050 (about 0.95) and 1800x700 (about 2.57) fit the desktop but fail on aspect. A
    // wanted 0x0 falls back without a reason, and a 0x0 desktop sets no upper limit, so 3840x2160
    // is taken.
    const Case cases[] = {
        {{1280, 720}, {1920, 1080}, {1280, 720}, ""},
        {{1280, 720}, {1280, 720}, {1280, 720}, ""},
        {{1920, 1080}, {1280, 720}, {1280, 720}, "1920x1080 is larger than the desktop"},
        {{1280, 1080}, {1280, 720}, {1280, 720}, "1280x1080 is larger than the desktop"},
        {{600, 400}, {1920, 1080}, {1920, 1080}, "600x400 is smaller than 640x480"},
        {{1000, 1050}, {1920, 1080}, {1920, 1080}, "1000x1050 is of an aspect that is not shown"},
        {{1800, 700}, {1920, 1080}, {1920, 1080}, "1800x700 is of an aspect that is not shown"},
        {{0, 0}, {1920, 1080}, {1920, 1080}, ""},
        {{0, 0}, {0, 0}, {1024, 768}, ""},
        {{3840, 2160}, {0, 0}, {3840, 2160}, ""},
    };
    for (const Case& c : cases) {
        // Starts with a text so that the rows expecting "" prove that the call clears it when
        // there is nothing to refuse.
        std::string refused = "stale";
        const DisplayMode got = FitResolution(c.wanted, c.desktop, &refused);
        EXPECT_EQ(got.width, c.expected.width) << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(got.height, c.expected.height) << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(ShellScreens, FrontEndOpensTheMenuBackdropOnce)
{
    ShowFrontEnd();
    ShowFrontEnd();
    // The second call must not add another backdrop. The prompt found below is not an entry of
    // this list either, as the backdrop is the only one.
    ASSERT_EQ(OpenWindows().size(), 1u);
    Primitive* screen = FindOpenWindow("FlimbsMenuTemplate");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(OpenWindows().front(), screen);
    EXPECT_NE(FindOpenWindow("PromptForNewUser"), nullptr) << "the default profile asks for a name";
    // The window list is global, so it must be emptied for the tests that follow.
    CloseAllWindows();
    EXPECT_TRUE(OpenWindows().empty());
}
