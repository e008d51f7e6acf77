// The editor's start menu with its level chooser: the example levels extracted once, "Delete"
// of the player's level and of a core level, "Load" of a good and of a broken level, and the
// stencil check that keeps the menu shut on a device without one.
#include "EditorWindowsFixture.h"

#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorEntryMenu.h"
#include "editor/EditorSave.h"
#include "editor/EditorSaveAs.h"
#include "editor/EditorServices.h"
#include "editor/EditorToolBar.h"
#include "editor/EditorWindows.h"
#include "editor/LevelChooser.h"
#include "game/LevelFile.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorScreenHook.h"
#include "media/DXManager.h"
#include "media/KBManager.h"
#include "platform/gfx/Device.h"
#include "tests/support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Runs the editor's start menu against real files. SetUp puts a good and a damaged copy of a
// shipped level into the user's Level folder and indexes that folder, so the menu has levels of
// the player's own beside the core ones. The tests then open the menu or a level, press controls
// found by name, and read the outcome from the modal box, the editor and the disk. TearDown clears
// the editor, deletes the two copies and the extracted examples, and puts the program folder back,
// so a test that writes further levels must remove them itself.
class EditorEntryMenu : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        savedProgramFolder_ = GetProgramFolder();
        SetProgramFolder(FLIMBS_GAME_DIR);
        fs::create_directories(GetUserPath("Level"));
        const std::vector<uint8_t> bytes = ReadShippedLevel("s_dm_first_steps");
        // The copy is byte for byte, so its hash still holds. The stream is a temporary that
        // closes at the end of the statement, which puts the whole file on disk before the names
        // are indexed.
        std::ofstream(Host("s_dm_qxmine.flevel"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A sound header over a body that does not match its hash.
        std::string text(bytes.begin(), bytes.end());
        // The 6 skips the characters of hash=" and lands on the first one of the value. Four
        // characters replace four, so the length and everything outside the hash stay as shipped.
        text.replace(text.find("hash=\"") + 6, 4, "0bad");
        std::ofstream(Host("s_dm_qxbroken.flevel")) << text;
        auto user = std::make_unique<StandardFileManager>();
        // The files are written and the folder's manager is added before IndexNames runs, so that
        // the index can take them in.
        user->AddRootFolder("Level");
        manager_->AddMember(std::move(user));
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        editor.Reset();
        // With an error code, remove does not throw, and a file that is already gone is no error.
        // The delete test has removed one of these itself by the time it gets here.
        std::error_code ignored;
        for (const char* name : {"s_dm_qxmine.flevel", "s_dm_qxbroken.flevel"})
            fs::remove(Host(name), ignored);
        RemoveExamples();
        SetProgramFolder(savedProgramFolder_);
        EditorWindowsFixture::TearDown();
    }
    static std::string Host(const std::string& file) { return GetUserPath("Level\\" + file); }
    static void RemoveExamples()
    {
        std::error_code ignored;
        for (const char* name : kExampleLevels)
            fs::remove(Host(name), ignored);
    }
    static std::string ReadHostFile(const std::string& path)
    {
        // Binary mode keeps line ends as they are, so two files can be compared byte for byte. A
        // file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static LevelChooser* Chooser()
    {
        // Gives null when the menu is closed or holds no chooser of that name. The lookup is made
        // anew on each call, so a test can ask again after the menu may have been rebuilt.
        Primitive* menu = FindOpenWindow("premap_menu");
        return menu ? dynamic_cast<LevelChooser*>(static_cast<PrimContainer*>(menu)->FindChild(LevelChooser::kName))
                    : nullptr;
    }
    static bool OnDiskLevel(const std::string& file) { return fs::exists(Host(file)); }
    std::string savedProgramFolder_;
    // Null means that no message box is on top: either nothing is modal, or the modal window is of
    // another type.
    static FlimbsMessageBox* Box() { return dynamic_cast<FlimbsMessageBox*>(GetModalWindow()); }
};

TEST_F(EditorEntryMenu, ListsLevelsWithDeleteNewLoadAndBack)
{
    LogCapture log;
    ASSERT_TRUE(EnterLevelEditor());
    EXPECT_NE(log.Text().find("Front end: premap_menu"), std::string::npos);
    LevelChooser* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_GT(chooser->List()->GetCount(), 0);
    EXPECT_FALSE(chooser->GetSelectedLevelFile().empty()) << "the first row is selected";
    // The 120 steps of 16 add up to 1920, so the positions below are read after the buttons have
    // come to rest and not on their way in.
    for (int frame = 0; frame < 120; ++frame)
        Step(16); // the buttons fly in
    for (const char* button : {"delete_level", "new_level", "load_level", "back_button"}) {
        Primitive* control = FindOpenWindow(button);
        ASSERT_NE(control, nullptr) << button;
        // The menu is taller than the room under 330: raised, its buttons stay on the screen.
        EXPECT_LE(control->GetScreenRect().bottom, 1000.0f) << button;
    }
    chooser->FinishPreview();
}

TEST_F(EditorEntryMenu, ExamplesAreExtractedOnceAndKeptWhenThePlayerHasThem)
{
    // Clears what earlier runs may have left. The count below is of files newly written, so one
    // leftover example would turn the 4 into a 3.
    RemoveExamples();
    {
        LogCapture log;
        EXPECT_EQ(ExtractExampleLevels(), 4);
        EXPECT_EQ(log.Text().find("not found"), std::string::npos) << log.Text();
    }
    for (const char* name : kExampleLevels) {
        // The copy must equal the shipped file exactly; its hash is checked separately below.
        EXPECT_EQ(ReadHostFile(Host(name)), ReadHostFile(std::string(FLIMBS_GAME_DIR) + "/Level/" + name)) << name;
        LevelChooserEntry summary;
        EXPECT_TRUE(ReadLevelSummary(std::string("Level\\") + name, summary)) << name;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the title begins with the word.
        EXPECT_EQ(summary.title.rfind("Example", 0), 0u) << name << ": " << summary.title;
        XmlDocument doc = XmlLoadFile(std::string("Level\\") + name);
        // Stops the test here, because the hash check below needs a root element.
        ASSERT_TRUE(doc && XmlRoot(doc.get())) << name;
        EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get()))) << name;
    }
    EXPECT_EQ(ExtractExampleLevels(), 0) << "a second call finds every example that the first put there";

    // A player's own file of an example's name stays; the others come back.
    RemoveExamples();
    // Taking the first example's name leaves three to write. The four bytes must survive both
    // calls, which shows that an existing file is kept by its name, whatever it contains.
    const std::string mine = Host(kExampleLevels[0]);
    std::ofstream(mine) << "mine";
    EXPECT_EQ(ExtractExampleLevels(), 3);
    EXPECT_EQ(ReadHostFile(mine), "mine");
    EXPECT_EQ(ExtractExampleLevels(), 0);
    RemoveExamples();
}

