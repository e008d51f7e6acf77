/*
 * Builds the editor's tool bar and carries out its commands. One table of rows supplies each
 * button's image, tip, key and command, and also the name under which the row's window is found
 * among the editor's children. The window commands first call CloseEditorWindows with their own
 * row number; it clears away the other rows' windows and tells whether this one was open, so a
 * second press only closes it. Saving and leaving share the editor's modified flag, which that
 * sweep can also set.
 */
#include "editor/EditorToolBar.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorSave.h"
#include "editor/EditorSaveAs.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/EditorHelpWindow.h"
#include "editor/EditorTestPlay.h"
#include "editor/EditorToolWindows.h"
#include "editor/EditorWindows.h"
#include "editor/PrimViewer.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiDevice.h"
#include "gui/MessageBox.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/MapEditor.h"
#include "media/KBManager.h"
#include "media/KeyTables.h"
#include "media/SoundManager.h"
#include "platform/window/MainWindow.h"

#include <cmath>

namespace {

constexpr int kSavedSound = 1;

void ShowTerrainPickerCommand()
{
    ShowTerrainPicker();
}

// Places a new tool bar window with its centre on the centre of the editor's view area.
void CentreOnViewArea(Primitive* window)
{
    const gfx::RECT& area = TheEditorScreen().viewArea;
    const float width = static_cast<float>(std::max(GetScreenWidth(), 1));
    const float height = static_cast<float>(std::max(GetScreenHeight(), 1));
    // Pixels become thousandths of the screen. With an area from 0 to 1600 on a screen 1920 wide,
    // the centre is 800 / 1920 * 1000, rounded to 417, and a window 200 wide is placed at 317. The
    // lower bound of 1 on the screen size keeps the division valid.
    const float centreX = std::round(static_cast<float>(area.left + area.right) / 2.0f / width * 1000.0f);
    const float centreY = std::round(static_cast<float>(area.top + area.bottom) / 2.0f / height * 1000.0f);
    float w = 0.0f, h = 0.0f;
    window->GetSize(&w, &h);
    window->SetPosition(centreX - w / 2.0f, centreY - h / 2.0f);
}

// A new window of a row: named as the row (the tool bar finds it by that name) and added to
// the editor.
void AddRowWindow(int row, PrimContainer* window)
{
    if (!window)
        return;
    // Without this name CloseEditorWindows would not find the window, and pressing the button
    // again would open a second one.
    window->SetName(EditorToolBar()[static_cast<size_t>(row)].name);
    Editor().AddChild(window);
}

// A level without a legal file name is named first: the dialog's save keeps the editor open.
bool NamedForSave()
{
    // False means that the dialog has been opened instead, so callers test this first and let &&
    // skip their own save.
    if (!LevelNeedsFileName(Editor()))
        return true;
    OpenSaveAsDialog(Editor());
    return false;
}

void SaveAndLeave()
{
    if (NamedForSave() && SaveLevel(Editor(), true))
        LeaveEditor();
}

} // namespace

const std::array<EditorToolBarRow, kToolBarRows>& EditorToolBar()
{
    // The order matters: the commands below pass their row as a literal number, and the names and
    // `keep` are looked up by the same index. Moving a row means changing those numbers too. The
    // `true` entries are `keep`, which marks windows that are hidden rather than closed.
    static const std::array<EditorToolBarRow, kToolBarRows> rows = {{
        {"help.png", "Help", 0x3B, false, ShowHelpWindow},
        {"level-settings.png", "Level-Settings", 0x3C, true, ShowLevelSettings},
        {"add-primitive.png", "Add Terrain - Hold CTRL To Add Multiple", 0x3D, false, ShowTerrainPickerCommand},
        {"add-trap.png", "Add Contraption", 0x3E, false, ShowAddTrapWindow},
        {"group-settings.png", "Group Settings", 0x3F, true, ShowGroupSettings},
        {"editor-options.png", "Editor Options", 0x40, false, ShowEditorOptions},
        {"new.png", "Editor Tools", 0x41, false, ShowEditorTools},
        {"test.png", "Test Level", 0x42, false, StartTestPlay},
        {"save.png", "Save", 0x43, false, SaveLevelCommand},
        {"open.png", "Open Backup", 0x44, false, ShowBackupList},
        {"exit.png", "Exit", 0x58, false, ExitEditor},
    }};
    return rows;
}

