// The primitive viewer: which files each mode lists, the search through sub-folders, the
// user sets (names refused, no second set of a name, adding once, removing the first
// duplicate), the pick handler, the clipboard; and the editor's chooser, which opens the
// file picker for sounds and the viewer for pictures (a sprite sheet reports its frames).
#include "AssetToolsFixture.h"

#include "app/XmlUtil.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/FilePicker.h"
#include "editor/PrimViewer.h"
#include "editor/ThumbnailViewer.h"
#include "world/GameHooks.h"
#include "gui/ComboBox.h"
#include "gui/FlimbsListBox.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "levelmodel/UndoHistory.h"
#include "platform/input/ScanCodes.h"
#include "platform/window/Clipboard.h"
#include "tests/support/LogCapture.h"
#include "traps_flow/BackgroundTrap.h"
#include "traps_flow/ModifyFrameTrap.h"
#include "traps_flow/SkyTrap.h"
#include "traps_flow/SoundTrap.h"

#include <functional>

namespace {

// Lays out a small picture tree for each test and opens the viewer on it. The helpers read back
// what the grid shows and what a set's file holds, so the two can be checked separately.
class PrimViewerTest : public AssetToolsFixture {
protected:
    void SetUp() override
    {
        AssetToolsFixture::SetUp();
        // The folder holds two pictures, one with an upper-case extension, a text file that must
        // not be listed, and a sub-folder whose picture must not appear either.
        WriteGamePng("Graphics\\ViewerPics\\rock.png", 40, 40);
        WriteGamePng("Graphics\\ViewerPics\\SHOUT.PNG", 40, 40);
        WriteGameFile("Graphics\\ViewerPics\\readme.txt", "text");
        WriteGamePng("Graphics\\ViewerPics\\Deeper\\pebble.png", 40, 40);
        // Lies under Graphics\Primitives, away from the folder that the viewer opens on, so a hit
        // proves that the search does not depend on the current folder.
        WriteGamePng("Graphics\\Primitives\\ZzViewerSearch\\Sub\\zzquartz.png", 40, 40);
    }
    // The last part of the start path names no existing file; the viewer opens on the folder
    // before it. The pointer is borrowed: once the viewer is deactivated and a step has run, it
    // must not be used.
    FlimbsPrimViewer* Open(PrimPickHandler pick = nullptr)
    {
        return OpenPrimViewer(nullptr, std::move(pick), "Graphics\\ViewerPics\\x", "Add Terrain", false, true);
    }
    // Keeps the order of the grid, so comparisons check the sorting too, and the index of a path
    // here is the one SelectIndex takes.
    static std::vector<std::string> Paths(const ThumbnailViewer& grid)
    {
        std::vector<std::string> paths;
        for (const ThumbControl* cell : grid.Thumbs())
            paths.push_back(cell->path);
        return paths;
    }
    // Reads the set from disk and not from the viewer, so it shows what was really saved. A
    // document without a root gives an empty list.
    static std::vector<std::string> SetFiles(const std::string& set)
    {
        XmlDocument document = XmlLoadUserFile(SetFilePath(set));
        std::vector<std::string> files;
        for (xmlNode* child = XmlRoot(document.get()) ? XmlChildren(XmlRoot(document.get())) : nullptr; child;
             child = XmlNext(child))
            files.push_back(XmlNodeText(child));
        return files;
    }
};

TEST_F(PrimViewerTest, ModesListTheirFiles)
{
    FlimbsPrimViewer* viewer = Open();
    EXPECT_EQ(OpenPrimViewerInstance(), viewer);
    EXPECT_EQ(viewer->Folders()->CurrentFolder(), "Graphics\\ViewerPics");
    // The capital S (83) comes before the small r (114), so SHOUT.PNG is first although r precedes
    // s in the alphabet. Other tests rely on this: index 0 is SHOUT.PNG and index 1 is rock.png.
    EXPECT_EQ(Paths(*viewer->Grid()),
              (std::vector<std::string>{"Graphics\\ViewerPics\\SHOUT.PNG", "Graphics\\ViewerPics\\rock.png"}))
        << "pictures of the folder only, upper-case extensions too";

    // The term is in capitals and the file name in small letters, so the search must ignore case.
    viewer->SearchPrimitives("ZZQUARTZ");
    EXPECT_EQ(Paths(*viewer->Grid()),
              std::vector<std::string>{"Graphics\\Primitives\\ZzViewerSearch\\Sub\\zzquartz.png"})
        << "the search reaches sub-folders";
    EXPECT_EQ(viewer->CurrentMode(), FlimbsPrimViewer::kImages);

    // The file is written and indexed before the mode changes, so that the assembly is known when
    // the grid fills.
    std::filesystem::create_directories(GetUserPath("User\\Assemblies"));
    std::ofstream(GetUserPath("User\\Assemblies\\hut.flevel")) << "<flimbs-assembly/>";
    Reindex();
    viewer->SetMode(FlimbsPrimViewer::kAssemblies);
    EXPECT_EQ(Paths(*viewer->Grid()), std::vector<std::string>{"User\\Assemblies\\hut.flevel"});
    viewer->Grid()->SelectIndex(0);
    // In this mode activating a thumbnail marks the assembly for deletion, and
    // DeletePendingAssembly carries it out. The null argument stands for the selected thumbnail,
    // which is why index 0 is selected first.
    viewer->SetSelectMode(FlimbsPrimViewer::kDeleteFromSet);
    viewer->ActivateThumbnail(nullptr);
    EXPECT_TRUE(viewer->DeletePendingAssembly());
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\Assemblies\\hut.flevel")));

    // Deactivating does not remove the viewer by itself; the step that follows does, and the
    // pointer held here is not used after it.
    viewer->Deactivate();
    Step(16);
    EXPECT_EQ(OpenPrimViewerInstance(), nullptr) << "the open-viewer pointer goes with the viewer";
}

TEST_F(PrimViewerTest, UserSets)
{
    FlimbsPrimViewer* viewer = Open();
    EXPECT_EQ(viewer->ActiveSetCombo()->GetText(), "None");
    // A picture is selected, so the missing set is what makes the add fail.
    viewer->Grid()->SelectIndex(0);
    EXPECT_FALSE(viewer->AddImageToActiveSet()) << "no set, nothing added";

    // An empty name, both kinds of slash, the parent folder, a colon and a space: none of them may
    // become part of a file name.
    for (const char* bad : {"", "a\\b", "a/b", "..", "x:y", "two words"})
        EXPECT_FALSE(viewer->CreateSet(bad)) << bad;
    // Either the folder was not created or it is empty. The existence test comes first because
    // is_empty throws for a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\Sets")) &&
                 !std::filesystem::is_empty(GetUserPath("User\\Sets")));
    ASSERT_TRUE(viewer->CreateSet("Rocks"));
    // Puts the pictures back into the grid, so that index 0 is SHOUT.PNG for the key presses
    // below.
    viewer->SetMode(FlimbsPrimViewer::kImages);
    viewer->Grid()->SelectIndex(0);
    EXPECT_EQ(viewer->ActiveSet(), "Rocks");
    // Numpad+ adds the selected picture to the active set, and 1 means the key was used. Pressed
    // twice, it stores the same picture twice, since a set may hold duplicates.
    EXPECT_EQ(viewer->OnKey(0x80, 78, false, kbManager), 1);
    EXPECT_EQ(viewer->OnKey(0x80, 78, false, kbManager), 1);
    // The direct call has the same effect as the key.
    viewer->Grid()->SelectIndex(1);
    viewer->AddImageToActiveSet();
    // The folder lists "SHOUT.PNG" before "rock.png".
    EXPECT_EQ(SetFiles("Rocks"), (std::vector<std::string>{"Graphics\\ViewerPics\\SHOUT.PNG",
                                                           "Graphics\\ViewerPics\\SHOUT.PNG",
                                                           "Graphics\\ViewerPics\\rock.png"}));
    // The set holds three entries now, so creating it anew would lose them; the call has to fail
    // and leave the file alone.
    EXPECT_FALSE(viewer->CreateSet("Rocks")) << "an existing set is not emptied";
    EXPECT_EQ(SetFiles("Rocks").size(), 3u);

