// The editor's save path in a fresh user folder: file names, the checks a level must pass,
// backups, the read-only refusal and the test copy, the options file, and saves that leave
// the simulation generator alone.
#include "app/AtomicFile.h"
#include "app/GzipFile.h"
#include "app/Random.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/EditorOptionsFile.h"
#include "editor/EditorSave.h"
#include "editor/EditorSaveAs.h"
#include "editor/EditorScreen.h"
#include "editor/EditorToolBar.h"
#include "game/LevelLoader.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapTrap.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/LevelFixture.h"
#include "traps/Trap.h"
#include "traps_flow/ModifyTrapTrap.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Saves a small level through the editor's save functions and checks the files on disk, the
// messages and the editor's state afterwards. The fixture builds a valid level in its own
// MapEditor, makes that the current editor and sends save messages to Record, which gathers them
// in this shared list. Tests then change one thing, save, and read the file back through Inflated
// or look for a modal question. Two tests go further and run the saved level in the levelrun
// program. Because the list and the user folder outlive a single test, SetUp clears the first and
// TearDown removes the fixture's usual files.
std::vector<EditorSaveMessage> g_messages;

void Record(const EditorSaveMessage& message)
{
    g_messages.push_back(message);
}

// Unpacks a whole file in 4096-byte pieces until a read returns 0. A file that cannot be opened
// gives an empty string, so tests that compare contents first make sure that there was something
// to read.
std::string Inflated(const std::string& gamePath)
{
    GzipFile file;
    if (!file.Open("rb", gamePath))
        return {};
    std::string text;
    char buffer[4096];
    while (const size_t got = file.Read(buffer, sizeof buffer))
        text.append(buffer, got);
    file.Close();
    return text;
}

// Takes a path in the game's form, with backslashes, and looks for it under the user folder.
bool OnDisk(const std::string& gamePath)
{
    return std::filesystem::exists(GetUserPath(gamePath));
}

// ChecksRefuseWithTheirMessages also calls SetUp and TearDown by hand to get a new level for each
// case, so both must stay repeatable within one test.
class EditorSaveTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        SetCurrentEditor(&editor);
        editor.ClearObjects();
        editor.Open();
        SetEditorMessageSink(Record);
        g_messages.clear();
        // A small multiplayer Quantum Quarrel level: a start trap and a flimb of group 0.
        editor.SetLevelSize(2048, 1024);
        // Type 1 gives the file name its "m" prefix and the mode below its "lcs" part, which is
        // where m_lcs_quarrel-hill in the paths of these tests comes from.
        editor.SetFieldValue("filetype", 1);
        editor.SetFieldText("gamemode", "QuantumQuarrel");
        editor.SetFieldText("LevelTitle", "Quarrel Hill");
        editor.SetFieldText("LevelName", "quarrel-hill");
        editor.SetFieldText("author", "tester");
        editor.SetFieldText("permission", "Full");
        editor.SetFieldValue("default_group", 0);
        editor.groups[0].available = 1;
        auto start = std::make_unique<MapTrap>(Trap::Create(21));
        start->SetPosition(300, 500);
        editor.AddObject(std::move(start));
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        // Group and type are set while the flimb is still held here; the move into MapFlimb below
        // empties this pointer.
        flimb->group = 0;
        flimb->type = 3;
        auto placed = std::make_unique<MapFlimb>(std::move(flimb));
        placed->SetPosition(400, 600);
        editor.AddObject(std::move(placed));
    }
    void TearDown() override
    {
        // The sink and the current editor are global, so they are unset before the editor is
        // emptied and later destroyed with the fixture.
        SetEditorMessageSink(nullptr);
        SetCurrentEditor(nullptr);
        editor.Reset();
        // Many tests never write some of these files; with an error code a failed removal does not
        // throw.
        std::error_code ignored;
        std::filesystem::remove_all(GetUserPath("Cache\\LevelBackups"), ignored);
        for (const char* name : {"Level\\m_lcs_quarrel-hill.flevel", "Level\\editor-test-level.flevel"})
            std::filesystem::remove(GetUserPath(name), ignored);
        LevelFixture::TearDown();
    }
    // Returns an empty string when nothing was reported, so an assertion can print it at any time.
    std::string LastMessage() const { return g_messages.empty() ? "" : g_messages.back().text; }

    MapEditor editor;
};

