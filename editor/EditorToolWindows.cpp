/*
 * Builds the options, tools and backup windows and carries out what their controls ask for. A
 * handler gets just the control that fired, so it climbs the parents to the enclosing window and
 * finds sibling controls there by name. Option changes go to the editor screen, which is handed
 * the whole window, while the two saving switches are written as text fields of the editor. A
 * backup is passed along as its number: the list keeps it as row data, and the load handler
 * rebuilds the path from it and the level's current file name.
 */
#include "editor/EditorToolWindows.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSelection.h"
#include "editor/EditorServices.h"
#include "editor/FlimbsInputDialog.h"
#include "frontend/playback/PlaybackMenu.h"
#include "game/LevelLoader.h"
#include "gui/CheckBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsWindow3.h"
#include "gui/ListBox.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapPrimitive.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kBackupFolder = "Cache\\LevelBackups";
// An exclusive upper bound: a file numbered 9999 is left out of the list, 9998 is kept.
constexpr int kBackupNumbers = 9999;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600LL;

// One row of the options window. The flag is a pointer to member, so a single loop can read the
// switches out of the options object; a null flag marks the grid size row, which gets an edit box
// instead of a check box.
struct OptionRow {
    const char* key;
    const char* caption;
    const char* tip;
    bool EditorOptions::*flag;
};

// The order here is the order on screen, and the key becomes the control's name. A second row with
// a null flag would also be filled with the grid resolution, because OpenEditorOptions handles
// such rows as the grid size.
const OptionRow kOptionRows[] = {
    {"showz", "Show Z Order", "Show terrain Z order - SHIFT-Z", &EditorOptions::showZOrder},
    {"highlight_metal", "Highlight flimbium", "Hightlight flimbium objects to make them more visible - SHIFT-C",
     &EditorOptions::showMetalPrims},
    {"show_background", "Show the background", "Show or hide the skytrap.", &EditorOptions::showSky},
    {"showPrims", "Show Terrain", "Show or hide terrain - P", &EditorOptions::showPrims},
    {"showTraps", "Show Traps", "Show or hide traps - T", &EditorOptions::showTraps},
    {"grid_size", "Grid Size", "The grid spacing (x & y)", nullptr},
    {"enable_grid", "Enable grid", "Enable the grid rendering - G", &EditorOptions::enableGrid},
    {"snap_grid", "Snap to grid", "Snap objects to grid - S", &EditorOptions::snapGrid},
    {"show_hotspots", "Show hotspots", "Show the hotspots on selected objects.", &EditorOptions::showHotspots},
    {"show_axis", "Show Axis", "Show Y and X and YX axis - SHIFT-X", &EditorOptions::showAxis},
    {"multiselect_traps", "Multiselect traps", "Allow traps to be multiselected on rightclick drag.",
     &EditorOptions::multiselectTraps},
    {"multiselect_prims", "Multiselect terrain", "Allow terrain to be multiselected on rightclick drag.",
     &EditorOptions::multiselectPrims},
    {"stack_pixel", "Smart Stack", "Use pixel data info when stacking objects instead of image bounds.",
     &EditorOptions::stackPixel},
    {"trap_guides", "Show Trap Guides", "Show editing helpers for traps.", &EditorOptions::trapGuides},
};

FlimbsLayoutEngine& Margins(FlimbsLayoutEngine& layout)
{
    layout.SetMargins(DesignUnitsX(10.0f), DesignUnitsY(10.0f), DesignUnitsX(10.0f), DesignUnitsY(10.0f));
    return layout;
}

// Starts at the control itself and stops at the first FlimbsWindow3 on the way up. The result is
// null for a null control or one outside such a window, so callers have to test it.
Primitive* ToolWindowOf(Primitive* control)
{
    Primitive* window = control;
    while (window && !dynamic_cast<FlimbsWindow3*>(window))
        window = window->parent;
    return window;
}

// Adds the box, then a label named after the key ("showz" gives "showz_label"), and ends the row.
// The callback is attached after the box has its starting state, so building the window does not
// run it.
void CheckRow(FlimbsLayoutEngine& layout, const char* key, const char* caption, const char* tip, bool checked,
              ControlCallback onChange)
{
    CheckBox* box = layout.AddCheckBox(key, checked);
    layout.AddLabel(TranslateText(caption), (std::string(key) + "_label").c_str(), false);
    if (box) {
        layout.SetTip(box, TranslateText(tip));
        box->onChange = std::move(onChange);
    }
    layout.NewRow();
}