    // In this mode the grid shows the entries of the selected set, duplicates included, so it has
    // three cells and index 2 is rock.png.
    viewer->SetMode(FlimbsPrimViewer::kSets);
    EXPECT_EQ(viewer->SelectedSet(), "Rocks");
    ASSERT_EQ(viewer->Grid()->Thumbs().size(), 3u);
    viewer->Grid()->SelectIndex(2);
    viewer->OnKey(0x80, 78, false, kbManager);
    EXPECT_EQ(SetFiles("Rocks").size(), 3u) << "Numpad+ on the shown active set adds nothing";

    // SHOUT.PNG stands at 0 and 1. Removing by path alone would take both away and leave one entry
    // where two are expected.
    viewer->Grid()->SelectIndex(0);
    EXPECT_TRUE(viewer->RemoveImageFromSet());
    EXPECT_EQ(SetFiles("Rocks"),
              (std::vector<std::string>{"Graphics\\ViewerPics\\SHOUT.PNG", "Graphics\\ViewerPics\\rock.png"}))
        << "only the first of two entries goes";

    // A hand-edited set: a file outside the game folders is left out with a log line.
    std::ofstream(GetUserPath(SetFilePath("Rocks")))
        << "<files><file>..\\..\\etc\\passwd</file><file>Graphics\\ViewerPics\\rock.png</file></files>";
    // In place before the refresh, so that it catches the line logged while the set is read.
    LogCapture log;
    viewer->RefreshViewer();
    EXPECT_EQ(Paths(*viewer->Grid()), std::vector<std::string>{"Graphics\\ViewerPics\\rock.png"});
    EXPECT_NE(log.Text().find("outside the game folders"), std::string::npos) << log.Text();
    // Replaces the file with bytes that are not XML. The refresh must then empty the grid and not
    // keep the row from the earlier reading.
    std::ofstream(GetUserPath(SetFilePath("Rocks"))) << "\x1f\x8b broken";
    viewer->RefreshViewer();
    EXPECT_TRUE(viewer->Grid()->Thumbs().empty());

