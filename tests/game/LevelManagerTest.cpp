// The level manager's cache of level summaries over a Level folder on disk, and the
// playback and preview questions of the level lists.
#include "app/PlayerProfile.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "game/LevelManager.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

namespace fs = std::filesystem;

// Runs the level manager against real files on disk. The fixture empties and rebuilds the Level
// folder under the user path and puts a fresh file manager in force; a test then writes level
// files there and asks the LevelManager for entries, searches, resolved names or playbacks. Level
// texts are read whole from the game's own Level folder, so expected titles such as First Steps
// come from those levels. The last test leaves the manager aside and compares objective texts with
// exit values in the level files themselves.
std::string BuiltLevelText(const std::string& name)
{
    // Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string.
    std::ifstream in(std::string(FLIMBS_GAME_DIR) + "/Level/" + name + ".flevel", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fixture with a private Level folder and file manager; gtest builds a new object for each test,
// so the cache in levels starts empty.
class LevelManagerTest : public LevelFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so the fileManager assigned at the end of this method is the one
        // the test runs with.
        LevelFixture::SetUp();
        folder = GetUserPath("Level");
        // Files left by an earlier test would be counted in Entries(). Removing a folder that does
        // not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Clears the folder of the profile current at this point, so its files do not carry over
        // into the test.
        fs::remove_all(GetUserPath(CurrentProfile().GetPath()));
        manager = std::make_unique<FileManager>();
        auto user = std::make_unique<StandardFileManager>();
        // These are the first parts of the relative paths used below, such as
        // Level\s_dm_first_steps.flevel.
        for (const char* root : {"Level", "Cache", "Profiles"})
            user->AddRootFolder(root);
        // Ownership moves to the manager and user is null afterwards, so its root folders have to
        // be added before this.
        manager->AddMember(std::move(user));
        manager->IndexNames(nullptr, 0, nullptr);
        // fileManager is a plain pointer to what manager holds, so manager has to outlive its use.
        fileManager = manager.get();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the cache first, then the files, and the base
        // last.
        levels.Clear();
        fs::remove_all(folder);
        LevelFixture::TearDown();
    }

    void Write(const std::string& leaf, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the next call reads them. An existing file is replaced whole.
        std::ofstream(folder / leaf, std::ios::binary) << bytes;
    }
    // Looks an entry up by its leaf name with extension, without the Level folder, and gives null
    // when there is none. The map keeps ownership, so the pointer holds only as long as the entry
    // does.
    const LevelManager::Entry* EntryOf(const std::string& key) const
    {
        const auto found = levels.Entries().find(key);
        return found == levels.Entries().end() ? nullptr : found->second.get();
    }

    fs::path folder;
    LevelManager levels;
};

// Walks one cache through four refreshes: first read, nothing changed, one file touched, one file
// deleted.
TEST_F(LevelManagerTest, RefreshReadsNewTouchedAndForgetsDeletedFiles)
{
    Write("s_dm_first_steps.flevel", BuiltLevelText("s_dm_first_steps"));
    Write("m_dm_twin_valleys.flevel", BuiltLevelText("m_dm_twin_valleys"));
    Write("editor-test-level.flevel", BuiltLevelText("s_dm_first_steps"));
    Write("s_dm_broken.flevel", "not a level");
    LogCapture log;
    levels.Refresh();
    // rfind with position 0 matches at the start only, so this asks whether the log begins with
    // the text.
    EXPECT_EQ(log.Copy().rfind("LevelManager.. ", 0), 0u) << log.Copy();
    EXPECT_TRUE(log.Contains("the level summary of Level\\s_dm_broken.flevel could not be read"));
    EXPECT_NE(log.Copy().find(" refreshed "), std::string::npos);
    // Four files were written; less the editor's test level and the broken one, two entries
    // remain.
    ASSERT_EQ(levels.Entries().size(), 2u) << "the test level and the broken file have none";
    // This pointer is kept across the later refreshes, so the checks on it also need the record to
    // be updated in place.
    const LevelManager::Entry* first = EntryOf("s_dm_first_steps.flevel");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->summary.title, "First Steps");
    EXPECT_EQ(first->reads, 1u);

    levels.Refresh();
    EXPECT_EQ(EntryOf("s_dm_first_steps.flevel"), first) << "the same record";
    EXPECT_EQ(first->reads, 1u) << "an unchanged file is not read again";

    // Moves the write time alone and leaves the content as it was, so the time has to be what
    // triggers the second read. Five seconds also show on a file system with coarse times.
    fs::last_write_time(folder / "s_dm_first_steps.flevel",
                        fs::last_write_time(folder / "s_dm_first_steps.flevel") + std::chrono::seconds(5));
    levels.Refresh();
    EXPECT_EQ(first->reads, 2u) << "a touched file is read again";

    fs::remove(folder / "m_dm_twin_valleys.flevel");
    levels.Refresh();
    EXPECT_EQ(EntryOf("m_dm_twin_valleys.flevel"), nullptr);
    EXPECT_EQ(levels.Entries().size(), 1u);
}

