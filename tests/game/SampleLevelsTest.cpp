// The sample levels the game ships: they load in every mode, levelrun prints the same in
// two processes, and an edited copy without a new hash is refused but still previews.
#include "app/XmlUtil.h"
#include "game/LevelLoader.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "media/DXManager.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "world/Landscape.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Loads the shipped levels in process as game, editor and preview, and runs the levelrun program
// as a separate process to compare its printed results. In process, the fixture adds the level
// bytes, LoadFlimbsLevel reads a level and LoadLevel then works on what it returned. For levelrun
// the tests create a home folder on disk, pass it through FLIMBS_HOME and collect the output
// through a pipe. Repeated runs have to print the same text, which shows that a level plays out
// the same way each time.
const char* const kSamples[] = {"s_dm_first_steps", "m_dm_twin_valleys", "f_dm_the_gardener"};

// levelrun's output for the samples, run with a user folder of its own.
std::string RunLevelrun()
{
    // std::rand() moves on between calls, so the two runs of one test get different folders and
    // share no files.
    const std::string home = (std::filesystem::temp_directory_path() /
                              ("levelrun-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               std::to_string(std::rand())))
                                 .string();
    std::filesystem::create_directories(home);
    // The variable is set for the child process alone. The single quotes keep paths with spaces in
    // one piece.
    std::string command = "FLIMBS_HOME='" + home + "' '" + std::string(FLIMBS_GAME_DIR) + "/Bin/levelrun'";
    for (const char* sample : kSamples)
        command += std::string(" ") + sample;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // fread gives 0 at the end of the output. The buffer has no terminating zero, so the
        // length is passed along.
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        // pclose waits for the program to end, so its folder can be removed after this; 0 means it
        // ended without an error.
        EXPECT_EQ(pclose(pipe), 0);
    }
    std::filesystem::remove_all(home);
    return output;
}

// Puts the three samples where LoadFlimbsLevel finds them by their short names.
class SampleLevelsTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        for (const char* sample : kSamples)
            AddFile(std::string("Level\\") + sample + ".flevel", ReadShippedLevel(sample));
    }
};

TEST_F(SampleLevelsTest, TheSamplesLoadInEveryMode)
{
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        // Captured anew for each sample, so a warning is reported under the level that caused it.
        LogCapture log;
        auto game = LoadFlimbsLevel(sample, kLevelLoadGame);
        // Has to come before the checks on World() and the landscape, which look at the level this
        // call sets up.
        ASSERT_TRUE(LoadLevel(*game));
        EXPECT_FALSE(log.Contains("WARNING")) << log.Copy();
        EXPECT_GE(World().traps.all.size(), 2u);
        EXPECT_EQ(game->missingPrimitives, 0);
        // The ground slabs lie along the bottom of every sample.
        EXPECT_NE(GameLandscape()->HitTestPoint(420, 1000), 0);
        // y grows downwards: the point at 1000 hits the ground, the one at 100 above it is free.
        EXPECT_EQ(GameLandscape()->HitTestPoint(420, 100), 0);

        // The builder refers to the editor and fills it during the load, so the editor is declared
        // first and outlives it.
        MapEditor editor;
        EditorModelBuilder builder(editor);
        auto edit = LoadFlimbsLevel(sample, kLevelLoadEditor, &builder);
        ASSERT_TRUE(LoadLevel(*edit));
        EXPECT_GT(editor.ObjectCount(), 5u);

        // The last argument is the preview's width in pixels, checked below.
        auto preview = LoadFlimbsLevel(sample, kLevelLoadPreview, nullptr, 256);
        ASSERT_TRUE(LoadLevel(*preview));
        ASSERT_TRUE(preview->previewSurface);
        EXPECT_EQ(preview->previewSurface->Width(), 256u);
        // For looking at: build/sample_preview_<level>.png.
        EXPECT_TRUE(DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, preview->previewSurface.get(),
                                             std::string(FLIMBS_GAME_DIR) + "/sample_preview_" + sample + ".png", 0));
    }
    // The multiplayer sample is stored gzip-compressed; its hash holds all the same.
    const std::vector<uint8_t> bytes = ReadShippedLevel("m_dm_twin_valleys");
    // Stops here if the file is too short, before the two bytes are indexed.
    ASSERT_GE(bytes.size(), 2u);
    // A gzip stream begins with the bytes 1F 8B.
    EXPECT_EQ(bytes[0], 0x1F);
    EXPECT_EQ(bytes[1], 0x8B);
}

