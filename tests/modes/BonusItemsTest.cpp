// Bonus items: reading the data file (types, thresholds, order, failures), what a gain or a
// beaten level earns, the unlocked levels, look-ups, "giveall", the end of a passed level,
// and the file the game ships.
#include "../support/FakeMatch.h"
#include "../support/LogCapture.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/MemoryFileManager.h"
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "modes/BonusItems.h"
#include "modes/CorralTheFlimbMode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Swaps the global file manager for one that holds nothing but memory files, so
// BonusItemList::Load sees just what a test adds. The profile is named after the running test,
// which keeps the unlocked items of one test out of another.
class BonusItemsTest : public MatchFixture {
protected:
    void SetUp() override
    {
        MatchFixture::SetUp();
        SetProgramFolder(FLIMBS_GAME_DIR);
        // Kept so that TearDown can put it back; the global must not go on pointing at manager_
        // once the fixture is destroyed.
        previous_ = fileManager;
        manager_ = std::make_unique<FileManager>();
        auto memory = std::make_unique<MemoryFileManager>();
        memory_ = memory.get();
        manager_->AddMember(std::move(memory));
        fileManager = manager_.get();
        CurrentProfile().Load(std::string("Bonus") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        // The item list and the boss look-up are static and outlive the fixture, so both are reset
        // here before the next test.
        BonusItemList::Clear();
        BonusItemList::SetBossLevelLookup(nullptr);
        fileManager = previous_;
        MatchFixture::TearDown();
    }
    // Loads a file of these items; the failure text, empty on success.
    std::string Load(const std::string& items)
    {
        // The file keeps one name, so a second call in a test replaces the first file, and the
        // list is read anew from it.
        const std::string text = "<bonus-items>" + items + "</bonus-items>";
        memory_->AddFile("Data\\bonus_items.xml", text.data(), text.size());
        try {
            BonusItemList::Load();
        } catch (const GameException& error) {
            // Failures come back as text, so a test can compare the exact message. An exception of
            // another type is not caught and fails the test.
            return error.Message();
        }
        return "";
    }
    // Builds an item with the three child tags that the loader requires; the attributes use single
    // quotes to stay readable inside C++ strings.
    static std::string Item(const std::string& attributes, const std::string& file = "Graphics\\x.png")
    {
        return "<item " + attributes + "><description>D</description><award_msg>A</award_msg><filepath>" + file +
               "</filepath></item>";
    }
    // The ids in list order, which is the order in which items are looked through and awarded.
    static std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const BonusItemInfo& item : BonusItemList::Items())
            ids.push_back(item.id);
        return ids;
    }

    FileManager* previous_ = nullptr;
    std::unique_ptr<FileManager> manager_;
    MemoryFileManager* memory_ = nullptr;
};

TEST_F(BonusItemsTest, OrderTypesAndConditions)
{
    // Of these nine items six survive. Hat is no known type, stamp fails because type names match
    // by letter case, and none has no condition. A condition of 0 is still a condition, so zero
    // stays.
    ASSERT_EQ(Load(Item("type='Stamp' id='q' min_qdots='5'") + Item("type='Decoration' id='p' min_points='30'") +
                   Item("type='Level' id='m' min_fragments='1'") + Item("type='Hat' id='bad' min_qdots='1'") +
                   Item("type='stamp' id='lower' min_qdots='1'") + Item("type='Stamp' id='none'") +
                   Item("type='Stamp' id='zero' min_qdots='0'") + Item("type='Stamp' id='word' min_points='lots'") +
                   Item("type='Stamp' id='p2' min_points='35'")),
              "");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"zero", "word", "p", "p2", "q", "m"}))
        << "points, qdots, medallions; equal orders in file order; bad types and no conditions left out";
    const BonusItemInfo p = BonusItemList::FindById("p");
    EXPECT_EQ(p.type, BonusItemInfo::kDecoration);
    EXPECT_EQ(p.order, 3);
    // A condition that the file leaves out reads -1, which keeps it apart from a real threshold of
    // 0.
    EXPECT_EQ(p.minQdots, -1);
    EXPECT_EQ(p.minPoints, 30);
    EXPECT_EQ(p.description, "D");
    EXPECT_EQ(p.awardMessage, "A");
    EXPECT_EQ(BonusItemList::FindById("m").order, 10);
    EXPECT_EQ(BonusItemList::FindById("word").minPoints, 0) << "no number reads 0";
    // A failed look-up returns an item with an empty id, so callers must test the id before they
    // use the rest.
    EXPECT_EQ(BonusItemList::FindById("nothing").id, "");
    EXPECT_EQ(BonusItemInfo::TypeFromName("Level"), 2);
    EXPECT_EQ(BonusItemInfo::TypeFromName("level"), -1);

    // Items without conditions make an empty list that earns nothing.
    ASSERT_EQ(Load(Item("type='Stamp' id='a'") + Item("type='Level' id='b'")), "");
    EXPECT_TRUE(BonusItemList::Items().empty());
    BonusItemInfo out;
    // Even a gain of 1000 earns nothing from an empty list, and the second Load has dropped the
    // six items of the first.
    EXPECT_FALSE(BonusItemList::FindNewlyEarned(1000, "x", BonusStat::kPoints, out));
}