    // Deleting works although the file cannot be parsed. The set was also the active one, so the
    // combo returns to "None".
    EXPECT_TRUE(viewer->DeleteSelectedSet());
    EXPECT_EQ(viewer->SetsList()->GetCount(), 0);
    EXPECT_EQ(viewer->ActiveSetCombo()->GetText(), "None");
}

TEST_F(PrimViewerTest, PickHandlerAndClipboard)
{
    // Declared before the viewer opens because the handler holds a reference to it.
    std::vector<std::string> picked;
    FlimbsPrimViewer* viewer = Open([&](FlimbsPrimViewer&, ThumbControl& thumb) { picked.push_back(thumb.path); });
    // A known text, so that an unwanted write to the clipboard would be noticed.
    platform::SetClipboardText("kept");
    viewer->Grid()->ClearSelection();
    EXPECT_FALSE(viewer->CopySelectedName());
    EXPECT_EQ(platform::GetClipboardText(), "kept") << "nothing selected keeps the clipboard";

    viewer->Grid()->SelectIndex(0);
    viewer->Update();
    EXPECT_TRUE(viewer->CopySelectedName());
    EXPECT_EQ(platform::GetClipboardText(), "Graphics\\ViewerPics\\SHOUT.PNG");
    // Enter in the grid reaches the pick handler in the same way as activating a thumbnail.
    viewer->Grid()->OnKey(0x80, kKeyEnter, false, kbManager);
    EXPECT_EQ(picked, std::vector<std::string>{"Graphics\\ViewerPics\\SHOUT.PNG"});
    // This handler just records the path and does not close anything, so the viewer stays open
    // until Escape. The editor's chooser, in the tests further down, closes on a pick.
    EXPECT_EQ(viewer->active, 1) << "the pick handler decides what happens";
    EXPECT_EQ(viewer->OnKey(0x80, kKeyEscape, false, kbManager), 1);
    EXPECT_EQ(viewer->active, 0);
}