// The editor reads the two saving switches by name when it saves.
void KeepSavingSwitch(const char* key, bool on) { Editor().SetFieldText(key, on ? "1" : "0"); }

// A test made before the current level is touched: the file must parse and have a root element of
// the right name, in upper or lower case. It does not look further, so the load itself can still
// fail.
bool ReadsAsLevel(const std::string& path)
{
    XmlDocument document = XmlLoadFile(path);
    xmlNode* root = XmlRoot(document.get());
    return root && EqualsNoCase(XmlName(root), "flimbs-level");
}

// The file is checked first, so an unreadable backup leaves both the level and the window as they
// were. After that the window is closed and the load begins; the second message is for a file with
// the right root that still fails to load. The window may be null.
void LoadBackupNow(const std::string& path, Primitive* window)
{
    MapEditor& editor = Editor();
    if (!ReadsAsLevel(path)) {
        WriteLog("WARNING: The backup [%s] does not read as a level; the level is kept\n", path.c_str());
        ShowMessageBox(TranslateText("Error"), TranslateText("The backup could not be read."));
        return;
    }
    if (window)
        window->Deactivate();
    if (!LoadLevelIntoMap(editor, path))
        ShowMessageBox(TranslateText("Error"), TranslateText("Error loading level"));
}

} // namespace

// strtol stops at the first character that does not fit: "12abc" gives 12, "-5" gives 0, "300"
// gives 255 and text without a number gives 0. The clamp works on the long, before the narrowing
// to int, so huge numbers also end at 255.
int ParseShadowValue(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, 0, 255));
}