TEST_F(BonusItemsTest, BeatenLevelsSortAfterTheirBoss)
{
    // Stands in for the campaign's look-up: one level belongs to boss number 2, and -1 means that
    // no boss has the level.
    BonusItemList::SetBossLevelLookup([](const std::string& level) { return level == "s_dm_two.flevel" ? 2 : -1; });
    ASSERT_EQ(Load(Item("type='Stamp' id='late' level_beaten='s_dm_two.flevel'") +
                   Item("type='Stamp' id='nowhere' level_beaten='s_dm_gone.flevel'") +
                   Item("type='Stamp' id='q' min_qdots='20'")),
              "");
    // A level without a boss is not dropped but sorts to the front, ahead of the item for 20
    // qdots. The one behind boss 2 gets order 25 and comes last.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"nowhere", "q", "late"}));
    EXPECT_EQ(BonusItemList::FindById("late").order, 25);
    BonusItemInfo out;
    // The match leaves out the folder and the letter case, so a full level path finds an item that
    // names just the file.
    ASSERT_TRUE(BonusItemList::FindForBeatenLevel("Level\\S_DM_TWO.flevel", out));
    EXPECT_EQ(out.id, "late");
    EXPECT_FALSE(BonusItemList::FindForBeatenLevel("s_dm_three.flevel", out));
}

TEST_F(BonusItemsTest, BadFilesFailCleanly)
{
    memory_->AddFile("Data\\bonus_items.xml", "<broken", 7);
    EXPECT_THROW(BonusItemList::Load(), GameException);
    // Takes away one required child at a time and expects the message to name that very tag.
    for (const char* missing : {"description", "award_msg", "filepath"}) {
        SCOPED_TRACE(missing);
        std::string item = Item("type='Stamp' id='x' min_qdots='1'");
        const std::string open = std::string("<") + missing + ">";
        const size_t from = item.find(open);
        // The closing tag is one character longer than the opening one, hence the + 1. For
        // <description>D</description> the closing tag starts 14 after the opening, and 14 + 13 +
        // 1 = 28 is the whole element.
        item.erase(from, item.find(std::string("</") + missing + ">") - from + open.size() + 1);
        EXPECT_EQ(Load(item), std::string("The requested tag [") + missing + "] was not found in level and in defaults\n");
    }
}

// A file that cannot be used keeps the message players see, and the log names the step that
// failed: the open (no folder gives the name), the read, or the parse.
TEST_F(BonusItemsTest, AnUnusableFileNamesTheStepThatFailed)
{
    struct Case {
        const char* bytes; // null: no such file
        // The start of the logged reason. The parse cases stop at the bracket because the parser's
        // own words follow it.
        const char* logged;
    };
    for (const Case& c : {Case{nullptr, "unusable: the open failed (no game folder gives the name)"},
                          Case{"", "unusable: the read failed (it is empty)"},
                          Case{"<bonus-items><item", "unusable: the parse failed ("},
                          Case{"<?xml version=\"1.0\"?>", "unusable: the parse failed ("}}) {
        SCOPED_TRACE(c.bytes ? c.bytes : "(no file)");
        // The case without a file has to come first: a file added in one round stays in memory_
        // for the rounds after it.
        if (c.bytes)
            memory_->AddFile("Data\\bonus_items.xml", c.bytes, std::char_traits<char>::length(c.bytes));
        LogCapture log;
        // Starts empty, so a Load that does not throw fails the comparison below instead of
        // passing unnoticed.
        std::string failure;
        try {
            BonusItemList::Load();
        } catch (const GameException& error) {
            failure = error.Message();
        }
        EXPECT_EQ(failure, "Invalid bonus item file");
        EXPECT_NE(log.Copy().find(std::string("ERROR: [Data\\bonus_items.xml] ") + c.logged), std::string::npos)
            << log.Copy();
    }
}