// A picture found by the search, double-clicked with the pointer while the search box held
// the keys: the first click takes the keys from the box, the results stay, and the second
// click picks the picture.
TEST_F(PrimViewerTest, APictureFoundBySearchIsPickedByADoubleClick)
{
    std::vector<std::string> picked;
    FlimbsPrimViewer* viewer = Open([&](FlimbsPrimViewer&, ThumbControl& thumb) { picked.push_back(thumb.path); });
    Primitive* search = viewer->FindChild("search_box");
    ASSERT_NE(search, nullptr);
    // The box must have the keys beforehand, or the first click would have nothing to take from
    // it.
    SetKeyboardFocus(search);
    search->SetText("zzquartz");
    viewer->SearchPrimitives("zzquartz"); // as the typing does
    ASSERT_EQ(viewer->Grid()->Thumbs().size(), 1u);
    // One step lets the layout run, so the thumbnail has its rectangle and is visible before the
    // pointer position is worked out from it.
    Step(16);
    const ThumbControl* thumb = viewer->Grid()->Thumbs().front();
    ASSERT_TRUE(thumb->visible);
    // The middle of the thumbnail, worked out once for both clicks. If the first click changed the
    // results, the second would miss the picture.
    const int x = static_cast<int>((thumb->rect.left + thumb->rect.right) / 2);
    const int y = static_cast<int>((thumb->rect.top + thumb->rect.bottom) / 2);
    // The button is held for 40 and released for 80, so the second press comes 120 after the
    // first.
    for (int click = 0; click < 2; ++click) {
        RouteLeftButton(kPhaseDown, now_, x, y);
        Step(40);
        RouteLeftButton(kPhaseUp, now_, x, y);
        Step(80);
    }
    // Exactly one entry: the first click alone must not pick, and the pair must not pick twice.
    EXPECT_EQ(picked, std::vector<std::string>{"Graphics\\Primitives\\ZzViewerSearch\\Sub\\zzquartz.png"});
    ASSERT_EQ(viewer->Grid()->Thumbs().size(), 1u) << "the results stay";
}