TEST_F(EditorEntryMenu, TheMenuListsTheExtractedExamples)
{
    RemoveExamples();
    ASSERT_TRUE(EnterLevelEditor());
    LevelChooser* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    for (const char* name : kExampleLevels) {
        // The examples were removed before the menu was opened, so finding them now shows that
        // entering the editor extracted them.
        EXPECT_TRUE(fs::is_regular_file(Host(name))) << name;
        chooser->FinishPreview();
        // The name is given with its extension here and without it in other tests; the chooser
        // reports the full file name either way.
        chooser->SelectLevel(name, true);
        chooser->FinishPreview();
        EXPECT_EQ(chooser->GetSelectedLevelFile(), name);
    }
    // The extracted copies load (their hashes hold) and the editor gets their objects.
    LogCapture log;
    // The log is captured from just before this call, so the check below sees the messages of the
    // load and not those of the menu.
    EXPECT_TRUE(LoadLevelForEditing(kExampleLevels[0]));
    EXPECT_EQ(log.Text().find("could not be loaded"), std::string::npos) << log.Text();
    EXPECT_TRUE(IsWindowOpen(&editor));
    EXPECT_FALSE(editor.Primitives().empty());
}

TEST_F(EditorEntryMenu, DeleteRemovesThePlayersFileAndRefusesACoreLevel)
{
    ASSERT_TRUE(EnterLevelEditor());
    LevelChooser* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    chooser->FinishPreview();
    chooser->SelectLevel("s_dm_qxmine", true);
    chooser->FinishPreview();
    ASSERT_EQ(chooser->GetSelectedLevelFile(), "s_dm_qxmine.flevel");
    Press(FindOpenWindow("delete_level"));
    FlimbsMessageBox* question = Box();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "Are you sure you want to DELETE `" + chooser->GetSelectedLevelTitle() + "`?");
    // Button 1 declines and button 0 agrees. Declining closes the question, so the delete button
    // has to be pressed again to get a new one.
    question->Press(1); // No
    EXPECT_TRUE(fs::exists(Host("s_dm_qxmine.flevel")));
    Press(FindOpenWindow("delete_level"));
    ASSERT_NE(Box(), nullptr);
    Box()->Press(0); // Yes
    chooser->FinishPreview();
    EXPECT_FALSE(fs::exists(Host("s_dm_qxmine.flevel")));
    // The chooser is still open after the deletion and must have moved its selection off the file
    // that is gone.
    EXPECT_NE(chooser->GetSelectedLevelFile(), "s_dm_qxmine.flevel");

    LogCapture log;
    // This level is in the program's folder and not in the user's, so the call returns false,
    // raises a box and leaves the shipped file in place.
    EXPECT_FALSE(DeleteUserLevel("s_dm_first_steps.flevel"));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->Text(), "Cannot delete file! File in use?");
    EXPECT_TRUE(fs::exists(std::string(FLIMBS_GAME_DIR) + "/Level/s_dm_first_steps.flevel"));
    Box()->Press(0);
    // A name that climbs out of the Level folder is refused as well, again with a box that has to
    // be closed.
    EXPECT_FALSE(DeleteUserLevel("../s_dm_qxbroken.flevel"));
    Box()->Press(0);
}

