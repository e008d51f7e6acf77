// A player's saved level set-ups and the completion records, in the test's user folder.
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "game/LevelCompletion.h"
#include "game/LevelConfig.h"
#include "modes/MatchOptions.h"
#include "platform/steam/Steam.h"
#include "modes/ModeServices.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SessionRecorder.h"
#include "traps/Trap.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Reads the file's raw bytes; binary mode keeps them unchanged on every platform. A file that
// cannot be opened gives an empty string, the same answer as an empty file.
std::string ReadHost(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's content. The parent folders are made first because an ofstream creates none,
// and the unnamed stream is closed at the end of its statement, so the bytes are in the file when
// this returns.
void WriteHost(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Files in the folder whose name begins with the prefix.
int CountFiles(const fs::path& folder, const std::string& prefix)
{
    int count = 0;
    // With an error code the iterator for a folder that cannot be opened starts at its end, so the
    // count is 0 and nothing is thrown.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Gives each test a start in group 0, an exit in group 2 and no saved set-ups, in mode 0 with
// reset match options.
class LevelConfigTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // Removes what an earlier test saved, since the title list is expected to be empty at the
        // start of a test and old titles would show up in it.
        fs::remove_all(GetUserPath(CurrentProfile().GetPath() + "\\LevelConfig"));
        // The set-up file takes its name from this one: s_dm_setup.flevel is saved as
        // s_dm_setup.cfg.
        Controller().levelFile = "s_dm_setup.flevel";
        CreateCurrentGameMode(0);
        ResetMatchOptions();
        // Groups 0 and 2 are the listed ones, and so the ones whose budgets are saved. Group 5 is
        // left out on purpose: the save test fills it and checks that it stays out of the file.
        for (uint8_t g : {0, 2}) {
            Controller().groups[g].inUse = 1;
            Controller().groups[g].listed = 1;
        }
        start = Add(kTrapStart, 0);
        exit = Add(kTrapExit, 2);
    }

    // Makes a trap, puts it in its group and hands it to the registry. The returned pointer does
    // not own the trap.
    Trap* Add(int32_t kind, uint8_t group)
    {
        std::unique_ptr<Trap> made = Trap::Create(kind);
        // Taken before the std::move below, because made can no longer be relied on to reach the
        // trap after it.
        Trap* trap = made.get();
        trap->SetGroup(group);
        RegisterTrap(std::move(made));
        return trap;
    }

    fs::path ConfigFile() const { return GetUserPath(LevelConfigPath()); }

    // Writes one value to each place a set-up covers: a field of either trap, a match option and
    // the group budgets. Tests save one set of values, call this again with another and load, so a
    // restored value can have come only from the file.
    void SetUpValues(int flimbs, int wanted, int magnitude, uint8_t clobs)
    {
        start->SetFlimbsLeft(flimbs);
        exit->SetFlimbsWanted(wanted);
        CurrentMatchOptions().explosionMag = magnitude;
        // Group 0 gets the number for all its actions, group 2 for kWalk alone.
        Controller().groups[0].uses.fill(clobs);
        Controller().groups[2].uses[kWalk] = clobs;
        Controller().groups[5].uses.fill(77); // not listed: not saved
    }

    // Neither pointer owns its trap; both are good only while the registry holds the traps that
    // SetUp added.
    Trap* start = nullptr;
    Trap* exit = nullptr;
};

TEST_F(LevelConfigTest, SaveAndLoadRestoreBudgetsTrapsAndModeOptions)
{
    SetUpValues(12, 4, 70, 3);
    ASSERT_TRUE(SaveLevelConfig("mine"));
    const std::string bytes = ReadHost(ConfigFile());
    // Guards the two index reads below: on a missing or empty file they would reach past the end.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0x1F);
    EXPECT_EQ(uint8_t(bytes[1]), 0x8B) << "gzip";
    EXPECT_EQ(ConfigFile().filename(), "s_dm_setup.cfg");

    // Every saved value is changed, so a load that did nothing would fail the checks below.
    SetUpValues(1, 1, 20, 9);
    // Group 5 held 77 when the file was written. Had it been saved, the load would bring 77 back
    // over this 0.
    Controller().groups[5].uses.fill(0);
    // Created after the save, so that it records only what the load asks of the session.
    SessionRecorder session;
    ASSERT_TRUE(LoadLevelConfig("mine"));
    EXPECT_EQ(start->FlimbsLeft(), 12);
    EXPECT_EQ(exit->FlimbsWanted(), 4);
    EXPECT_EQ(CurrentMatchOptions().explosionMag, 70);
    EXPECT_EQ(Controller().groups[0].uses[kClob], 3);
    EXPECT_EQ(Controller().groups[2].uses[kWalk], 3);
    EXPECT_EQ(Controller().groups[5].uses[kClob], 0) << "unlisted groups are not in the file";
    // The order is checked too: the mode's state first, then the traps in the order they were
    // registered, the manager's state last.
    ASSERT_EQ(session.requests.size(), 4u);
    EXPECT_EQ(session.requests[0], "modestate");
    EXPECT_EQ(session.requests[1], "trap " + std::to_string(start->id) + " 0 -1");
    EXPECT_EQ(session.requests[2], "trap " + std::to_string(exit->id) + " 0 -1");
    // rfind with start 0 tests for a prefix; what follows it in the request is left open.
    EXPECT_EQ(session.requests[3].rfind("managerstate ", 0), 0u);

    EXPECT_FALSE(LoadLevelConfig("other")) << "an unknown title changes nothing";
    EXPECT_EQ(start->FlimbsLeft(), 12);
}

TEST_F(LevelConfigTest, SavesAreCopiedToTheCloudStore)
{
    // The store has to be up before the save, because SaveLevelConfig makes the copy itself. Its
    // folder lies under the user root and is removed at the end.
    ASSERT_TRUE(platform::steam::Init(GetUserRoot() + "/cloud-test"));
    SaveLevelConfig("mine");
    std::string copy;
    // The copy is filed under the bare file name, without the profile's folder, and must match the
    // local file byte for byte.
    EXPECT_TRUE(platform::steam::FileRead("s_dm_setup.cfg", copy));
    EXPECT_EQ(copy, ReadHost(ConfigFile()));
    platform::steam::Shutdown();
    fs::remove_all(GetUserRoot() + "/cloud-test");
}

// Three titles are saved with 5 flimbs, then the second again with 8. It must keep its place in
// the list, and the first must still give 5.
TEST_F(LevelConfigTest, SavingUnderAnExistingTitleReplacesItInPlace)
{
    EXPECT_TRUE(ListLevelConfigTitles().empty());
    SetUpValues(5, 1, 55, 1);
    SaveLevelConfig("first");
    SaveLevelConfig("second");
    SaveLevelConfig("third");
    SetUpValues(8, 1, 55, 1);
    SaveLevelConfig("second");
    EXPECT_EQ(ListLevelConfigTitles(), (std::vector<std::string>{"first", "second", "third"}));
    // Clears the values, so that the 8 and the 5 below must come from the file.
    SetUpValues(0, 0, 55, 0);
    LoadLevelConfig("second");
    EXPECT_EQ(start->FlimbsLeft(), 8);
    LoadLevelConfig("first");
    EXPECT_EQ(start->FlimbsLeft(), 5);
}

// One hand-written file mixes usable and unusable entries. The load as a whole succeeds: each bad
// entry is passed over by itself and the good ones still apply. The file is plain text, so a
// set-up need not be gzipped to load.
TEST_F(LevelConfigTest, TrapsThatAreGoneChangedKindOrBrokenAreSkipped)
{
    SetUpValues(2, 2, 55, 2);
    // The ids are given out at run time, so they are built into the file's text and the expected
    // log lines.
    const std::string startId = std::to_string(start->id);
    const std::string exitId = std::to_string(exit->id);
    // Of the five trap elements only the last fits: its id is the start's and its type agrees. The
    // one before it names the exit's id but says Start, so its 40 must reach neither trap.
    WriteHost(ConfigFile(),
              "<level_config><config_data title=\"t\">"
              "<trap id=\"999\"><type>Start</type></trap>"          // gone
              "<trap id=\"x1\"><type>Start</type></trap>"           // no number
              "<trap><type>Start</type></trap>"                     // no id
              "<trap id=\"" + exitId + "\"><type>Start</type><flimbCount>40</flimbCount></trap>" // kind changed
              "<trap id=\"" + startId + "\"><type>Start</type><flimbCount>30</flimbCount></trap>"
              "<groups><group id=\"0\"><Clob>7</Clob></group><group id=\"9\"><Clob>5</Clob></group>"
              "<group id=\"-1\"/><group id=\"2\"><Walk>12</Walk><Bogus>1</Bogus></group></groups>"
              "</config_data></level_config>");
    LogCapture log;
    ASSERT_TRUE(LoadLevelConfig("t"));
    EXPECT_EQ(start->FlimbsLeft(), 30) << "a value the defaults fill in still loads";
    EXPECT_EQ(exit->FlimbsWanted(), 2) << "the exit is no Start";
    EXPECT_EQ(Controller().groups[0].uses[kClob], 7);
    // SetUpValues filled group 0 with 2, so this 0 shows that a listed group's budgets are
    // replaced as a whole, not merged with the old ones.
    EXPECT_EQ(Controller().groups[0].uses[kMold], 0) << "a missing action is 0";
    EXPECT_EQ(Controller().groups[2].uses[kWalk], 12);
    EXPECT_TRUE(log.Contains("trap 999 no longer exists"));
    EXPECT_TRUE(log.Contains("trap id [x1] is no number"));
    EXPECT_TRUE(log.Contains("trap " + exitId + " is a " + TrapTypeName(kTrapExit) + " now"));
    EXPECT_TRUE(log.Contains("group [9] is no group"));
}

TEST_F(LevelConfigTest, ATrapElementThatBreaksLoadingLeavesTheTrapAsItWas)
{
    SetUpValues(6, 2, 55, 2);
    // Kept to show that the position survives the failed load as well as the stock.
    const float x = start->x;
    // A stand-in keeps unknown children; a kind that needs one would throw. Emulate with a
    // trap element whose common value is missing from the element and from the defaults.
    SetLevelDefaultsDocument("<level-defaults><traps><trap/></traps></level-defaults>");
    WriteHost(ConfigFile(), "<level_config><config_data title=\"t\"><trap id=\"" + std::to_string(start->id) +
                                "\"><type>Start</type><flimbCount>44</flimbCount></trap></config_data></level_config>");
    LogCapture log;
    LoadLevelConfig("t");
    EXPECT_TRUE(log.Contains("could not be read"));
    // The element's flimbCount of 44 is readable in itself, yet the 6 stays: a trap is not left
    // half loaded.
    EXPECT_EQ(start->FlimbsLeft(), 6);
    EXPECT_EQ(start->x, x);
}

TEST_F(LevelConfigTest, BrokenFilesAreKeptAsideAndNothingLoads)
{
    const struct {
        const char* name;
        // A std::string because the first case contains a zero byte, where a plain C string would
        // end. Its length is given as 16: four leading bytes and twelve of text.
        std::string bytes;
    } cases[] = {
        {"gzip junk", std::string("\x1F\x8B\x08\x00junkjunkjunk", 16)},
        {"not xml", "config = 1"},
        {"wrong root", "<profile><config_data title=\"t\"/></profile>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder. Otherwise the .broken file of the case before
        // would still hold the name, and this one would be kept as .broken1.
        fs::remove_all(ConfigFile().parent_path());
        WriteHost(ConfigFile(), c.bytes);
        LogCapture log;
        EXPECT_FALSE(LoadLevelConfig("t"));
        EXPECT_TRUE(ListLevelConfigTitles().empty());
        EXPECT_TRUE(log.Contains("could not be read; it is kept as s_dm_setup.cfg.broken"));
        // Once the broken file is out of the way, a save starts a new one that holds this title
        // alone.
        SaveLevelConfig("t");
        EXPECT_EQ(ListLevelConfigTitles(), std::vector<std::string>{"t"});
        EXPECT_EQ(ReadHost(ConfigFile().string() + ".broken"), c.bytes) << "the broken file is kept";
    }
    // A second broken file does not replace the first one kept.
    WriteHost(ConfigFile(), "again");
    // Listing the titles is enough to set a broken file aside. The loop's last case left a .broken
    // file, so this one gets the next free name, .broken1.
    ListLevelConfigTitles();
    EXPECT_EQ(ReadHost(ConfigFile().string() + ".broken1"), "again");
}

// Puts a finished level and the puzzle it unlocks in place: the puzzle and its preview exist as
// game files, and the user folder holds neither.
class CompletionTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // A record left from another test would make the level count as completed already, and
        // copies left behind would pass for freshly unlocked ones.
        fs::remove(GetUserPath(LevelCompletion::kFile));
        fs::remove(GetUserPath(kPuzzle));
        fs::remove(GetUserPath(kPreview));
        Controller().levelFile = "f_dm_garden.flevel";
        // Becomes The-Garden- in file names: the space and the exclamation mark each turn into a
        // dash, which gives the two names below.
        Controller().levelTitle = "The Garden!";
        CreateCurrentGameMode(0);
        // The lengths leave out the terminating zero, so the copies can be compared with the plain
        // texts.
        memory->AddFile(kPuzzle, reinterpret_cast<const uint8_t*>("puzzle"), 6);
        memory->AddFile(kPreview, reinterpret_cast<const uint8_t*>("jpeg"), 4);
        manager->IndexNames(nullptr, 0, nullptr);
    }
    static constexpr const char* kPuzzle = "Level\\s_dm_The-Garden-.flevel";
    static constexpr const char* kPreview = "Cache\\Previews\\s_dm_The-Garden-.jpg";
};

