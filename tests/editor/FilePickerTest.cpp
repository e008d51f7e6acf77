// The file picker: the folder list kept inside its root, the file list by patterns, the
// preview (an Ogg plays, other sounds only fill the name), "OK" handing the name over.
#include "AssetToolsFixture.h"

#include "editor/FilePicker.h"
#include "gui/MessageBox.h"
#include "media/SoundManager.h"
#include "tests/support/LogCapture.h"

namespace {

// Checks the picker from its parts up: the path helpers alone, then the start folder and the
// folder list with its sibling file list, and last the whole picker with the sound services
// running. The fixture's tests work on real folders in a game folder of the test's own, and SetUp
// adds the few that the start paths below need.
class FilePickerTest : public AssetToolsFixture {
protected:
    void SetUp() override
    {
        AssetToolsFixture::SetUp();
        MakeFolder("Sounds\\Effects2");
        MakeFolder("Sounds2");
        MakeFolder("Sounds\\Empty");
    }
    // Copies the texts in row order, so one comparison checks the count, the order and the wording
    // together.
    static std::vector<std::string> Rows(const ListBox& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back(list.GetItemText(i));
        return rows;
    }
};

TEST(FolderPaths, InsideComparesWholeComponents)
{
    // "Sounds2" begins with the root's text yet lies outside it, so a plain prefix test would fail
    // here. Letter case and a trailing backslash make no difference, and the root counts as inside
    // itself.
    const struct {
        const char* folder;
        const char* root;
        bool inside;
    } cases[] = {
        {"Sounds", "Sounds", true},          {"sounds\\Effects", "Sounds", true}, {"Sounds2", "Sounds", false},
        {"Sound", "Sounds", false},          {"Sounds\\", "Sounds", true},        {"Graphics\\Sounds", "Sounds", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFolderInside(c.folder, c.root), c.inside) << c.folder << " in " << c.root;
    // The parent steps are dropped, not resolved: resolving "Sounds\..\x.ogg" would lose Sounds,
    // while here it stays.
    EXPECT_EQ(StripParentSteps("..\\..\\Sounds\\..\\x.ogg"), "Sounds\\x.ogg");
}

TEST_F(FilePickerTest, TheFolderListStaysInsideItsRoot)
{
    // An empty start, another folder and the lookalike Sounds2 all fall back to the root. The
    // fourth path is inside once its leading parent step is gone, and the last names a folder with
    // no file.
    const struct {
        const char* startFile;
        const char* folder;
    } starts[] = {
        {"", "Sounds"},
        {"Graphics\\x.png", "Sounds"},
        {"Sounds2\\x.ogg", "Sounds"},
        {"..\\Sounds\\Effects2\\beep.wav", "Sounds\\Effects2"},
        {"Sounds\\Effects2\\", "Sounds\\Effects2"},
    };
    for (const auto& s : starts) {
        FilePicker picker(s.startFile, nullptr);
        EXPECT_EQ(picker.Folders()->CurrentFolder(), s.folder) << s.startFile;
    }

    // The game folder's own Sounds has folders of its own: the rows are looked at under a
    // root of the test's.
    MakeFolder("PickerRoot\\Effects\\Deep");
    MakeFolder("PickerRoot\\Empty");
    WriteGameFile("PickerRoot\\Effects\\beep.wav", "RIFF");
    // Matches no sound pattern, so the file list below must show beep.wav alone.
    WriteGameFile("PickerRoot\\Effects\\notes.txt", "text");
    PrimContainer owner;
    auto* folders = new FolderList;
    auto* files = new FilesList;
    files->SetName("PrimList");
    files->patterns = FilePicker::kSoundPatterns;
    owner.AddChild(folders);
    owner.AddChild(files);
    folders->SetRoot("PickerRoot", "");
    EXPECT_EQ(Rows(*folders), (std::vector<std::string>{"Effects", "Empty"})) << "no <UP> at the root";
    LogCapture log;
    EXPECT_FALSE(folders->GoUp());
    EXPECT_EQ(folders->CurrentFolder(), "PickerRoot");

    folders->SetSelection(0, false);
    folders->OpenSelected();
    EXPECT_EQ(folders->CurrentFolder(), "PickerRoot\\Effects");
    EXPECT_EQ(Rows(*folders), (std::vector<std::string>{"<UP>", "Deep"}));
    EXPECT_EQ(Rows(*files), std::vector<std::string>{"beep.wav"}) << "the sibling file list follows";
    // Row 0 is now <UP>, where at the root it was Effects, so opening the same row leads back.
    folders->SetSelection(0, false);
    folders->OpenSelected();
    EXPECT_EQ(folders->CurrentFolder(), "PickerRoot");
}

TEST_F(FilePickerTest, PickingAndOpening)
{
    // The sound services read sound files from the program folder: the test's game folder.
    const std::string programFolder = GetProgramFolder();
    SetProgramFolder(gameRoot_);
    ConsoleParam::Find("musicenable")->SetInt(1);
    ASSERT_TRUE(soundManager.Start());
    {
        MakeFolder("Sounds\\Music2");
        // A real Ogg, since this one has to play; the WAV below is four bytes of text, enough for
        // a file that only fills the name.
        std::filesystem::copy_file(std::string(FLIMBS_GAME_DIR) + "/Sounds/Music/multi_tie01.ogg",
                                   GamePath("Sounds\\Music2\\tune.ogg"));
        Reindex();
        WriteGameFile("Sounds\\Music2\\tone.wav", "RIFF");
        // The handler holds this by reference, so it is declared ahead of the picker and outlives
        // the step that removes it.
        std::vector<std::string> opened;
        FilePicker* picker = OpenFilePicker("Sounds\\Music2\\x", [&](const std::string& name) { opened.push_back(name); });
        FilesList& files = *picker->Files();
        ASSERT_EQ(files.GetCount(), 2);
        // Music starts are counted from here, so the checks compare with this number and not with
        // zero.
        const uint32_t starts = soundManager.GetMusicStatus().starts;
        // Rows are found by their text, so the test doesn't depend on how the list sorts.
        files.SetSelection(files.FindText(-1, "tone.wav"), true);
        EXPECT_EQ(picker->FileName(), "Sounds\\Music2\\tone.wav");
        EXPECT_EQ(soundManager.GetMusicStatus().starts, starts) << "a WAV only fills the name";
        EXPECT_EQ(picker->FindChild("PREVIEW_IMG"), nullptr);
        files.SetSelection(files.FindText(-1, "tune.ogg"), true);
        EXPECT_EQ(picker->FileName(), "Sounds\\Music2\\tune.ogg");
        EXPECT_EQ(soundManager.GetMusicStatus().starts, starts + 1) << "an Ogg plays at once";
        EXPECT_NE(picker->FindChild("PREVIEW_IMG"), nullptr);
        Press(picker->FindChild("open"));
        EXPECT_EQ(opened, std::vector<std::string>{"Sounds\\Music2\\tune.ogg"});
        // Closing only clears the flag at first; the picker can still be read here, until the next
        // step.
        EXPECT_EQ(picker->active, 0);
        Step(16); // the closed picker goes, and its music with it
        EXPECT_FALSE(soundManager.GetMusicStatus().playing);
    }
    {
        // The "x.wav" of the start path doesn't exist: only its folder is used, and with no row to
        // select the name stays empty.
        FilePicker picker("Sounds\\Empty\\x.wav", nullptr);
        EXPECT_EQ(picker.Files()->GetCount(), 0);
        EXPECT_EQ(picker.Files()->selected, -1);
        EXPECT_EQ(picker.FileName(), "");
    }
    // Both pickers are gone by now, as the blocks above end their scopes before the sound services
    // stop.
    soundManager.Shutdown();
    ConsoleParam::Find("musicenable")->ResetToDefault();
    SetProgramFolder(programFolder);
}

} // namespace