TEST_F(EditorEntryMenu, LoadOpensTheEditorAndABrokenLevelGivesTheMenuBack)
{
    ASSERT_TRUE(EnterLevelEditor());
    LevelChooser* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    chooser->FinishPreview();
    chooser->SelectLevel("s_dm_qxbroken", true);
    chooser->FinishPreview();
    ASSERT_EQ(chooser->GetSelectedLevelFile(), "s_dm_qxbroken.flevel");
    Press(FindOpenWindow("load_level"));
    // The result of pressing Load is read after one step, here and for the good level below.
    Step(16);
    ASSERT_NE(Box(), nullptr);
    // Only the part before the hint about hand edits is compared, since the hint holds a path that
    // differs from one machine to the next. The check below looks for that path separately.
    EXPECT_EQ(Box()->Text().substr(0, Box()->Text().find("\n\nA level edited by hand")),
              "Error loading level\n\nThe level file is damaged: Invalid hash on flimbs level file.");
    EXPECT_NE(Box()->Text().find("/Bin/rehash \"" + GetUserPath("Level\\s_dm_qxbroken.flevel") + "\""), std::string::npos)
        << Box()->Text();
    // A failed load must leave the player in the menu, with the editor's window not open.
    EXPECT_NE(FindOpenWindow("premap_menu"), nullptr);
    EXPECT_FALSE(IsWindowOpen(&editor));
    Box()->Press(0);
    Step(16);

    // The chooser is looked up again, because the pointer taken before the failed load may no
    // longer be the menu's.
    ASSERT_NE(Chooser(), nullptr);
    Chooser()->FinishPreview();
    Chooser()->SelectLevel("s_dm_first_steps", true);
    Chooser()->FinishPreview();
    Press(FindOpenWindow("load_level"));
    Step(16);
    EXPECT_EQ(FindOpenWindow("premap_menu"), nullptr);
    EXPECT_TRUE(IsWindowOpen(&editor));
    EXPECT_FALSE(editor.Primitives().empty());
}

// A new level's first save asks its file name and type; a refused name is said, corrected
// and kept in the box; the next save goes on under the chosen name without asking.
TEST_F(EditorEntryMenu, ANewLevelsFirstSaveAsksItsNameAndType)
{
    ASSERT_TRUE(StartNewLevel());
    ASSERT_NE(AddTrapToEditor(editor, 21), nullptr); // a start: the level can be saved
    ASSERT_TRUE(LevelNeedsFileName(editor));
    SaveLevelCommand(); // F9
    Primitive* dialog = editor.FindChild(kSaveAsDialogName);
    ASSERT_NE(dialog, nullptr);
    Primitive* name = editor.FindChild("save_name");
    ASSERT_NE(name, nullptr);
    // The box must offer a name that starts with this prefix; what follows it is left open.
    EXPECT_EQ(name->GetText().rfind("Untitled-", 0), 0u) << name->GetText();
    EXPECT_EQ(editor.FindChild("save_type")->GetIntValue(), 0) << "the chooser opens on Singleplayer";

    // Both the space and the underscore are refused, and each becomes a hyphen.
    name->SetText("my first_level");
    Press(editor.FindChild("save_as_ok"));
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(Box()->Text().find("Invalid character in level name"), std::string::npos) << Box()->Text();
    EXPECT_EQ(name->GetText(), "my-first-level");
    Box()->Press(0);
    // A refused name writes nothing, even though the box already holds the corrected one.
    EXPECT_FALSE(OnDiskLevel("s_dm_my-first-level.flevel"));

    // Type 1 gives the file the prefix m_dm_, where type 0 gives s_dm_.
    editor.FindChild("save_type")->SetIntValue(1);
    // The key press below goes to whatever has the focus, so closing the message must have given
    // it back to the name box.
    ASSERT_EQ(GetKeyboardFocus(), name) << "the name box has the keys";
    PressKey(kKeyEnter, kbManager); // Enter saves as Save does
    // The text after the check is built only when the check fails, and then there is a box, so the
    // null case is never dereferenced.
    EXPECT_EQ(Box(), nullptr) << Box()->Text();
    EXPECT_TRUE(OnDiskLevel("m_dm_my-first-level.flevel"));
    EXPECT_EQ(editor.FindChild(kSaveAsDialogName), nullptr);
    EXPECT_FALSE(editor.modified);
    EXPECT_EQ(editor.FindChild("LevelName")->visible, 1) << "the file name shows once it is chosen";

    // The title changes but the file name does not, so the second save writes over the level's own
    // file without the overwrite question.
    editor.SetFieldText("LevelTitle", "Renamed");
    SaveLevelCommand();
    EXPECT_EQ(editor.FindChild(kSaveAsDialogName), nullptr) << "a named level asks no name";
    EXPECT_EQ(Box(), nullptr) << "the level's own file asks nothing: " << Box()->Text();
    EXPECT_FALSE(editor.modified);
    // TearDown does not know this file, so it is removed here.
    fs::remove(Host("m_dm_my-first-level.flevel"));
}