int ToolBarRowOfKey(int code)
{
    const auto& rows = EditorToolBar();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == code)
            return static_cast<int>(i);
    return -1;
}

std::string ToolBarTooltip(const EditorToolBarRow& row)
{
    if (!row.key)
        return row.name;
    return std::string(row.name) + " (" + KeyName(row.key, &kbManager) + ")";
}

PrimContainer* BuildToolBar()
{
    auto* bar = new PrimContainer;
    bar->SetName("LEVEL_EDITOR_TOOLBAR");
    bar->containerFlags |= kContainerTransparent;
    FlimbsLayoutEngine layout(bar);
    layout.SetMargins(5.0f, 0.0f, 5.0f, 0.0f);
    for (const EditorToolBarRow& row : EditorToolBar()) {
        // Not the row's name: that is its window's, and names are looked up across the editor.
        const std::string image = row.image;
        // The key is the image name up to its first dot, so "help.png" gives "tool_help".
        const std::string key = "tool_" + image.substr(0, image.find('.'));
        GraphicButton* button = layout.AddImageButton(key, kToolBarFolder, row.image, 1);
        if (!button)
            continue;
        // The handler captures a copy of the command, so it does not refer to the loop's row.
        auto command = row.command;
        button->onClick = [command](Primitive*, Button*) { command(); };
        layout.SetTip(button, ToolBarTooltip(row));
    }
    // The bar stands at the screen's bottom, under the window frame: its tips go above it.
    if (ToolTip* tip = layout.SharedToolTip())
        tip->aboveThePointer = true;
    layout.FitContainer();
    return bar;
}

bool CloseEditorWindows(int row)
{
    MapEditor& editor = Editor();
    // The object panel is closed on every call, even when no row's window exists.
    editor.CloseObjectPanel(true);
    bool wasOpen = false;
    const auto& rows = EditorToolBar();
    for (size_t i = 0; i < rows.size(); ++i) {
        Primitive* window = editor.FindChild(rows[i].name);
        if (!window)
            continue;
        // A pressed state left on a row's window counts as a change to the level. It is recorded
        // before being cleared, because ExitEditor and EditorAllowsClose decide by `modified`
        // whether to ask about saving.
        if (window->GetPressed())
            editor.modified = true;
        window->ClearPressed();
        // A kept window stays a child of the editor while hidden, so finding it proves nothing and
        // its visibility decides. For the other rows, being found means being open.
        const bool open = rows[i].keep ? window->visible != 0 : true;
        if (static_cast<int>(i) == row)
            wasOpen = open;
        if (!rows[i].keep) {
            if (auto* container = dynamic_cast<PrimContainer*>(window))
                container->Close();
            else
                window->Deactivate();
        } else if (window->visible) {
            window->SetVisible(0);
        }
    }
    return wasOpen;
}

void ShowKeptEditorWindow(const char* name)
{
    if (Primitive* window = Editor().FindChild(name)) {
        window->SetVisible(1);
        window->highlight = 1;
    }
}

void ShowTerrainPicker()
{
    if (CloseEditorWindows(2))
        return;
    MapEditor& editor = Editor();
    EditorScreen& screen = TheEditorScreen();
    // Placement is reset before the viewer opens.
    screen.ResetPlacement(editor);
    const char* title = EditorToolBar()[2].name;
    OpenPrimViewer(&editor, nullptr, screen.lastPrimitive, title, false, true);
}

void ShowHelpWindow()
{
    if (CloseEditorWindows(0))
        return;
    // The help window adds itself to the editor under the row's name.
    OpenEditorHelp();
}