TEST_F(EditorSaveTest, NamesAndCodes)
{
    // The name is built as type prefix, mode code and level name joined by underscores; the flag
    // decides whether ".flevel" is added.
    EXPECT_EQ(MakeLevelFileName(editor, true), "m_lcs_quarrel-hill.flevel");
    EXPECT_EQ(MakeLevelFileName(editor, false), "m_lcs_quarrel-hill");
    editor.SetFieldValue("filetype", 2);
    EXPECT_EQ(MakeLevelFileName(editor, true), "f_lcs_quarrel-hill.flevel");
    editor.SetFieldText("gamemode", "CaptureTheFlimb");
    EXPECT_EQ(MakeLevelFileName(editor, false), "f_kpt_quarrel-hill");

    for (const char* bad : {"a b", "a_b", "a?b", "a/b", "a\\b", "a$b", "a!b"})
        EXPECT_FALSE(IsValidLevelName(bad)) << bad;
    // The character check alone accepts an empty name. The save validation deals with that case by
    // making a name from the title.
    EXPECT_TRUE(IsValidLevelName(""));
    EXPECT_TRUE(IsValidLevelName("Hill-2"));
    const std::string code = MakeRandomLevelCode();
    ASSERT_EQ(code.size(), 5u);
    for (char c : code)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << code;
    const std::string sanitized = SanitizeFileName("Big Hill: the sequel");
    // The first ten characters, "Big Hill: ", become "Big-Hill--" and one more dash follows. Of
    // the 16 characters that leaves five, the length of a random level code, so only the start can
    // be compared exactly.
    EXPECT_EQ(sanitized.substr(0, 11), "Big-Hill---");
    EXPECT_EQ(sanitized.size(), 16u);
    EXPECT_TRUE(IsValidLevelName(sanitized));
}

TEST_F(EditorSaveTest, SavesReloadsAndSavesTheSameBytesWithBackupsAndNoSimulationDraws)
{
    editor.SetFieldValue("dobackup", 1);
    // Taken before the first save and compared after the last, so the normal saves, the refused
    // one and the test copy are all covered.
    const uint32_t before = SimRandom().State();
    ASSERT_TRUE(SaveLevel(editor, false)) << LastMessage();
    const std::string path = "Level\\m_lcs_quarrel-hill.flevel";
    ASSERT_TRUE(OnDisk(path));
    ASSERT_TRUE(SaveLevel(editor, false)) << "the level's own file is saved over without a question";
    EXPECT_EQ(GetModalWindow(), nullptr);
    // Only the editor's path changes here; the level name still leads to the file just saved,
    // which now counts as belonging to another level.
    editor.path = "Level\\new.flevel";
    EXPECT_FALSE(SaveLevel(editor, false)) << "another level's file needs the overwrite";
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "File exists!  Do you want to overwrite?");
    question->Press(1); // "No": nothing more is written
    ASSERT_TRUE(SaveLevel(editor, true));
    // Three saves went through, the first two and the confirmed one, giving 0000 to 0002. The
    // refused attempt in between must not use up a number.
    for (const char* backup : {"0000", "0001", "0002"})
        EXPECT_TRUE(OnDisk(std::string("Cache\\LevelBackups\\") + backup + "_m_lcs_quarrel-hill.flevel")) << backup;
    EXPECT_FALSE(OnDisk("Cache\\LevelBackups\\0003_m_lcs_quarrel-hill.flevel"));
    ASSERT_FALSE(SaveTestLevel(editor).empty());
    EXPECT_EQ(SimRandom().State(), before) << "saves draw from their own generator";

    const std::string first = Inflated(path);
    XmlDocument doc = XmlParseBuffer(first.data(), first.size(), "saved");
    ASSERT_TRUE(doc);
    // The stored hash has to match the document as read back from disk, not merely be present.
    EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get())));
    EXPECT_NE(first.find("<gamemode>QuantumQuarrel</gamemode>"), std::string::npos);
    xmlNode* modeData = XmlGetChild(XmlChildren(XmlGetChild(XmlChildren(XmlRoot(doc.get())), "globals")), "gamemode_data");
    ASSERT_NE(modeData, nullptr);
    EXPECT_NE(XmlGetChild(XmlChildren(modeData), "allow_paint"), nullptr) << "the mode's options are written";

    // Read back for editing and saved again: the same document.
    manager->IndexNames(nullptr, 0, nullptr);
    MapEditor reread;
    // The second editor is made current while it loads and saves, as the fixture's own editor is
    // for the other saves.
    SetCurrentEditor(&reread);
    ASSERT_TRUE(LoadLevelIntoMap(reread, path));
    EXPECT_EQ(reread.Traps().size(), 1u);
    EXPECT_EQ(reread.Flimbs().size(), 1u);
    ASSERT_TRUE(SaveLevel(reread, true)) << LastMessage();
    // Compares the unpacked text, so anything lost, reordered or reformatted on the way through
    // the loader would show.
    EXPECT_EQ(Inflated(path), first);
    reread.Reset();
    // reread ends with this test body, so the global pointer must go back to the fixture's editor
    // before that.
    SetCurrentEditor(&editor);
}

