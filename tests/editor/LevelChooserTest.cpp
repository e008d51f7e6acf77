// The level chooser's query: type, mode, group-count, source and name filters, and the two
// orders.
#include "editor/LevelChooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a choice from the values the query looks at. The first "groups" slots are marked present;
// the count must not exceed the size of the entry's group array, as the index is not checked.
LevelChoice Level(const std::string& file, const std::string& title, int kind, int mode, int groups, FileTime time,
                  bool user)
{
    LevelChoice level;
    level.entry.fileName = file;
    level.entry.title = title;
    level.entry.playerKind = kind;
    level.entry.gameMode = mode;
    for (int g = 0; g < groups; ++g)
        level.entry.groups[size_t(g)].present = 1;
    level.entry.fileTime = time;
    level.entry.inUserFolder = user ? 1 : 0;
    return level;
}

std::vector<std::string> Files(const std::vector<LevelChoice>& levels)
{
    std::vector<std::string> files;
    for (const LevelChoice& level : levels)
        files.push_back(level.entry.fileName);
    return files;
}

// The values are chosen so that each filter has something to separate: Duel alone has mode 1 and
// two groups, Bridges alone is in the user folder. The lower-case "caves" tells a case-blind title
// order from a plain one. A level added here changes the lists expected by both tests that use it.
const std::vector<LevelChoice> kLevels = {
    Level("s_dm_caves.flevel", "caves", 0, 0, 1, 30, false),
    Level("m_kpt_duel.flevel", "Duel", 1, 1, 2, 10, false),
    Level("s_dm_Bridges.flevel", "Bridges", 0, 0, 1, 20, true),
    Level("f_dm_boss.flevel", "Boss", 2, 0, 1, 40, false),
};

// Each query departs from the default in one field, so a wrong list points at one filter. The
// expected files stand in title order: Boss, Bridges, caves, Duel.
TEST(LevelChooserQuery, EachFilterNarrowsAndAllKeepsEverything)
{
    struct Case {
        LevelQuery query;
        std::vector<std::string> files;
    };
    LevelQuery all;
    LevelQuery single;
    single.gameType = 0;
    LevelQuery capture;
    capture.gameMode = 1;
    LevelQuery twoGroups;
    twoGroups.groups = 2;
    LevelQuery core;
    // Core means outside the user folder, so this drops Bridges and keeps the other three.
    core.source = kLevelSourceCore;
    LevelQuery user;
    user.source = kLevelSourceUser;
    LevelQuery named;
    // Upper case on purpose: it has to match "Bridges" whatever the case of the letters.
    named.pattern = "*BRID*";
    for (const Case& c : {Case{all, {"f_dm_boss.flevel", "s_dm_Bridges.flevel", "s_dm_caves.flevel", "m_kpt_duel.flevel"}},
                          Case{single, {"s_dm_Bridges.flevel", "s_dm_caves.flevel"}},
                          Case{capture, {"m_kpt_duel.flevel"}}, Case{twoGroups, {"m_kpt_duel.flevel"}},
                          Case{core, {"f_dm_boss.flevel", "s_dm_caves.flevel", "m_kpt_duel.flevel"}},
                          Case{user, {"s_dm_Bridges.flevel"}}, Case{named, {"s_dm_Bridges.flevel"}}})
        EXPECT_EQ(Files(FilterLevels(kLevels, c.query)), c.files);
}

// A search finds a level by the title the list shows as well as by its file name.
TEST(LevelChooserQuery, TheSearchMatchesTitlesAndFileNames)
{
    const std::vector<LevelChoice> levels = {
        Level("m_dm_twin_valleys.flevel", "Twin Valleys", 1, 0, 2, 10, false),
        Level("s_dm_sunset_ridge.flevel", "Evening Walk", 0, 0, 1, 20, false),
    };
    // The patterns show which text was matched. "Twin V" with a space fits the title alone,
    // "twin_v" with an underscore the file name alone. For "*a*" the second level matches through
    // "Evening Walk", as its file name has no a, and it comes first because Evening sorts before
    // Twin.
    const struct {
        const char* pattern;
        std::vector<std::string> files;
    } cases[] = {
        {"*Twin V*", {"m_dm_twin_valleys.flevel"}},
        {"*twin_v*", {"m_dm_twin_valleys.flevel"}},
        {"*evening*", {"s_dm_sunset_ridge.flevel"}},
        {"*sunset*", {"s_dm_sunset_ridge.flevel"}},
        {"*a*", {"s_dm_sunset_ridge.flevel", "m_dm_twin_valleys.flevel"}},
        {"*dusk*", {}},
    };
    for (const auto& c : cases) {
        LevelQuery query;
        query.pattern = c.pattern;
        EXPECT_EQ(Files(FilterLevels(levels, query)), c.files) << c.pattern;
    }
}

TEST(LevelChooserQuery, TitlesIgnoreCaseAndDatesPutTheNewestFirst)
{
    LevelQuery byTitle;
    EXPECT_EQ(Files(FilterLevels(kLevels, byTitle)).front(), "f_dm_boss.flevel");
    // Index 2 is the telling place: Boss, Bridges, caves, Duel. An order by character codes would
    // put the lower-case title last, at index 3.
    EXPECT_EQ(FilterLevels(kLevels, byTitle)[2].entry.title, "caves") << "case is ignored";
    LevelQuery byDate;
    byDate.byDate = true;
    // The file times run 40, 30, 20, 10 in this order, which differs from the title order in its
    // second and third places.
    EXPECT_EQ(Files(FilterLevels(kLevels, byDate)),
              (std::vector<std::string>{"f_dm_boss.flevel", "s_dm_caves.flevel", "s_dm_Bridges.flevel",
                                        "m_kpt_duel.flevel"}));
}

} // namespace