TEST_F(LevelManagerTest, AnUnopenableFileLosesItsEntryAtItsNextLoad)
{
    Write("s_dm_first_steps.flevel", BuiltLevelText("s_dm_first_steps"));
    levels.Refresh();
    ASSERT_NE(levels.LoadLevelInfo("Level\\s_dm_first_steps.flevel", 0), nullptr);
    fs::remove(folder / "s_dm_first_steps.flevel");
    // Asked in mixed case: the entry stored from the lower-case file name has to be the one that
    // goes, or Entries() would not be empty.
    EXPECT_EQ(levels.LoadLevelInfo("Level\\S_DM_First_Steps.flevel", 0), nullptr);
    EXPECT_TRUE(levels.Entries().empty());
}

TEST_F(LevelManagerTest, SearchAndResolve)
{
    Write("s_dm_first_steps.flevel", BuiltLevelText("s_dm_first_steps"));
    Write("m_dm_twin_valleys.flevel", BuiltLevelText("m_dm_twin_valleys"));
    Write("f_dm_the_gardener.flevel", BuiltLevelText("f_dm_the_gardener"));
    std::vector<const LevelChooserEntry*> found;
    // No Refresh comes before this, so the search has to pick up the files itself. The text
    // matches without regard to case and inside the name: _dm_t is in twin_valleys and
    // the_gardener, but first_steps has _dm_f.
    levels.Search("_DM_T", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->fileName, "f_dm_the_gardener.flevel") << "map order";
    EXPECT_EQ(found[1]->fileName, "m_dm_twin_valleys.flevel");

    LevelChooserEntry out;
    // The name is given without folder or extension; the record comes back with the full leaf
    // name.
    levels.ResolveLevel("m_dm_twin_valleys", out);
    EXPECT_EQ(out.fileName, "m_dm_twin_valleys.flevel");
    // Marks the record, so that a failed lookup that cleared or refilled it would show.
    out.title = "kept";
    levels.ResolveLevel("s_dm_gone", out);
    EXPECT_EQ(out.title, "kept") << "nothing found: the record stays";

    // The editor's test level is read from its file every time and never cached.
    Write("editor-test-level.flevel", BuiltLevelText("s_dm_first_steps"));
    levels.ResolveLevel("editor-test-level", out);
    EXPECT_EQ(out.title, "First Steps");
    // Rewritten at once under the same name, perhaps with the same write time, so a cached summary
    // would still give the old title.
    Write("editor-test-level.flevel", BuiltLevelText("f_dm_the_gardener"));
    levels.ResolveLevel("editor-test-level.flevel", out);
    EXPECT_NE(out.title, "First Steps");
    EXPECT_EQ(EntryOf("editor-test-level.flevel"), nullptr);
    // The three levels written at the start; the test level adds none.
    EXPECT_EQ(levels.Entries().size(), 3u);
}

TEST_F(LevelManagerTest, PlaybacksOfALevel)
{
    CurrentProfile().Load("Tester");
    ASSERT_EQ(CurrentProfile().GetPath(), "Profiles\\Tester");
    // Built after Load, since the path depends on the current profile.
    const fs::path playbacks = GetUserPath(CurrentProfile().GetPath() + "\\Playbacks");
    EXPECT_FALSE(LevelManager::HasPlaybacks("Level\\s_dm_first_steps.flevel")) << "no folder";
    fs::create_directories(playbacks);
    // Two playbacks of the level, one of another level, and one with the right name but the wrong
    // extension.
    for (const char* leaf : {"s_dm_first_steps0001.flimbs", "s_dm_first_steps0002.flimbs", "s_dm_other0001.flimbs",
                             "s_dm_first_steps0003.txt"})
        std::ofstream(playbacks / leaf) << "x";
    EXPECT_TRUE(LevelManager::HasPlaybacks("Level\\s_dm_first_steps.flevel"));
    EXPECT_FALSE(LevelManager::HasPlaybacks("Level\\s_dm_none.flevel"));
    // Takes the leaf name, where HasPlaybacks was given the path with its folder. The list is
    // expected in ascending order of names.
    EXPECT_EQ(LevelManager::ListPlaybacks("s_dm_first_steps.flevel"),
              (std::vector<std::string>{"s_dm_first_steps0001.flimbs", "s_dm_first_steps0002.flimbs"}));
}

} // namespace

// The shipped puzzles whose objective asks to save a number of flimbs require that number at
// their exits: the saved/required counter reads against what the player is told.
TEST(ShippedLevels, ASaveObjectiveMatchesTheExitsRequirement)
{
    // Counts the levels really compared, so that the test cannot pass because nothing matched.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FLIMBS_GAME_DIR) + "/Level")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("s_", 0) != 0 || entry.path().extension() != ".flevel")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch objective;
        // Matches both "Save 1 flimb." and "Save 10 flimbs."; a level with another objective is
        // skipped.
        if (!std::regex_search(text, objective, std::regex(R"(<objective>Save (\d+) flimbs?\.</objective>)")))
            continue;
        int required = 0;
        // [\s\S] also crosses line breaks, which a dot does not. The lazy *? stops at the first
        // min_flimbs after the Exit type.
        const std::regex exitTrap(R"(<type>Exit</type>[\s\S]*?<min_flimbs>(\d+)</min_flimbs>)");
        // Adds up all exits: two that require 3 and 2 would match an objective to save 5.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), exitTrap); it != std::sregex_iterator(); ++it)
            required += std::stoi((*it)[1].str());
        EXPECT_EQ(required, std::stoi(objective[1].str())) << name;
        ++checked;
    }
    EXPECT_GT(checked, 5);
}