// Only a file that is not the level's own asks before it is overwritten: the level as saved
// or opened is saved again at once; named like an existing level it was not opened from (a
// new level, Save As onto another name) it asks, and "No" leaves that file as it was.
TEST_F(EditorSaveTest, OnlyAnotherLevelsFileAsksBeforeItIsOverwritten)
{
    const std::string path = "Level\\m_lcs_quarrel-hill.flevel";
    ASSERT_TRUE(SaveLevel(editor, false)) << LastMessage();
    EXPECT_EQ(editor.path, path);
    const struct {
        const char* own;
        bool asks;
    } cases[] = {
        {"Level\\m_lcs_quarrel-hill.flevel", false}, // saved or opened from there
        {"Level/m_lcs_quarrel-hill.flevel", false},
        {"Level\\new.flevel", true},                // opened from the new-level template
        {"Level\\m_lcs_other-hill.flevel", true},   // another level, renamed
        {"", true},                                  // never saved
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        editor.path = c.own;
        // A title that differs for each case makes the new document differ from the one on disk,
        // so comparing the texts tells whether a write took place.
        editor.SetFieldText("LevelTitle", std::string("Hill ") + c.own);
        const std::string before = Inflated(path);
        // A save that has to ask returns false at once and leaves the question open; it does not
        // wait for the answer.
        EXPECT_EQ(SaveLevel(editor, false), !c.asks) << LastMessage();
        auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        ASSERT_EQ(question != nullptr, c.asks);
        if (!question) {
            // Without a question the save must really have written, which the new title makes
            // visible.
            EXPECT_NE(Inflated(path), before);
            continue;
        }
        EXPECT_EQ(question->Text(), "File exists!  Do you want to overwrite?");
        // The answer also closes the box. Left open, it would be found as the modal window in the
        // next case.
        question->Press(1);
        EXPECT_EQ(GetModalWindow(), nullptr);
        EXPECT_EQ(Inflated(path), before) << "No keeps the file";
    }
}

// Save As onto another level's name asks first; "No" (or the box's close button) leaves the
// level named and pointed as it was, so the next plain save writes its own file without a
// question and the other level is never touched. "Yes" moves the level onto the new name.
TEST_F(EditorSaveTest, ADeclinedSaveAsLeavesTheLevelOnItsOwnFile)
{
    const std::string own = "Level\\m_lcs_quarrel-hill.flevel";
    const std::string other = "Level\\m_lcs_other-hill.flevel";
    ASSERT_TRUE(SaveLevel(editor, false)) << LastMessage();
    editor.SetFieldText("LevelName", "other-hill");
    editor.SetFieldText("LevelTitle", "Other Hill");
    // With no path of its own the level is saved under the new name, and no question arises
    // because that file does not exist yet.
    editor.path.clear();
    ASSERT_TRUE(SaveLevel(editor, false)) << LastMessage();
    const std::string otherBytes = Inflated(other);
    // Name, title and path are put back by hand without a save, so the editor stands on its own
    // file while the other level exists beside it.
    editor.SetFieldText("LevelName", "quarrel-hill");
    editor.SetFieldText("LevelTitle", "Quarrel Hill");
    editor.path = own;
    // Starts from an unmodified level so that a declined Save As can be shown not to mark it as
    // changed.
    editor.modified = false;

    for (const int answer : {1, -1}) { // "No", then the close button
        SCOPED_TRACE(answer);
        // AcceptSaveAs also returns false while its question is open. What happens to the level's
        // name and path is decided by the answer.
        EXPECT_FALSE(AcceptSaveAs(editor, "other-hill", 1));
        auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->Text(), "File exists!  Do you want to overwrite?");
        // -1 is no button number here: it selects the close button, which must have the same
        // effect as "No".
        if (answer < 0)
            question->Close();
        else
            question->Press(answer);
        EXPECT_EQ(GetModalWindow(), nullptr);
        EXPECT_EQ(editor.FieldText("LevelName"), "quarrel-hill");
        EXPECT_EQ(editor.path, own);
        EXPECT_FALSE(editor.modified);
        // Saving without the overwrite flag is the real test of the restored state: had the name
        // or the path stayed on the other level, this would ask or write the wrong file.
        ASSERT_TRUE(SaveLevel(editor, false)) << "the next save writes the level's own file, unasked";
        EXPECT_EQ(GetModalWindow(), nullptr);
        EXPECT_EQ(Inflated(other), otherBytes) << "the other level is untouched";
    }

    EXPECT_FALSE(AcceptSaveAs(editor, "other-hill", 1));
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    question->Press(0);
    // After "Yes" the path follows the new name, but the title stays that of the level being
    // saved. The other file held "Other Hill", so its contents must now differ.
    EXPECT_EQ(editor.path, other);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Quarrel Hill");
    EXPECT_NE(Inflated(other), otherBytes);
    std::error_code ignored;
    // TearDown does not know this second level, so the test removes it itself.
    std::filesystem::remove(GetUserPath(other), ignored);
}