// The viewer says what a double-click does; its folder list shows a good many folders and
// the wheel over it scrolls them; the folder browsed to is where the terrain picker opens
// again, after the editor opened once more (as after a test play).
TEST_F(PrimViewerTest, TheHintTheFolderListsWheelAndTheRememberedFolder)
{
    // Creates F10 to F29, twenty folders with names of equal length, more than the list can show
    // at once.
    for (int n = 0; n < 20; ++n)
        WriteGamePng("Graphics\\ViewerPics\\Many\\F" + std::to_string(10 + n) + "\\pic.png", 8, 8);
    Reindex();
    // The remembered folder belongs to the editor screen and not to this test, so it is kept here
    // and put back at the end.
    const std::string keptFolder = TheEditorScreen().lastPrimitive;
    FlimbsPrimViewer* viewer = Open();
    Primitive* hint = viewer->FindChild("double_click_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetText(), "Double-click a picture to add it to the level");
    // The hint follows the select mode at once, without a new viewer; the next call goes back to
    // inserting.
    viewer->SetSelectMode(FlimbsPrimViewer::kAddToSet);
    EXPECT_EQ(hint->GetText(), "Double-click a picture to add it to the set");
    viewer->SetSelectMode(FlimbsPrimViewer::kInsert);

    FolderList* folders = viewer->Folders();
    // Searching from -1 covers the list from its first row. Selecting alone does not change the
    // folder; OpenSelected does.
    folders->SetSelection(folders->FindText(-1, "Many"), false);
    folders->OpenSelected();
    EXPECT_EQ(folders->CurrentFolder(), "Graphics\\ViewerPics\\Many");
    // Ends in a backslash: the viewer takes the part before the last backslash as its folder, so
    // without it the next viewer would open one level higher.
    EXPECT_EQ(TheEditorScreen().lastPrimitive, "Graphics\\ViewerPics\\Many\\");
    Step(16);
    EXPECT_GE(folders->visibleRows, 7) << "a good many folders in view";
    // With every folder in view there would be nothing to scroll, and the wheel checks below would
    // say nothing.
    ASSERT_GT(folders->GetCount(), folders->visibleRows);
    const int x = static_cast<int>((folders->rect.left + folders->rect.right) / 2);
    const int y = static_cast<int>((folders->rect.top + folders->rect.bottom) / 2);
    // The pointer lies over the folder list while the grid has the keys, so the wheel must go by
    // the pointer and not by the focus.
    UpdateGuiInput(x, y);
    SetKeyboardFocus(viewer->Grid()); // the keys elsewhere
    // 0 turns the wheel down and 1 turns it up. One notch moves three rows, so the top row goes
    // from 0 to 3 and back.
    RouteWheel(0);
    EXPECT_EQ(folders->topIndex, 3) << "the wheel down over the list scrolls it";
    RouteWheel(1);
    EXPECT_EQ(folders->topIndex, 0);

    viewer->Deactivate();
    Step(16);
    // Opening the editor must not reset the remembered folder.
    editor.Open(); // as the editor opens again after a test play
    EXPECT_EQ(TheEditorScreen().lastPrimitive, "Graphics\\ViewerPics\\Many\\");
    TheEditorScreen().lastPrimitive = keptFolder;
}

using EditorChoosers = PrimViewerTest;

TEST_F(EditorChoosers, SoundsOpenThePickerPicturesTheViewer)
{
    // Connects the editor's chooser to the game hooks. The tests that install it clear
    // openFileChooser at their end, so it does not stay in place for later tests.
    InstallEditorFileChooser();
    // The sheet is 128 by 32 with frames of 32 by 32, which makes four frames in a row. The XML of
    // the same name beside it supplies the frame size and rate.
    WriteGamePng("Graphics\\ViewerPics\\Sheets\\waves.png", 128, 32);
    WriteGameFile("Graphics\\ViewerPics\\Sheets\\waves.xml",
                  "<sprite-sheet rootPath=\"Graphics\\ViewerPics\\Sheets\" frameWidth=\"32\" frameHeight=\"32\">"
                  "<animation name=\"waves\" file=\"waves.png\" fps=\"12\"/></sprite-sheet>");
    std::vector<ChosenFile> chosen;
    OpenEditorFileChooser(ChooserKind::Image, "Select Image", "Graphics\\ViewerPics\\Sheets\\",
                          [&](const ChosenFile& file) { chosen.push_back(file); });
    FlimbsPrimViewer* viewer = OpenPrimViewerInstance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->name, "Select Image");
    // The folder holds the picture and its XML, and just the picture is listed.
    ASSERT_EQ(viewer->Grid()->Thumbs().size(), 1u);
    viewer->Grid()->SelectIndex(0);
    viewer->ActivateThumbnail(nullptr);
    ASSERT_EQ(chosen.size(), 1u);
    // The frame values come from the XML: a frame of 32 by 32 and a rate of 12. The size of the
    // picture itself would give a width of 128.
    EXPECT_EQ(chosen[0].filename, "Graphics\\ViewerPics\\Sheets\\waves.png");
    EXPECT_TRUE(chosen[0].animation);
    EXPECT_EQ(chosen[0].frameWidth, 32);
    EXPECT_EQ(chosen[0].frameHeight, 32);
    EXPECT_EQ(chosen[0].frameRate, 12);
    EXPECT_EQ(viewer->active, 0) << "a pick closes the chooser";

    MakeFolder("Sounds\\ChooserSounds");
    WriteGameFile("Sounds\\ChooserSounds\\ping.wav", "RIFF");
    // The start path names a file, and the picker begins with it, so Accept returns it without any
    // selection.
    OpenEditorFileChooser(ChooserKind::Sound, "Set Sound", "Sounds\\ChooserSounds\\ping.wav",
                          [&](const ChosenFile& file) { chosen.push_back(file); });
    auto* picker = dynamic_cast<FilePicker*>(FindOpenWindow(FilePicker::kWindowName));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->FileName(), "Sounds\\ChooserSounds\\ping.wav");
    picker->Accept();
    // Both choosers append to the same vector, so the sound is the second entry.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].filename, "Sounds\\ChooserSounds\\ping.wav");
    EXPECT_FALSE(chosen[1].animation);
    CurrentGameHooks().openFileChooser = nullptr;
}