// A sample's name holds a refused "_": F9 offers its legal form, the sample is saved as a
// level of its own, and that level opens again with everything in it.
TEST_F(EditorEntryMenu, ASampleIsSavedUnderANewNameAndReopened)
{
    ASSERT_TRUE(LoadLevelForEditing("s_dm_first_steps.flevel"));
    // Title and object count are kept from the sample and compared with each copy once it is
    // loaded again.
    const std::string title = editor.FieldText("LevelTitle");
    const size_t objects = editor.ObjectCount();
    ASSERT_EQ(editor.FieldText("LevelName"), "first_steps");
    SaveLevelCommand();
    Primitive* name = editor.FindChild("save_name");
    ASSERT_NE(name, nullptr);
    // The prefix, the type and the extension are no part of the name: s_dm_first_steps.flevel
    // gives first_steps, and the box offers that with a hyphen.
    EXPECT_EQ(name->GetText(), "first-steps");
    Press(editor.FindChild("save_as_ok"));
    EXPECT_EQ(Box(), nullptr) << Box()->Text();
    ASSERT_TRUE(OnDiskLevel("s_dm_first-steps.flevel"));

    // The settings' Save As makes a further copy of the open level.
    Press(editor.FindChild("save_as"));
    ASSERT_NE(editor.FindChild("save_name"), nullptr);
    EXPECT_EQ(editor.FindChild("save_name")->GetText(), "first-steps");
    // The last argument is the type; 0 leads to the s_dm_ prefix checked below.
    EXPECT_TRUE(AcceptSaveAs(editor, "first-steps-2", 0));
    EXPECT_TRUE(OnDiskLevel("s_dm_first-steps-2.flevel"));

    for (const char* copy : {"s_dm_first-steps.flevel", "s_dm_first-steps-2.flevel"}) {
        // The editor is emptied before each load, so title and count come from the copy and not
        // from what was open before.
        editor.Reset();
        ASSERT_TRUE(LoadLevelForEditing(copy)) << copy;
        EXPECT_EQ(editor.FieldText("LevelTitle"), title) << copy;
        EXPECT_EQ(editor.ObjectCount(), objects) << copy;
        fs::remove(Host(copy));
    }
}

TEST_F(EditorEntryMenu, ADeviceWithoutDepthStencilGetsNoMenu)
{
    gfx::Device* device = DXManager::GetDevice();
    ASSERT_NE(device, nullptr);
    // This reference keeps the surface alive while it is detached from the device, so the same one
    // can be put back at the end.
    gfx::Ref<gfx::Surface> depthStencil;
    ASSERT_EQ(device->GetDepthStencilSurface(depthStencil.out()), gfx::D3D_OK);
    // Detaching the surface stands in for a device without a stencil buffer.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), gfx::D3D_OK);
    EXPECT_FALSE(EnterLevelEditor());
    EXPECT_EQ(FindOpenWindow("premap_menu"), nullptr);
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(Box()->Text().find("8 bit stencil not supported!"), std::string::npos);
    Box()->Press(0);
    // Later drawing on this device needs its depth and stencil surface again.
    ASSERT_EQ(device->SetDepthStencilSurface(depthStencil.get()), gfx::D3D_OK);
}

} // namespace