TEST_F(CompletionTest, TheFirstCompletionUnlocksThePuzzleOnce)
{
    // Each refused character gives one dash, the space included; letters and the underscore stay.
    EXPECT_EQ(SafeLevelTitle("a/b\\c:d*e?f\"g<h>i|j^k&l!m$n o_p"), "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o_p");
    EXPECT_TRUE(RecordLevelCompleted());
    EXPECT_FALSE(RecordLevelCompleted());
    EXPECT_TRUE(LevelCompletion::IsComplete("Level\\f_dm_garden.flevel"));
    EXPECT_EQ(ReadHost(GetUserPath(kPuzzle)), "puzzle");
    EXPECT_EQ(ReadHost(GetUserPath(kPreview)), "jpeg");
    // One message after two calls: the repeated completion announces nothing.
    ASSERT_EQ(Controller().messages.Entries().size(), 1u);
    EXPECT_EQ(Controller().messages.Entries()[0].text, "Kudos! You have unlocked this puzzle in the level editor.");
    EXPECT_EQ(Controller().messages.Entries()[0].sender, -1);
    const std::string saved = ReadHost(GetUserPath(LevelCompletion::kFile));
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(uint8_t(saved[0]), 0x1F) << "gzip";
}

TEST_F(CompletionTest, APuzzleThatCannotBeUnlockedIsLoggedAndNotAnnounced)
{
    // No puzzle file was added for this title, so the completion has nothing to unlock.
    Controller().levelTitle = "No Such Puzzle";
    LogCapture log;
    EXPECT_TRUE(RecordLevelCompleted());
    EXPECT_TRUE(LevelCompletion::IsComplete("Level\\f_dm_garden.flevel")) << "the level is still recorded";
    EXPECT_TRUE(log.Contains("the puzzle Level\\s_dm_No-Such-Puzzle.flevel could not be unlocked"));
    EXPECT_TRUE(Controller().messages.Entries().empty()) << "the player is not told of a puzzle that is not there";
    // The title now names a puzzle that does exist, but the level is already recorded. The answer
    // is AlreadyComplete and the puzzle is not unlocked after all, as the missing copy below
    // shows.
    EXPECT_EQ(LevelCompletion::CompleteLevel("Level\\f_dm_garden.flevel", "The Garden!", 0),
              LevelCompletion::Outcome::AlreadyComplete);
    EXPECT_FALSE(fs::exists(GetUserPath(kPuzzle)));
}