// Each trap panel's own button, clicked in the editor: the chooser opens at the panel's start
// folder and the pick lands on the trap (a sprite sheet gives the background its frames).
TEST_F(EditorChoosers, ThePanelsButtonsReachTheirTraps)
{
    InstallEditorFileChooser();
    editor.Open();
    // Frames are 32 wide but 16 high, so mixing up width and height would show in the background's
    // frame_x and frame_y.
    WriteGamePng("Graphics\\zzwaves.png", 128, 32);
    WriteGameFile("Graphics\\zzwaves.xml", "<sprite-sheet rootPath=\"Graphics\" frameWidth=\"32\" frameHeight=\"16\">"
                                           "<animation name=\"zzwaves\" file=\"zzwaves.png\" fps=\"12\"/></sprite-sheet>");
    WriteGamePng("Graphics\\zzstill.png", 40, 40);
    // Each picture lies in the folder where its panel's chooser opens, because SelectByName can
    // pick only from what the grid shows.
    WriteGamePng("Graphics\\Primitives\\Beach\\BackTiles\\zzclouds.png", 64, 64);
    WriteGameFile("Sounds\\zzping.wav", "RIFF");
    constexpr int32_t kModifyFrameKind = 41, kSoundKind = 42;

    struct PanelCase {
        int32_t kind;
        const char* buttonKey; // the button's key in its panel
        const char* pick;      // the name picked in the chooser; empty: the sound picker's own row
        // Reads the field that the pick has to reach. The cast to a reference throws when the kind
        // number creates another type of trap, so a wrong number does not pass unnoticed.
        std::function<std::string(Trap&)> chosen;
    };
    const PanelCase cases[] = {
        {kSoundKind, "Set Sound", "", [](Trap& trap) { return dynamic_cast<SoundTrap&>(trap).sound_file; }},
        {BackgroundTrap::kKind, "Set Image", "zzwaves.png",
         [](Trap& trap) { return dynamic_cast<BackgroundTrap&>(trap).back_image; }},
        {SkyTrap::kKind, "setskyimage", "zzclouds.png", [](Trap& trap) { return dynamic_cast<SkyTrap&>(trap).sky_image; }},
        {kModifyFrameKind, "sim991", "zzstill.png", [](Trap& trap) { return dynamic_cast<ModifyFrameTrap&>(trap).image; }},
    };
    // Matched to the cases by index, so both lists must keep the same order.
    const std::string expected[] = {"Sounds\\zzping.wav", "Graphics\\zzwaves.png",
                                    "Graphics\\Primitives\\Beach\\BackTiles\\zzclouds.png", "Graphics\\zzstill.png"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const PanelCase& test = cases[i];
        SCOPED_TRACE(test.buttonKey);
        // Each pass takes the first object out of the selection until none is left, so the new
        // trap is the only one that the panel can change.
        while (!editor.selection.empty())
            editor.ToggleSelection(editor.selection.front(), false);
        // The editor takes ownership of the object and hands back a plain pointer, which is used
        // for the panel and for the final check.
        auto* placed = static_cast<MapTrap*>(editor.AddObject(std::make_unique<MapTrap>(Trap::Create(test.kind)), true, true));
        ASSERT_NE(placed, nullptr);
        ASSERT_NE(placed->GetTrap(), nullptr);
        // The panel belongs to the test and lives to the end of the pass, so it is still there
        // when the chooser hands back the pick.
        std::unique_ptr<Primitive> panel(placed->BuildPropertiesPanel());
        ASSERT_NE(panel, nullptr);
        Press(dynamic_cast<PrimContainer*>(panel.get())->FindChild(test.buttonKey));
        if (test.kind == kSoundKind) {
            auto* picker = dynamic_cast<FilePicker*>(FindOpenWindow(FilePicker::kWindowName));
            ASSERT_NE(picker, nullptr) << "sounds open the file picker";
            // The sound case selects nothing: the picker opens on Sounds, and pressing its button
            // takes the row it starts with.
            EXPECT_EQ(picker->Folders()->CurrentFolder(), "Sounds");
            Press(picker->FindChild("open"));
        } else {
            FlimbsPrimViewer* viewer = OpenPrimViewerInstance();
            ASSERT_NE(viewer, nullptr) << "pictures open the primitive viewer";
            viewer->Grid()->SelectByName(test.pick);
            viewer->Grid()->OnKey(0x80, kKeyEnter, false, kbManager);
            EXPECT_EQ(viewer->active, 0) << "a pick closes the chooser";
            // Lets the closed viewer go before the next case asks for the open one.
            Step(16);
        }
        EXPECT_EQ(test.chosen(*placed->GetTrap()), expected[i]);
        // A check for the background case, whose sheet brings frames with it: 32 wide, 16 high, at
        // rate 12, and switched to animate.
        if (auto* layer = dynamic_cast<BackgroundTrap*>(placed->GetTrap())) {
            EXPECT_EQ(layer->animating, 1);
            EXPECT_EQ(layer->frame_x, 32);
            EXPECT_EQ(layer->frame_y, 16);
            EXPECT_EQ(layer->fps, 12);
        }
    }
    CurrentGameHooks().openFileChooser = nullptr;
}