// Every shipped level finds each of its mode's options in the level or in the defaults, and
// opens at the size it stores.
TEST_F(SampleLevelsTest, EveryShippedLevelLoadsWithoutAMissingOption)
{
    const std::filesystem::path folder = std::filesystem::path(FLIMBS_GAME_DIR) / "Level";
    int loaded = 0;
    // Goes through the folder rather than the list of samples, so a newly shipped level is covered
    // without a change here.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".flevel")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // SetUp added the three samples; the other levels have to be added before they can be
        // loaded.
        AddFile("Level\\" + name + ".flevel", ReadShippedLevel(name));
        LogCapture log;
        auto game = LoadFlimbsLevel(name, kLevelLoadGame);
        ASSERT_TRUE(LoadLevel(*game));
        EXPECT_FALSE(log.Contains("not found in level and in defaults")) << log.Copy();
        EXPECT_EQ(game->notice, "") << "a shipped level opens as it is stored (its size in range)";
        ++loaded;
    }
    // Guards against a folder in which no level was found.
    EXPECT_GE(loaded, 3);
}

TEST_F(SampleLevelsTest, AnEditedSampleIsRefusedButStillPreviews)
{
    XmlDocument doc = XmlLoadFile("Level\\s_dm_first_steps.flevel");
    ASSERT_TRUE(doc);
    // Changes the content and leaves the stored hash as it was, so the two no longer agree.
    XmlAddChildText(XmlGetChild(XmlChildren(XmlRoot(doc.get())), "globals"), "title", "Changed");
    const std::string text = XmlDocumentText(doc.get());
    // Saved under a new name, so the sample itself stays as it was.
    AddFile("Level\\s_dm_edited.flevel", std::vector<uint8_t>(text.begin(), text.end()));
    LogCapture log;
    MapEditor editor;
    EditorModelBuilder builder(editor);
    // A refused level still gives an object, with loaded false, so the result can be read
    // directly.
    EXPECT_FALSE(LoadFlimbsLevel("s_dm_edited", kLevelLoadGame)->loaded);
    EXPECT_FALSE(LoadFlimbsLevel("s_dm_edited", kLevelLoadEditor, &builder)->loaded);
    EXPECT_TRUE(log.Contains("Error: LoadFlimbsLevel() : Invalid hash on flimbs level file"));
    // The preview load accepts the same bytes that the game and the editor refused.
    auto preview = LoadFlimbsLevel("s_dm_edited", kLevelLoadPreview);
    ASSERT_TRUE(preview->loaded);
    EXPECT_TRUE(LoadLevel(*preview));
    // Shows that the edited text was read, and not the original sample.
    EXPECT_EQ(preview->info.title, "Changed");
}

TEST(LevelrunTest, TwoProcessesPrintTheSame)
{
    // Each call starts its own process with its own home folder, so equal output cannot come from
    // shared files.
    const std::string first = RunLevelrun();
    const std::string second = RunLevelrun();
    EXPECT_EQ(first, second);
    // The line breaks are part of the text, so the three lines have to follow one another
    // directly.
    EXPECT_NE(first.find("level s_dm_first_steps\n  loaded: yes\n  title: First Steps\n"), std::string::npos) << first;
    // The parts add up to the total: 2 + 1 + 1 + 2 + 1 + 1 = 8.
    EXPECT_NE(first.find("  traps: 8 (Background 2, Exit 1, FlimbMaster 1, Level 2, Sky 1, Start 1)\n"), std::string::npos) << first;
    EXPECT_NE(first.find("  state hash: "), std::string::npos);
}

// A level whose flimbs walk off a ledge into a pit, with the bottom boundary given.
std::string PitLevel(int bottom)
{
    // The text comes back without a hash; a caller that wants the level to load passes it through
    // Hashed.
    LevelParts parts;
    // The bottom is the one boundary that varies between the tests: 0 leaves it open, 1 closes it.
    parts.globals = "<title>Pit</title><width>1024</width><height>768</height><singleplayer>1</singleplayer>"
                    "<gamemode>CorralTheFlimb</gamemode><boundary_top>2</boundary_top>"
                    "<boundary_left>1</boundary_left><boundary_right>1</boundary_right><boundary_bottom>" +
                    std::to_string(bottom) + "</boundary_bottom>";
    parts.groups = "<group id=\"0\" group_gravity=\"0\" available_group=\"1\" default_group=\"1\"/>";
    // The start lets out two flimbs at the lower left. The exit lies at the upper right and
    // requires one, so a run that saves none cannot be won.
    parts.traps = "<trap><objectID>100</objectID><type>Start</type><x>100.0000</x><y>690.0000</y><zorder>0</zorder>"
                  "<flimborder>1</flimborder><alpha>255</alpha><visible>1</visible><trap_rotation>0.0000</trap_rotation>"
                  "<enabled>1</enabled><audible>1</audible><activated>1</activated><alive>1</alive><groupID>0</groupID>"
                  "<releaserate>500</releaserate><flimbCount>2</flimbCount><scale>1.0000</scale><facing>1</facing>"
                  "<apply_protection>0</apply_protection><spawn_energy>13023</spawn_energy>"
                  "<spawn_energy_delta>0</spawn_energy_delta><ai>0</ai><map_order>0</map_order></trap>"
                  "<trap><objectID>101</objectID><type>Exit</type><x>900.0000</x><y>100.0000</y><groupID>0</groupID>"
                  "<enabled>1</enabled><activated>0</activated><alive>1</alive><default_on>1</default_on>"
                  "<min_flimbs>1</min_flimbs><max_flimbs>9999</max_flimbs><map_order>1</map_order></trap>";
    // Ground under the start only: the rest of the level is a pit down to its bottom edge.
    parts.primitives = "<prim><objectID>200</objectID><posX>128.0000</posX><posY>736.0000</posY>"
                       "<filename>Graphics\\Terrain\\ground.png</filename><bash_on_load>1</bash_on_load>"
                       "<map_order>0</map_order></prim>";
    return parts.Text();
}