// Looks for four digits, an underscore and the level's file name. The wildcard lets more through,
// so the names are checked again: for "cave.flevel" (11 characters) "0012_cave.flevel" has the
// required 16 and gives number 12, while "0012_big_cave.flevel" matches the pattern but is 20 long
// and is dropped. Without a file manager or a level name the list is empty.
std::vector<LevelBackupFile> ListLevelBackups(const std::string& levelFileName)
{
    std::vector<LevelBackupFile> backups;
    if (!fileManager || levelFileName.empty())
        return backups;
    std::vector<std::string> names;
    fileManager->ListFiles(StringPrintf("%s\\*_%s", kBackupFolder, levelFileName.c_str()), names, -1);
    for (const std::string& name : names) {
        // The length test has to come first, as it guarantees that the first five characters exist
        // before they are read. The cast is needed because isdigit is undefined for negative char
        // values.
        if (name.size() != levelFileName.size() + 5 || name[4] != '_' ||
            !EqualsNoCase(name.substr(5), levelFileName) ||
            !std::all_of(name.begin(), name.begin() + 4, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        const int number = std::atoi(name.substr(0, 4).c_str());
        if (number < kBackupNumbers)
            backups.push_back({number, StringPrintf("%s\\%s", kBackupFolder, name.c_str())});
    }
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return backups;
}

// Returns the window without adding it to the editor; that is left to the caller. The boxes start
// from the current options and share one handler, so a new switch needs a table row here and no
// handler of its own.
FlimbsWindow3b* OpenEditorOptions()
{
    EditorOptions& options = TheEditorScreen().options;
    auto* window = new FlimbsWindow3b;
    window->SetName("Editor Options");
    window->SetTitle(TranslateText("Editor Options").c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    Margins(layout);
    const ControlCallback apply = [](Primitive*, Primitive* control) { ApplyEditorOptionsHandler(control); };
    for (const OptionRow& row : kOptionRows) {
        if (!row.flag) {
            layout.AddLabel(TranslateText(row.caption), "grid_size_label", false);
            if (EditBox* box = layout.AddEditBox(row.key, StringPrintf("%d", options.gridResolution), false)) {
                box->SetSize(DesignUnitsX(50.0f), -999.0f);
                layout.SetTip(box, TranslateText(row.tip));
                box->onChange = apply;
            }
            layout.NewRow();
            continue;
        }
        CheckRow(layout, row.key, row.caption, row.tip, options.*row.flag, apply);
        // Compared as a string, since == on two char pointers would compare addresses.
        if (std::string(row.key) == "snap_grid")
            layout.AddGap(DesignUnitsY(10.0f));
    }
    CheckRow(layout, "do_overwrite", "Overwrite", "Always overwrite existing when saving.", true,
             [](Primitive*, Primitive* box) { KeepSavingSwitch("do_overwrite", box->IsChecked()); });
    CheckRow(layout, "dobackup", "Perform Backups", "Create a backup of the level every time you save.", true,
             [](Primitive*, Primitive* box) { KeepSavingSwitch("dobackup", box->IsChecked()); });
    // The two boxes above are created checked and their callbacks run on a change, so the fields
    // are written here to agree with what the window shows. Building the window therefore turns
    // both switches on.
    KeepSavingSwitch("do_overwrite", true);
    KeepSavingSwitch("dobackup", true);
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    window->SetPosition(DesignUnitsX(75.0f), 75.0f);
    return window;
}

// Works from whichever control changed, because it passes on the enclosing window and not the
// control's own value. Outside a tool window it does nothing.
void ApplyEditorOptionsHandler(Primitive* control)
{
    if (Primitive* window = ToolWindowOf(control))
        TheEditorScreen().ReadOptionsPanel(Editor(), window);
}

// The buttons only start their work here; the handlers below do it. As with the options, the
// window is returned without a parent.
FlimbsWindow3b* OpenEditorTools()
{
    auto* window = new FlimbsWindow3b;
    window->SetName("Editor Tools");
    window->SetTitle(TranslateText("Editor Tools").c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    Margins(layout);
    if (TextButton* restore = layout.AddButton(TranslateText("Restore Backup"), "restore_backup", -1))
        restore->onClick = [](Primitive*, Button*) { RestoreBackup(); };
    layout.NewRow();
    if (TextButton* similar = layout.AddButton(TranslateText("Select Similar"), "select_similar", -1)) {
        layout.SetTip(similar, TranslateText("Select all object similar to the currently selected object."));
        similar->onClick = [](Primitive*, Button* button) { SelectSimilarHandler(button); };
    }
    layout.NewRow();
    if (TextButton* shadow = layout.AddButton(TranslateText("Reset shadow"), "reset_shadow", -1)) {
        layout.SetTip(shadow, TranslateText("Set the terrain shadow value for all terrain objects."));
        shadow->onClick = [](Primitive*, Button* button) { ResetShadowHandler(button); };
    }
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    window->SetPosition(DesignUnitsX(75.0f), 75.0f);
    return window;
}

// The windows are closed before the selection is made, and the button's own window may be among
// them, so the control must not be used here. A false result from the selection is reported as a
// wrong starting selection.
void SelectSimilarHandler(Primitive* /*control*/)
{
    CloseEditorWindows(0);
    if (!SelectSimilar(Editor()))
        ShowEditorMessage("Error", "You must select a single object");
}

// Only asks for the value, with 112 filled in; the terrain changes in AcceptShadowValue once the
// dialog is accepted.
void ResetShadowHandler(Primitive* control)
{
    auto* dialog = new FlimbsInputDialog("Reset shadow", "Shadow value (0-255)", "112",
                                         [](Primitive*, Primitive* box) { AcceptShadowValue(box); });
    dialog->SetName("Reset shadow");
    if (control) {
        // Centres the dialog on the button. A button from 100 to 200 and a dialog 60 wide give
        // (300 - 60) / 2 = 120, so the dialog spans 120 to 180. A button near an edge could push
        // it out, hence the correction at the end.
        const FloatRect at = control->GetScreenRect();
        const FloatPoint size = dialog->GetSizeVirtual();
        dialog->SetPosition((at.left + at.right - size.x) / 2.0f, (at.top + at.bottom - size.y) / 2.0f);
        dialog->KeepOnScreen();
    }
    Editor().AddChild(dialog);
}

// Writes the value to the terrain pieces whose shadow mode is not 0 and leaves the others alone.
// The level counts as modified once a piece has been written, even if it already had that value;
// with none written the flag stays as it was. The dialog is closed last because its text is read
// first.
void AcceptShadowValue(Primitive* control)
{
    FlimbsInputDialog* dialog = FindInputDialog(control);
    if (!dialog)
        return;
    const int value = ParseShadowValue(dialog->Text());
    MapEditor& editor = Editor();
    int changed = 0;
    for (const auto& object : editor.Primitives())
        if (auto* primitive = dynamic_cast<MapPrimitive*>(object.get()); primitive && primitive->shadowMode != 0) {
            primitive->shadowVal = value;
            ++changed;
        }
    if (changed)
        editor.modified = true;
    dialog->Deactivate();
}

// Opens each backup just to read its file time, which becomes the row's text. A file that cannot
// be opened or has no time gets no row, so the list can be empty although files were found;
// RestoreBackup therefore goes by the row count.
FlimbsWindow3a* BuildLoadBackupWindow()
{
    auto* window = new FlimbsWindow3a;
    window->SetName("Load Backup");
    window->SetTitle(TranslateText("Load Backup").c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    Margins(layout);
    ListBox* list = layout.AddListBox("backups");
    if (list) {
        list->SetSize(DesignUnitsX(260.0f), DesignUnitsY(220.0f));
        for (const LevelBackupFile& backup : ListLevelBackups(MakeLevelFileName(Editor(), true))) {
            const int handle = fileManager->Open(backup.path);
            if (handle == 0)
                continue;
            FileTime stamp = 0;
            const bool timed = fileManager->GetFileTime(&stamp, handle) != nullptr;
            // Closed before the result is tested, so that skipping the row does not leave the file
            // open.
            fileManager->Close(handle);
            if (!timed)
                continue;
            // File times count steps of 100 nanoseconds from 1601. Ten million of them make a
            // second: 116444736000000000 becomes 11644473600, and the subtraction gives 0, the
            // start of 1970. The cast to a signed type comes before the subtraction, so earlier
            // times turn negative instead of wrapping round.
            const auto seconds = static_cast<std::time_t>(static_cast<int64_t>(stamp / 10000000ULL) - kFileTimeEpochSeconds);
            list->AddItem(RecordingRowText(seconds), static_cast<uint32_t>(backup.number));
        }
        // Sorting may move rows, but the backup number travels with its row as data, so a
        // selection still leads to the right file.
        list->Sort();
        list->SetSelection(0, false);
        list->onDoubleClick = [list](Primitive*) { LoadSelectedBackup(list); };
    }
    layout.NewRow();
    if (TextButton* load = layout.AddButton(TranslateText("Load"), "load_backup", -1))
        load->onClick = [](Primitive*, Button* button) { LoadSelectedBackup(button); };
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    return window;
}

void RestoreBackup()
{
    FlimbsWindow3a* window = BuildLoadBackupWindow();
    auto* list = dynamic_cast<ListBox*>(window->FindChild("backups"));
    if (!list || list->GetCount() == 0) {
        // The window has no parent yet, so it has to be freed here.
        delete window;
        Editor().messages.Add(TranslateText("There are no backups available"), -2);
        return;
    }
    // The screen is 1000 virtual units each way: a window 300 wide is placed at 350 and ends at
    // 650.
    const FloatPoint size = window->GetSizeVirtual();
    window->SetPosition(500.0f - size.x / 2.0f, 500.0f - size.y / 2.0f);
    Editor().AddChild(window);
}

// Serves the button and the double click alike, since both controls lie in the same window.
// Without that window, its list or a selected row it does nothing.
void LoadSelectedBackup(Primitive* control)
{
    Primitive* window = ToolWindowOf(control);
    auto* container = dynamic_cast<PrimContainer*>(window);
    auto* list = container ? dynamic_cast<ListBox*>(container->FindChild("backups")) : nullptr;
    const ListItem* item = list ? list->GetItem(list->selected) : nullptr;
    if (!item)
        return;
    // Must give the same form that ListLevelBackups accepts: number 12 is padded to "0012_" before
    // the level's file name.
    const std::string path =
        StringPrintf("%s\\%04u_%s", kBackupFolder, item->data, MakeLevelFileName(Editor(), true).c_str());
    if (!Editor().modified) {
        LoadBackupNow(path, window);
        return;
    }
    // The answer comes later, when the window may already be gone. The callback therefore keeps
    // the path and the window's name instead of a pointer and looks the window up again;
    // LoadBackupNow accepts null if it is not found.
    ShowClosableMessageBox(TranslateText("Load Backup"),
                           TranslateText("The level has unsaved changes. Load the backup anyway?"),
                           {{TranslateText("Yes"),
                              [path, name = window ? window->name : std::string("Load Backup")](Primitive*, Button*) {
                                  LoadBackupNow(path, Editor().FindChild(name.c_str()));
                              }},
                            {TranslateText("No"), nullptr}});
}