TEST_F(BonusItemsTest, WhatAGainEarns)
{
    ASSERT_EQ(Load(Item("type='Stamp' id='fifty' min_points='50'") + Item("type='Stamp' id='f55' min_points='55'") +
                   Item("type='Stamp' id='zero' min_points='0'") + Item("type='Stamp' id='q3' min_qdots='3'")),
              "");
    PlayerProfile& profile = CurrentProfile();
    // The third total holds the points. The gain passed to FindNewlyEarned is added to the stored
    // total, so the profile must still hold the total from before the gain.
    profile.SetSingleplayerTotals({0, 0, 40, 0});
    BonusItemInfo out;
    // 40 + 20 = 60 crosses both 50 and 55. The item at 0 points comes earlier in the list but was
    // already met at 40, so it is not newly earned.
    ASSERT_TRUE(BonusItemList::FindNewlyEarned(20, "x", BonusStat::kPoints, out));
    EXPECT_EQ(out.id, "fifty") << "one item a call, the first in list order";
    profile.SetSingleplayerTotals({0, 0, 60, 0});
    // A stored 60 is already past every points threshold here, so reaching 80 crosses none.
    EXPECT_FALSE(BonusItemList::FindNewlyEarned(20, "x", BonusStat::kPoints, out));
    profile.SetSingleplayerTotals({0, 0, 49, 0});
    EXPECT_FALSE(BonusItemList::FindNewlyEarned(0, "x", BonusStat::kPoints, out)) << "49 + 0 stays below";
    // 49 + 1 = 50 is enough: a threshold counts as met when the total equals it.
    EXPECT_TRUE(BonusItemList::FindNewlyEarned(1, "x", BonusStat::kPoints, out));
    profile.AddBonusItem({"Stamp", "fifty"});
    // 49 + 10 = 59 crosses 50 and 55 again, but the profile now holds fifty, so the search goes on
    // to f55.
    ASSERT_TRUE(BonusItemList::FindNewlyEarned(10, "x", BonusStat::kPoints, out));
    EXPECT_EQ(out.id, "f55") << "an unlocked item is passed over";
    EXPECT_FALSE(BonusItemList::FindNewlyEarned(5, "x", BonusStat::kMedallions, out));
    profile.SetSingleplayerTotals({2, 0, 0, 0});
    // The first total holds the qdots: 2 + 1 reaches the 3 that q3 needs.
    ASSERT_TRUE(BonusItemList::FindNewlyEarned(1, "x", BonusStat::kQdots, out));
    EXPECT_EQ(out.id, "q3");
}

TEST_F(BonusItemsTest, UnlockedLevelsDecorationsAndGiveAll)
{
    ASSERT_EQ(Load(Item("type='Level' id='secret' min_qdots='3'", "Level\\Bonus\\secret.flevel") +
                   Item("type='Decoration' id='hat' min_qdots='1'", "tophat") +
                   Item("type='Decoration' id='cap' min_qdots='2'", "cap") +
                   Item("type='Stamp' id='star' min_qdots='4'")),
              "");
    // False for a bonus level still locked and, on the next line, for a level that no item names.
    // The result alone does not tell the two apart.
    EXPECT_FALSE(BonusItemList::IsLevelUnlocked("level\\bonus\\SECRET.flevel"));
    EXPECT_FALSE(BonusItemList::IsLevelUnlocked("Level\\s_dm_x.flevel"));
    std::vector<BonusItemInfo> decorations;
    // Decorations are listed whether unlocked or not, in list order: the profile holds none yet,
    // and hat at 1 qdot comes before cap at 2.
    BonusItemList::CollectDecorations(decorations);
    ASSERT_EQ(decorations.size(), 2u);
    EXPECT_EQ(decorations[0].filePath, "tophat");
    EXPECT_EQ(decorations[1].filePath, "cap");

    PlayerProfile& profile = CurrentProfile();
    // star is in the list and old is not. After giveall star must appear once and old must be
    // gone, so the command rebuilds the unlocked items from the list.
    profile.AddBonusItem({"Stamp", "star"});
    profile.AddBonusItem({"Stamp", "old"});
    ConsoleParam* giveAll = ConsoleParam::Find("giveall");
    ASSERT_NE(giveAll, nullptr);
    EXPECT_EQ(giveAll->HelpText(), "unlock all bonus items");
    giveAll->Execute("");
    const std::vector<UnlockedBonusItem> unlocked = profile.LoadBonusItems();
    ASSERT_EQ(unlocked.size(), 4u) << "one entry per list item, nothing else";
    EXPECT_EQ(unlocked[0].id, "hat");
    EXPECT_EQ(unlocked[0].type, "Decoration");
    EXPECT_EQ(unlocked[3].id, "star");
    EXPECT_TRUE(BonusItemList::IsLevelUnlocked("level\\bonus\\SECRET.flevel"));
    // The profile was saved: it reads back the same.
    PlayerProfile again;
    // A fresh profile object reads the stored data, so the count of 4 can only come from a save
    // made by the command.
    again.Load(profile.Name());
    EXPECT_EQ(again.LoadBonusItems().size(), 4u);
}