// A shipped puzzle is named by its file, not its title: winning it unlocks its own file.
TEST_F(CompletionTest, APuzzleNamedByItsFileIsUnlockedFromItsOwnFile)
{
    constexpr const char* kOwn = "Level\\s_dm_first_steps.flevel";
    // SetUp does not know this name, so the test clears it both before and after its run.
    fs::remove(GetUserPath(kOwn));
    memory->AddFile(kOwn, reinterpret_cast<const uint8_t*>("steps"), 5);
    manager->IndexNames(nullptr, 0, nullptr);
    Controller().levelFile = "s_dm_first_steps.flevel";
    Controller().levelTitle = "First Steps";
    LogCapture log;
    EXPECT_TRUE(RecordLevelCompleted());
    EXPECT_FALSE(log.Contains("could not be unlocked")) << log.Text();
    EXPECT_FALSE(log.Contains("not found")) << log.Text();
    EXPECT_EQ(ReadHost(GetUserPath(kOwn)), "steps");
    ASSERT_EQ(Controller().messages.Entries().size(), 1u);
    // A level that is no puzzle of the mode never hands out its own file.
    EXPECT_EQ(LevelCompletion::PuzzleFile("Level\\m_dm_arena.flevel", "Arena", 0), "Level\\s_dm_Arena.flevel");
    // Without the mode's s_dm_ prefix, as with the arena above, the name is built from the title;
    // with the prefix the level's own file is the puzzle.
    EXPECT_EQ(LevelCompletion::PuzzleFile("Level\\s_dm_first_steps.flevel", "First Steps", 0), kOwn);
    fs::remove(GetUserPath(kOwn));
}

TEST_F(CompletionTest, ABrokenRecordIsKeptAsideNotOverwritten)
{
    // The closing tag of the root is left out, so the text does not parse.
    WriteHost(GetUserPath(LevelCompletion::kFile), "<levels_complete><level>x</level>");
    LogCapture log;
    EXPECT_TRUE(RecordLevelCompleted());
    EXPECT_TRUE(log.Contains("kept as complete.cfg.broken"));
    EXPECT_EQ(ReadHost(GetUserPath(std::string(LevelCompletion::kFile) + ".broken")),
              "<levels_complete><level>x</level>");
    // The prefix fits both complete.cfg and complete.cfg.broken: a new record was written beside
    // the one kept.
    EXPECT_EQ(CountFiles(fs::path(GetUserPath(LevelCompletion::kFile)).parent_path(), "complete.cfg"), 2);
    // SetUp removes only the record itself, so a .broken file left here would upset the names and
    // the count of a later run.
    fs::remove(GetUserPath(std::string(LevelCompletion::kFile) + ".broken"));
}

} // namespace