// A save the confirmed overwrite cannot write says why, and only that: no second box on top.
TEST_F(EditorSaveTest, AFailedOverwriteShowsOnlyTheReason)
{
    const std::filesystem::path target = GetUserPath("Level\\m_lcs_quarrel-hill.flevel");
    // A folder that bears the level's file name blocks the write, and the folder inside it keeps
    // it from being removed as an empty one.
    std::filesystem::create_directories(target / "in-the-way");
    g_messages.clear();
    // The confirmed overwrite is called directly, with no question box involved, so the one
    // message counted below comes from the failed write.
    OnOverwriteConfirmed(nullptr);
    ASSERT_EQ(g_messages.size(), 1u) << LastMessage();
    EXPECT_EQ(g_messages[0].title, "Error");
    // rfind with start 0 can only match at the very beginning, so this checks how the message
    // starts; the rest of it depends on the user folder.
    EXPECT_EQ(g_messages[0].text.rfind("The level could not be written to ", 0), 0u) << g_messages[0].text;
    // The folder is not empty, and the plain remove in TearDown would leave it there to block
    // later saves.
    std::filesystem::remove_all(target);
}

// The text with the parts that follow the screen (the view's zoom, and so the hash) masked.
std::string WithoutViewParts(std::string text)
{
    // Each pair gives the text before and after a value. The value between them becomes "*", so
    // hash="1a2b" turns into hash="*", and the zoom is masked up to the "<" of its closing tag.
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"hash=\"", "\""},
                                      std::pair<std::string, std::string>{"<last_editor_zoom>", "<"}}) {
        // Only the first occurrence is masked, and a marker that is not found leaves the text
        // unchanged.
        const size_t at = text.find(open);
        if (at == std::string::npos)
            continue;
        const size_t from = at + open.size();
        const size_t to = text.find(close, from);
        if (to != std::string::npos)
            text.replace(from, to - from, "*");
    }
    return text;
}

// The saved fixture level, unpacked, is the golden file (FLIMBS_UPDATE_GOLDEN=1 rewrites it);
// the view's zoom, and with it the hash, depend on the screen and are compared masked.
// "Perform Backups" is on by default: a save makes a backup while the switch is unset (the
// options window never opened, or the editor reset for a test play) and none once it is off.
TEST_F(EditorSaveTest, BackupsFollowTheSwitchAndItsDefault)
{
    // The unset case has to come first: the editor is not rebuilt between cases, so once a value
    // is stored the switch is no longer unset.
    const struct {
        const char* value;
        bool backedUp;
    } cases[] = {{nullptr, true}, {"", true}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        std::error_code ignored;
        // Emptying the folder starts the numbering at 0000 again, so each case can look for the
        // same two names and no backup from the case before is mistaken for a new one.
        std::filesystem::remove_all(GetUserPath("Cache\\LevelBackups"), ignored);
        if (c.value)
            editor.SetFieldText("dobackup", c.value);
        ASSERT_TRUE(SaveLevel(editor, true)) << LastMessage();
        ASSERT_TRUE(SaveLevel(editor, true)) << LastMessage();
        for (const char* backup : {"0000", "0001"})
            EXPECT_EQ(OnDisk(std::string("Cache\\LevelBackups\\") + backup + "_m_lcs_quarrel-hill.flevel"), c.backedUp)
                << backup;
    }
}