TEST_F(BonusItemsTest, APassedLevelUnlocksWhatItsQdotsEarn)
{
    ASSERT_EQ(Load(Item("type='Stamp' id='two' min_qdots='2'") + Item("type='Stamp' id='won' level_beaten='s_dm_bonus.flevel'")),
              "");
    world.levelPath = "Level\\s_dm_bonus.flevel";
    world.AddExit(0, 5, 5);
    // The level holds two qdots and group 0 collects both, which meets the item for 2 qdots, while
    // the pass itself earns the item tied to this level.
    world.trapCounts[kTrapKindQdot] = 2;
    CorralTheFlimbMode mode;
    mode.CreateStatsWidget(nullptr);
    mode.StartMatch();
    mode.qdotCounts[0] = 2;
    mode.GameOver();
    ASSERT_EQ(effects.popups.size(), 3u);
    EXPECT_EQ(effects.popups[1].kind, EndOfLevelPopup::Kind::BonusItemUnlocked);
    EXPECT_TRUE(CurrentProfile().HasBonusItem("two"));
    EXPECT_TRUE(CurrentProfile().HasBonusItem("won"));
    // The qdots of the match are also added to the saved totals: 0 + 2 = 2.
    EXPECT_EQ(CurrentProfile().LoadSingleplayerTotals().qdotsTotal, 2);
}

// The file the game ships reads cleanly, holds a decoration and a stamp, and names files that
// exist in the game folder.
TEST_F(BonusItemsTest, TheShippedFile)
{
    const std::string game = FLIMBS_GAME_DIR;
    // Reads the file from disk and hands its bytes to the memory manager, because this fixture's
    // file manager has no folder of its own.
    std::ifstream in(game + "/Data/bonus_items.xml", std::ios::binary);
    ASSERT_TRUE(in) << "the game folder has the file";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    memory_->AddFile("Data\\bonus_items.xml", text.data(), text.size());
    BonusItemList::Load();
    std::set<int32_t> types;
    for (const BonusItemInfo& item : BonusItemList::Items()) {
        SCOPED_TRACE(item.id);
        types.insert(item.type);
        EXPECT_FALSE(item.description.empty());
        if (item.type == BonusItemInfo::kDecoration) {
            // A decoration's file path is a bare name, not a path: tophat would stand for
            // tophat-walk.png in this folder.
            EXPECT_TRUE(std::filesystem::exists(game + "/Graphics/Animations/Decorations/" + item.filePath + "-walk.png"));
        } else {
            std::string path = item.filePath;
            // Item paths use backslashes, which are not separators on all platforms, so they are
            // turned before the file system is asked.
            std::replace(path.begin(), path.end(), '\\', '/');
            EXPECT_TRUE(std::filesystem::exists(game + "/" + path)) << path;
        }
    }
    // These two checks also keep the test from passing on an empty list, for which the loop above
    // would check nothing.
    EXPECT_TRUE(types.count(BonusItemInfo::kDecoration));
    EXPECT_TRUE(types.count(BonusItemInfo::kStamp));
}

} // namespace