void ShowLevelSettings()
{
    if (CloseEditorWindows(1))
        return;
    ShowKeptEditorWindow(EditorToolBar()[1].name);
}

void ShowAddTrapWindow()
{
    if (CloseEditorWindows(3))
        return;
    auto* window = new AddTrapWindow;
    // The window is positioned before it is added to the editor.
    CentreOnViewArea(window);
    AddRowWindow(3, window);
}

void ShowGroupSettings()
{
    if (CloseEditorWindows(4))
        return;
    OpenGroupSettingsWindow();
}

void ShowEditorOptions()
{
    if (CloseEditorWindows(5))
        return;
    if (PrimContainer* window = OpenEditorOptions()) {
        window->SetPosition(DesignUnitsX(75.0f), 75.0f);
        AddRowWindow(5, window);
    }
}

void ShowEditorTools()
{
    if (CloseEditorWindows(6))
        return;
    if (PrimContainer* window = OpenEditorTools()) {
        window->SetPosition(DesignUnitsX(75.0f), 75.0f);
        AddRowWindow(6, window);
    }
}

void SaveLevelCommand()
{
    if (CloseEditorWindows(8))
        return;
    MapEditor& editor = Editor();
    // Naming comes first, and Save runs only for a level that has a legal file name. The message
    // and the sound follow only when both succeed.
    if (!NamedForSave() || !Save(editor))
        return;
    editor.messages.Add(TranslateText("Your level has been saved."), -1);
    soundManager.PlayEffect(kSavedSound, 1.0f);
}

void ShowBackupList()
{
    if (CloseEditorWindows(9))
        return;
    // Without backups this is a notice in the messages.
    RestoreBackup();
    // The list arrives under its own name. Renaming it to the row's name lets the next
    // CloseEditorWindows find it, so a second press closes it.
    if (Primitive* window = Editor().FindChild("Load Backup")) {
        window->SetName(EditorToolBar()[9].name);
        window->SetPosition(DesignUnitsX(75.0f), 75.0f);
    }
}

void OnOverwriteConfirmed(Button*)
{
    // The question box closes itself once this has run. A refused save has told why.
    if (SaveLevel(Editor(), true)) {
        Editor().messages.Add(TranslateText("Your level has been saved."), -1);
        soundManager.PlayEffect(kSavedSound, 1.0f);
    }
}

void ExitEditor()
{
    if (CloseEditorWindows(10))
        return;
    // Read after CloseEditorWindows, which may just have set the flag from a pressed window.
    if (!Editor().modified) {
        LeaveEditor();
        return;
    }
    ShowClosableMessageBox("Exit", "Would you like to save your changes first?",
                           {{TranslateText("Yes"), [](Primitive*, Button*) { SaveAndLeave(); }},
                            {TranslateText("No"), [](Primitive*, Button*) { LeaveEditor(); }}});
}

bool EditorAllowsClose()
{
    MapEditor& editor = Editor();
    // False holds the closing back while the question is open. "No" then requests the quit itself,
    // and "Yes" does so only after a successful save; a level that still needs a name gets the
    // dialog instead, and the program stays open.
    if (!editor.IsOpen() || !editor.modified)
        return true;
    WriteLog("Level editor: closing the window with unsaved changes asks first\n");
    ShowClosableMessageBox("Exit", "Would you like to save your changes first?",
                           {{TranslateText("Yes"),
                             [](Primitive*, Button*) {
                                 if (NamedForSave() && SaveLevel(Editor(), true))
                                     platform::RequestQuit();
                             }},
                            {TranslateText("No"), [](Primitive*, Button*) { platform::RequestQuit(); }}});
    return false;
}

void LeaveEditor()
{
    MapEditor& editor = Editor();
    // The remembered touchscreen setting is read from the editor before Reset, as RunTestPlay also
    // does when it leaves the editor for a test.
    if (ConsoleParam* touchscreen = ConsoleParam::Find("touchscreen"))
        touchscreen->SetInt(editor.rememberedTouchscreen);
    editor.Reset();
    EnterLevelEditor();
}