TEST_F(EditorSaveTest, SavedLevelMatchesTheGoldenFile)
{
    ASSERT_TRUE(SaveLevel(editor, true)) << LastMessage();
    const std::string text = Inflated("Level\\m_lcs_quarrel-hill.flevel");
    ASSERT_FALSE(text.empty());
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "saved");
    ASSERT_TRUE(doc);
    // The hash is checked on the text as saved, because the masking below replaces it with "*".
    EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get())));
    const std::string saved = WithoutViewParts(text);
    const std::string golden = std::string(FLIMBS_SOURCE_DIR) + "/tests/editor/data/m_lcs_quarrel-hill.xml";
    // With the variable set the golden file is rewritten before it is read, so the comparison
    // below then passes with the new contents. The temporary stream is closed at the end of the
    // statement, which puts the text on disk before it is opened again.
    if (std::getenv("FLIMBS_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << saved;
    // Opened in binary, as for writing, so that line ends are compared byte for byte.
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, expected);
}

// Gives at most the last 1500 bytes of the log for a failure message, and an empty string if there
// is no log.
std::string ReadLogTail()
{
    std::ifstream in(GetUserPath("Cache\\Log\\flimbs.log"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

// The saved level plays in levelrun (its own process, the same user folder).
class EditorSaveLevelrun : public EditorSaveTest {};

TEST_F(EditorSaveLevelrun, TheSavedLevelPlays)
{
    ASSERT_TRUE(SaveLevel(editor, true)) << LastMessage();
    const std::string root = GetUserRoot();
    // The child process gets the test's user folder through FLIMBS_HOME and so finds the level
    // just saved, which is named without its extension. Standard error is merged into the output
    // so that a failure shows both.
    const std::string command = "FLIMBS_HOME='" + root + "' SDL_VIDEODRIVER=offscreen '" +
                                std::string(FLIMBS_GAME_DIR) + "/Bin/levelrun' m_lcs_quarrel-hill --updates 200 2>&1";
    // Starts at a value that fails the check below, in case no status is stored.
    int status = -1;
    const std::string output = game_desktop::CommandOutput(command, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("saved="), std::string::npos) << output << ReadLogTail();
}

// levelrun's report of a level in the test's user folder.
std::string RunLevel(const std::string& name, int updates)
{
    // Runs the same command as the test above but with a chosen level and number of updates. The
    // exit status is not looked at: a program that could not be started gives an empty report, and
    // the callers notice the missing text.
    const std::string command = "FLIMBS_HOME='" + GetUserRoot() + "' SDL_VIDEODRIVER=offscreen '" +
                                std::string(FLIMBS_GAME_DIR) + "/Bin/levelrun' " + name + " --updates " +
                                std::to_string(updates) + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// Cuts out the text from "state hash:" up to the end of that line, or to the end of the report if
// no line break follows. A report without a hash gives an empty string.
std::string HashLine(const std::string& report)
{
    const size_t at = report.find("state hash:");
    return at == std::string::npos ? std::string() : report.substr(at, report.find('\n', at) - at);
}

// The scripted door saved from the editor under new names, once as loaded and once with
// every modify-trap's prediction shown: both copies still win, with the same state hash.
TEST_F(EditorSaveLevelrun, PredictionsLeaveTheSavedScriptAlone)
{
    editor.ClearObjects();
    AddShippedLevel(*memory, "s_dm_scripted_door");
    ASSERT_TRUE(LoadLevelIntoMap(editor, "Level\\s_dm_scripted_door.flevel"));
    std::vector<std::string> names;
    // The plain copy is saved first. Both copies come from the same loaded level, so predictions
    // made earlier would be present in the plain one as well.
    for (const bool predict : {false, true}) {
        for (const auto& object : editor.Traps())
            if (auto* modifier = dynamic_cast<ModifyTrapTrap*>(dynamic_cast<MapTrap*>(object.get())->GetTrap());
                modifier && predict) {
                modifier->show_trap_prediction = true;
                // Each trap starts its prediction with an empty list of visited traps, so none is
                // influenced by the one before.
                std::vector<const ModifyTrapTrap*> visited;
                modifier->Predict(visited);
            }
        // Two names give two files, so both copies exist together for the runs below.
        editor.SetFieldText("LevelName", predict ? "door-predicted" : "door-plain");
        ASSERT_TRUE(SaveLevel(editor, true)) << LastMessage();
        names.push_back(MakeLevelFileName(editor, false));
    }
    std::string hash;
    for (const std::string& name : names) {
        const std::string report = RunLevel(name, 400);
        EXPECT_NE(report.find("result=win"), std::string::npos) << name << "\n" << report;
        // The first report supplies the hash that the next one is compared with. As the plain copy
        // comes first, a difference points to the predictions.
        if (hash.empty())
            hash = HashLine(report);
        else
            EXPECT_EQ(HashLine(report), hash) << report;
        std::error_code ignored;
        // These names are not among those that TearDown removes.
        std::filesystem::remove(GetUserPath("Level\\" + name + ".flevel"), ignored);
    }
    // If neither report had a hash line, no comparison would have taken place and the loop would
    // have passed on that point; this catches it.
    EXPECT_FALSE(hash.empty());
}

TEST_F(EditorSaveTest, ChecksRefuseWithTheirMessages)
{
    struct Case {
        const char* what;
        std::function<void(MapEditor&)> change;
        const char* message; // null: the save succeeds
    };
    // Each case alters the fixture's valid level just enough to meet one rule. A null message
    // marks changes that the validation accepts or puts right by itself instead of refusing.
    const std::vector<Case> cases = {
        {"a: no flimb or start", [](MapEditor& e) { while (!e.Flimbs().empty()) e.DeleteObject(e.Flimbs().front().get());
                                                    while (!e.Traps().empty()) e.DeleteObject(e.Traps().front().get()); },
         "You must include at least one flimb or one start trap."},
        {"a: a FlimbMaster level needs neither", [](MapEditor& e) {
             e.SetFieldValue("filetype", 2);
             while (!e.Flimbs().empty()) e.DeleteObject(e.Flimbs().front().get());
             while (!e.Traps().empty()) e.DeleteObject(e.Traps().front().get()); }, nullptr},
        {"c: an unused default group moves to a used one and becomes available",
         [](MapEditor& e) { e.SetFieldValue("default_group", 5); e.groups[0].available = 0; }, nullptr},
        {"d", [](MapEditor& e) { e.SetFieldText("gamemode", "MultiverseMatch"); e.SetFieldValue("filetype", 0); },
         "Multiverse Match singleplayer puzzles are not permitted at this time."},
        {"f", [](MapEditor& e) { e.SetFieldText("LevelTitle", ""); },
         "You must enter a level title on the Level Settings screen."},
        {"g: an empty name is made from the title", [](MapEditor& e) { e.SetFieldText("LevelName", ""); }, nullptr},
        {"h: blank", [](MapEditor& e) { e.SetFieldText("LevelName", "quarrel hill"); },
         "Invalid character in level name ( / \\ : * ? \" ! $ ^ & < > | _ SPACE)\n\nThe level is now named "
         "\"quarrel-hill\": save again to keep it under that name."},
        {"h: underscore", [](MapEditor& e) { e.SetFieldText("LevelName", "quarrel_hill"); },
         "Invalid character in level name ( / \\ : * ? \" ! $ ^ & < > | _ SPACE)\n\nThe level is now named "
         "\"quarrel-hill\": save again to keep it under that name."},
        {"i", [](MapEditor& e) { e.SetFieldText("gamemode", "CaptureTheFlimb"); },
         "You do not have any captureable flimbs.  This game mode requires at least one."},
    };
    for (const Case& c : cases) {
        // A new level for each case, since the changes delete objects and the validation itself
        // rewrites fields such as the name and default group.
        SetUp();
        c.change(editor);
        const bool valid = ValidateLevelForSave(editor, kValidateAll);
        if (c.message) {
            EXPECT_FALSE(valid) << c.what;
            // The last message is compared in full, including the suggested name that the two name
            // cases carry after the blank line.
            EXPECT_EQ(LastMessage(), c.message) << c.what;
        } else {
            EXPECT_TRUE(valid) << c.what << ": " << LastMessage();
        }
        TearDown();
    }
    // Every refused character becomes "-"; the next check passes with the suggested name.
    SetUp();
    // Holds 15 refused characters between 16 letters, and each must become one dash with no two
    // merged. The first validation refuses the level but leaves the corrected name in the field,
    // so the second one passes without further changes.
    editor.SetFieldText("LevelName", "a/b\\c:d*e?f\"g<h>i|j^k&l!m$n_o p");
    EXPECT_FALSE(ValidateLevelForSave(editor, kValidateRules));
    EXPECT_EQ(editor.FieldText("LevelName"), "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p");
    EXPECT_TRUE(ValidateLevelForSave(editor, kValidateRules)) << LastMessage();
    // Neither a single character nor 200 of them is refused for its length.
    for (const std::string& name : {std::string("x"), std::string(200, 'n')}) {
        editor.SetFieldText("LevelName", name);
        EXPECT_TRUE(ValidateLevelForSave(editor, kValidateRules)) << name.size();
    }
    TearDown();
    SetUp();
    editor.SetFieldText("LevelName", "");
    ASSERT_TRUE(ValidateLevelForSave(editor, kValidateRules));
    // Only the first ten characters come from the title, "Quarrel Hi" with its blank made a dash;
    // what follows is not fixed and so is not compared.
    EXPECT_EQ(editor.FieldText("LevelName").substr(0, 10), "Quarrel-Hi");
    // Group 5 has no objects while the flimb is in group 0, which has been switched off. The
    // validation passes by moving the default to group 0 and making that available again.
    editor.SetFieldValue("default_group", 5);
    editor.groups[0].available = 0;
    ASSERT_TRUE(ValidateLevelForSave(editor, kValidateRules));
    EXPECT_EQ(editor.FieldText("default_group"), "0");
    EXPECT_TRUE(editor.groups[0].available);
    // Objects far outside the level are pulled in to 736 pixels outside it.
    editor.Traps().front()->SetPosition(-1000, 500);
    editor.Flimbs().front()->SetPosition(-700, 600);
    ASSERT_TRUE(ValidateLevelForSave(editor, kValidateRules));
    int x = 0, y = 0;
    editor.Traps().front()->GetPosition(x, y);
    EXPECT_EQ(x, -736);
    editor.Flimbs().front()->GetPosition(x, y);
    EXPECT_EQ(x, -700);
}

TEST_F(EditorSaveTest, AReadOnlyLevelIsRefusedButItsTestCopyIsWritten)
{
    editor.readOnly = true;
    EXPECT_FALSE(Save(editor));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().title, "Access Denied");
    EXPECT_EQ(g_messages.back().text, "This level has been flagged as read only.");
    // The function that writes the document refuses as well, so the read-only flag also holds for
    // a caller that goes past Save.
    EXPECT_FALSE(SaveLevelDocument(editor, "Level\\m_lcs_quarrel-hill.flevel"));
    EXPECT_FALSE(OnDisk("Level\\m_lcs_quarrel-hill.flevel"));
    EXPECT_EQ(SaveTestLevel(editor), "editor-test-level.flevel");
    // The fixture sets the permission to "Full", so this value shows that the test copy gets its
    // own permission.
    EXPECT_NE(Inflated("Level\\editor-test-level.flevel").find("<permission>PlayTestOnly</permission>"),
              std::string::npos);
}

// A save that cannot be written (the Level folder is a file; the write itself fails) says
// so; the level in memory and a file that was there stay as they were, and the next save
// into a writable folder writes the level whole.
TEST_F(EditorSaveTest, ASaveIntoAnUnwritablePlaceSaysSoAndLosesNothing)
{
    // Backups are off, so the level file is the only thing these saves have to write.
    editor.SetFieldValue("dobackup", 0);
    const std::string folder = GetUserPath("Level");
    const std::string aside = folder + ".aside";
    std::error_code ignored;
    // Leftovers from an interrupted run would stand in the way of the rename below.
    std::filesystem::remove_all(aside, ignored);
    if (std::filesystem::exists(folder))
        std::filesystem::rename(folder, aside);
    // With an ordinary file named like the folder, no path below it can be created, so the save
    // fails even for a user with full rights.
    std::ofstream(folder) << "a file where the folder should be";
    // Set by hand so that the check below can show that a failed save does not mark the level as
    // saved.
    editor.modified = true;
    const size_t objects = editor.ObjectCount();
    EXPECT_FALSE(SaveLevel(editor, true));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().title, "Error");
    EXPECT_NE(LastMessage().find("could not be written to " + GetUserPath("Level\\m_lcs_quarrel-hill.flevel")),
              std::string::npos)
        << LastMessage();
    EXPECT_TRUE(editor.modified);
    EXPECT_EQ(editor.ObjectCount(), objects);
    // The real folder is moved back before the test goes on; if there was none to move, it is
    // created, since the saves below need it.
    std::filesystem::remove(folder);
    if (std::filesystem::exists(aside))
        std::filesystem::rename(aside, folder);
    std::filesystem::create_directories(folder);

    ASSERT_TRUE(SaveLevel(editor, true));
    const std::string old = Inflated("Level\\m_lcs_quarrel-hill.flevel");
    ASSERT_FALSE(old.empty());
    editor.SetFieldText("LevelTitle", "Changed");
    editor.modified = true;
    g_messages.clear();
    // The second kind of failure: the folder is fine but the write itself fails. The count is set
    // back to 0 right after, so the final save can succeed.
    InjectAtomicSaveFailures(1);
    EXPECT_FALSE(SaveLevel(editor, true));
    InjectAtomicSaveFailures(0);
    EXPECT_EQ(g_messages.size(), 1u);
    // The title was changed before the failed save, so equal text proves that the old file was
    // neither replaced nor cut short.
    EXPECT_EQ(Inflated("Level\\m_lcs_quarrel-hill.flevel"), old) << "the old file is kept";
    EXPECT_TRUE(editor.modified);
    ASSERT_TRUE(SaveLevel(editor, true));
    // The change that could not be written was kept in the editor and reaches the file with the
    // next save.
    EXPECT_NE(Inflated("Level\\m_lcs_quarrel-hill.flevel").find("<title>Changed</title>"), std::string::npos);
}

TEST_F(EditorSaveTest, OptionsFileRoundTripAndBadFiles)
{
    EditorScreen screen;
    screen.options.showAxis = true;
    screen.options.snapGrid = true;
    screen.options.gridResolution = 32;
    screen.options.multiselectTraps = false;
    ASSERT_TRUE(SaveEditorOptions(screen.options));
    EditorScreen back;
    // Loaded into a new screen, so the values checked below come from the file and not from the
    // screen that saved them.
    ASSERT_TRUE(LoadEditorOptions(editor, back));
    EXPECT_TRUE(back.options.showAxis);
    EXPECT_TRUE(back.options.snapGrid);
    EXPECT_FALSE(back.options.multiselectTraps);
    EXPECT_EQ(back.options.gridResolution, 32);
    EXPECT_EQ(editor.messages.Entries().size(), 1u) << "Welcome back! once";
    LoadEditorOptions(editor, back);
    // A second load with the same editor must not add the greeting again.
    EXPECT_EQ(editor.messages.Entries().size(), 1u);

    const std::string file = GetUserPath(kEditorOptionsPath);
    const struct {
        const char* what;
        // The length is given explicitly because the bytes contain a zero, at which the string
        // would otherwise end: 4 bytes and 8 letters make 12.
        std::string bytes;
        int32_t grid;
    } cases[] = {
        {"gzip junk", std::string("\x1f\x8b\x08\x00junkjunk", 12), 16},
        {"wrong root", "<options><gridResolution>40</gridResolution></options>", 16},
        {"no spacing", "<editor_options><show_axis>yes</show_axis></editor_options>", 16},
        {"zero spacing", "<editor_options><gridResolution>0</gridResolution></editor_options>", 16},
        {"huge spacing", "<editor_options><gridResolution>5000</gridResolution></editor_options>", 256},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EditorScreen loaded;
        // Defaults are set before loading, so an option that the file does not supply has a known
        // value.
        loaded.SetDefaultOptions();
        LoadEditorOptions(editor, loaded);
        EXPECT_EQ(loaded.options.gridResolution, c.grid) << c.what;
        // This writes the options file anew, so the next case must truncate it before putting in
        // its own bytes.
        EXPECT_TRUE(SaveEditorOptions(loaded.options)) << c.what << ": the options are still saved";
    }
    // Removed so that later tests do not load the options of the last case.
    std::filesystem::remove(file);
}

} // namespace