TEST_F(EditorChoosers, SelectTerrainChangesEverySelectedPrimitiveInOneStep)
{
    InstallEditorFileChooser();
    editor.Open();
    std::vector<MapPrimitive*> placed;
    // Unlike the panel test above, the selection is not cleared between the two, so both
    // primitives stay selected, as the check after the loop confirms.
    for (int i = 0; i < 2; ++i) {
        auto primitive = std::make_unique<MapPrimitive>();
        primitive->SetImage("Graphics\\ViewerPics\\rock.png");
        primitive->SetPosition(100 * i, 50);
        placed.push_back(static_cast<MapPrimitive*>(editor.AddObject(std::move(primitive), true, true)));
    }
    ASSERT_EQ(editor.selection.size(), 2u);
    // The panel is built from the first primitive alone, yet its button must change the second one
    // as well.
    std::unique_ptr<Primitive> panel(placed[0]->BuildPropertiesPanel());
    ASSERT_NE(panel, nullptr);
    Press(dynamic_cast<PrimContainer*>(panel.get())->FindChild("b42"));
    FlimbsPrimViewer* viewer = OpenPrimViewerInstance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Folders()->CurrentFolder(), "Graphics\\ViewerPics") << "the chooser starts at the image";
    viewer->Grid()->SelectByName("SHOUT.PNG");
    viewer->ActivateThumbnail(nullptr);
    for (MapPrimitive* primitive : placed)
        EXPECT_EQ(primitive->fileName, "Graphics\\ViewerPics\\SHOUT.PNG");
    // A single Undo. If each primitive had recorded its own step, one of them would still show
    // SHOUT.PNG.
    editor.undo->Undo();
    for (MapPrimitive* primitive : placed)
        EXPECT_EQ(primitive->fileName, "Graphics\\ViewerPics\\rock.png") << "one undo step";
    CurrentGameHooks().openFileChooser = nullptr;
}

} // namespace