// Adds nothing to LevelFixture; the name groups the boundary test.
class LevelBoundaryRun : public LevelFixture {};

// Flimbs fall into the pit: through an open bottom they leave the world and the level ends in
// its loss; a closed bottom keeps them. Each run prints the same in a second process.
TEST_F(LevelBoundaryRun, AnOpenBottomLosesTheFallenFlimbsAClosedOneKeepsThem)
{
    // The process id keeps test processes running at the same time out of each other's folders.
    const std::string home = (std::filesystem::temp_directory_path() /
                              ("levelrun-pit-" + std::to_string(::getpid())))
                                 .string();
    // Creates the home folder and Level inside it, which have to exist before the level files are
    // written.
    std::filesystem::create_directories(home + "/Level");
    // Runs one level for at most 3000 updates and returns what it printed. Both levels and their
    // repeats share one home folder.
    const auto run = [&](const char* level) {
        const std::string command = "FLIMBS_HOME='" + home + "' '" + std::string(FLIMBS_GAME_DIR) +
                                    "/Bin/levelrun' 'Level\\" + level + ".flevel' --updates 3000";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, got);
            // A lost level is still a successful run, so 0 is expected for both levels.
            EXPECT_EQ(pclose(pipe), 0);
        }
        return output;
    };
    // Written to disk, because levelrun is another process and cannot see files added to the
    // fixture. The two levels differ in the bottom boundary alone.
    for (const auto& [level, bottom] : {std::pair{"s_dm_pit_open", 0}, std::pair{"s_dm_pit_closed", 1}}) {
        std::ofstream(home + "/Level/" + level + ".flevel") << Hashed(PitLevel(bottom));
    }
    const std::string open = run("s_dm_pit_open");
    EXPECT_NE(open.find("  loaded: yes\n"), std::string::npos) << open;
    EXPECT_NE(open.find("saved=0 result=loss"), std::string::npos) << open;
    // A loss after the first update would mean the level was judged before a flimb had come out.
    EXPECT_EQ(open.find("after 1 updates"), std::string::npos) << "the flimbs come out first\n" << open;
    EXPECT_EQ(run("s_dm_pit_open"), open);
    const std::string closed = run("s_dm_pit_closed");
    // The run used all its updates without a result: the flimbs are still in the world, so nothing
    // is lost, and none was saved.
    EXPECT_NE(closed.find("after 3000 updates: saved=0 result=none"), std::string::npos) << closed;
    EXPECT_EQ(run("s_dm_pit_closed"), closed);
    std::filesystem::remove_all(home);
}

} // namespace

// A level levelrun cannot read is named with the reason, and the run fails.
TEST(LevelrunTest, ALevelNotReadSaysWhy)
{
    const std::string home = (std::filesystem::temp_directory_path() /
                              ("levelrun-refused-" + std::to_string(::getpid())))
                                 .string();
    std::filesystem::create_directories(home + "/Level");
    // Written without Hashed, so the level is well formed and fails on its hash alone.
    std::ofstream(home + "/Level/s_dm_unhashed.flevel") << PitLevel(0);
    // The second level is never written. The first text ends in the middle of the line, so what
    // follows the reason is left open.
    const struct {
        const char* level;
        const char* said;
    } cases[] = {
        {"s_dm_unhashed", "  loaded: no (The level file is damaged: Invalid hash on flimbs level file"},
        {"s_dm_nowhere", "  loaded: no (The level file was not found.)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Error output is thrown away, so the reason has to appear in the normal output.
        const std::string command = "FLIMBS_HOME='" + home + "' '" + std::string(FLIMBS_GAME_DIR) +
                                    "/Bin/levelrun' 'Level\\" + c.level + ".flevel' 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, got);
            // Here the run has to report failure, where the other tests expect 0.
            EXPECT_NE(pclose(pipe), 0);
        }
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
    // Reached after a failed check too, since the checks above do not end the test.
    std::filesystem::remove_all(home);
}
