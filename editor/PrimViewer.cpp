/*
 * Lets the designer browse pictures, user sets and assemblies as thumbnails and act on the chosen
 * one. The constructor builds the controls and ends in ApplyViewerMode, which fills the set lists
 * and calls RefreshViewer; that gathers paths from a folder, a set file or the assemblies folder
 * and hands them to the grid. A double-click or Enter comes back through ActivateThumbnail, where
 * the select mode decides between inserting, adding to a set and deleting. Deletions raise a flag
 * instead of rebuilding the grid, and Update does the rebuild later.
 */
#include "editor/PrimViewer.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/Assemblies.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/FilePicker.h"
#include "editor/FlimbsInputDialog.h"
#include "editor/ThumbnailViewer.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsListBox.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "media/KBManager.h"
#include "media/SoundManager.h"
#include "platform/input/ScanCodes.h"
#include "platform/window/Clipboard.h"

#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Relative names with backslashes; GetUserPath turns them into paths on the disk wherever
// std::filesystem is used.
constexpr const char* kSetsFolder = "User\\Sets";
constexpr const char* kAssembliesFolder = "User\\Assemblies";
constexpr int kKeyNumpadPlus = 78;
constexpr int kSetChangeEffect = 12;
constexpr float kViewerGridWidth = 800.0f; // design pixels
constexpr float kViewerGridHeight = 390.0f;
constexpr float kViewerListWidth = 200.0f;
constexpr float kViewerListHeight = 225.0f; // about eight rows

// Set by the constructor and cleared by the destructor. Dialog and message box callbacks fetch the
// viewer from here when they run, so they hold no pointer that could outlive it.
FlimbsPrimViewer* openViewer = nullptr;

// The extension is looked for in a lower-cased copy, so "Rock.PNG" passes as well as "rock.png".
bool HasPictureExtension(const std::string& name)
{
    const std::string lower = ToLowerAscii(name);
    return lower.find(".png") != std::string::npos || lower.find(".jpg") != std::string::npos;
}

// Called once a set file has been saved, so the message and the sound confirm a finished change;
// failures go to the log file instead.
void NoteInEditorLog(const std::string& text)
{
    Editor().messages.Add(text, -1);
    soundManager.PlayEffect(kSetChangeEffect, 1.0f);
}

// The files of a user folder with the extension (ignoring case), sorted ignoring case. User
// files are listed from the disk: the file index keeps names of files deleted meanwhile.
std::vector<std::string> ListUserFiles(const char* folder, const char* extension)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that does not exist sets the error at construction and the loop is skipped, so it
    // gives an empty list and no exception.
    for (std::filesystem::directory_iterator it(GetUserPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string leaf = it->path().filename().string();
        if (it->is_regular_file(error) && EqualsNoCase(it->path().extension().string(), extension))
            names.push_back(leaf);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ToLowerAscii(a) < ToLowerAscii(b); });
    return names;
}

std::vector<std::string> ListSetNames()
{
    std::vector<std::string> names;
    // Cuts at the last dot: "ice.v2.xml" gives the set name "ice.v2", which SetFilePath turns back
    // into the same file.
    for (const std::string& file : ListUserFiles(kSetsFolder, ".xml"))
        names.push_back(file.substr(0, file.find_last_of('.')));
    return names;
}

void RefreshUserIndex(const char* folder)
{
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, folder);
}

} // namespace

// The tests for an empty name and for ".." come on top of IsValidLevelName, so "a..b" is refused
// too. CreateSet and AddImageToActiveSet ask here before a name becomes part of a path.
bool IsValidAssetName(const std::string& name)
{
    return !name.empty() && name.find("..") == std::string::npos && IsValidLevelName(name);
}

// The name "ice" becomes "User\Sets\ice.xml". The name is not checked here; a name that was typed
// in has to pass IsValidAssetName first.
std::string SetFilePath(const std::string& setName) { return StringPrintf("%s\\%s.xml", kSetsFolder, setName.c_str()); }

// Order and duplicates stay as they are in the file, so an image listed twice gives two cells.
// Elements other than "file" and empty ones are skipped without a log line.
std::vector<std::string> ReadUserSet(const std::string& setName)
{
    std::vector<std::string> names;
    XmlDocument document = XmlLoadUserFile(SetFilePath(setName));
    xmlNode* root = XmlRoot(document.get());
    if (!root || XmlName(root) != "files") {
        WriteLog("WARNING: The set [%s] does not read; shown empty\n", setName.c_str());
        return names;
    }
    for (xmlNode* child = XmlChildren(root); child; child = XmlNext(child)) {
        const std::string file = XmlNodeText(child);
        if (XmlName(child) != "file" || file.empty())
            continue;
        // A set file can be edited outside the editor, and its entries go on to the grid, which
        // opens them. A path leading out of the game folders is therefore dropped here, and the
        // rest of the set is still read.
        if (!IsConfinedRelativePath(file)) {
            WriteLog("WARNING: The set [%s] names a file outside the game folders [%s]; left out\n", setName.c_str(),
                     file.c_str());
            continue;
        }
        names.push_back(file);
    }
    return names;
}

// Builds the controls row by row, then hooks up the handlers, then fills the lists. RefreshViewer
// uses folders_ and grid_ without a null check, so the folder and set handlers and ApplyViewerMode
// come after both exist. Combo boxes, edit boxes and the hint may be null, and the code that calls
// them tests for it.
FlimbsPrimViewer::FlimbsPrimViewer(const std::string& startFolder, PrimPickHandler pick, bool spriteSheets,
                                   const std::string& title, bool allowAssemblies)
    : pick_(std::move(pick))
{
    SetName(kWindowName);
    SetTitle(title.c_str());
    draggable = 1;
    FlimbsLayoutEngine layout(Client());
    const float margin = DesignUnitsX(10.0f);
    layout.SetMargins(margin, DesignUnitsY(10.0f), margin, DesignUnitsY(10.0f));
    layout.AddLabel(TranslateText("Class"), "class_label", false);
    // ApplyViewerMode takes the selected position as the Mode value, so the items have to stand in
    // the order of the enum. Assemblies come last, so leaving them out does not shift the other
    // two.
    if ((modeCombo_ = layout.AddComboBox("mode", nullptr))) {
        modeCombo_->AddItem(TranslateText("Images"), 0);
        modeCombo_->AddItem(TranslateText("Sets"), 1);
        if (allowAssemblies)
            modeCombo_->AddItem(TranslateText("Assemblies"), 2);
        modeCombo_->SetSelection(0, false);
        modeCombo_->onChange = [this](Primitive*, ComboBox*) { ApplyViewerMode(); };
    }
    layout.AddLabel(TranslateText("Select Mode"), "select_mode_label", false);
    // The position is read as a SelectMode value by SelectModeIndex, so this order is bound to its
    // enum as well.
    if ((selectModeCombo_ = layout.AddComboBox("select_mode", nullptr))) {
        selectModeCombo_->AddItem(TranslateText("Insert"), 0);
        selectModeCombo_->AddItem(TranslateText("Add To Set"), 1);
        selectModeCombo_->AddItem(TranslateText("Delete From Set"), 2);
        selectModeCombo_->SetSelection(0, false);
        selectModeCombo_->onChange = [this](Primitive*, ComboBox*) {
            if (activeSetCombo_)
                activeSetCombo_->SetVisible(SelectModeIndex() == kAddToSet ? 1 : 0);
            ShowHint();
        };
    }
    activeSetCombo_ = layout.AddComboBox("active_set", nullptr);
    if (activeSetCombo_)
        activeSetCombo_->onChange = [this](Primitive*, ComboBox* combo) { activeSet_ = combo->GetText(); };
    layout.AddLabel(TranslateText("Search"), "search_box_label", false);
    if ((searchBox_ = layout.AddEditBox("search_box", std::string(), false))) {
        searchBox_->SetSize(DesignUnitsX(150.0f), -999.0f);
        // The box also reports its text when it loses the keys (to a click on a result): the
        // results shown stay, and the clicked picture with them.
        searchBox_->onChange = [this](Primitive*, Primitive* box) {
            if (box->GetText() != shownSearch_)
                SearchPrimitives(box->GetText());
        };
    }
    layout.NewRow();
    layout.AddLabel(TranslateText("Folders"), "folders_label", false);
    auto folders = std::make_unique<FolderList>();
    folders->SetSize(DesignUnitsX(kViewerListWidth), DesignUnitsY(kViewerListHeight));
    // The raw pointer is taken before the unique_ptr moves into the layout, because the local
    // variable is empty afterwards. The set list and the grid are handled the same way.
    folders_ = folders.get();
    layout.AddControl(std::move(folders), "folder_list");
    layout.AddLabel(TranslateText("Sets"), "sets_label", false);
    auto sets = std::make_unique<FlimbsListBox>();
    sets->SetSize(DesignUnitsX(kViewerListWidth), DesignUnitsY(kViewerListHeight));
    sets_ = sets.get();
    layout.AddControl(std::move(sets), "sets_list");
    if (TextButton* add = layout.AddButton(TranslateText("Add"), "add_set", -1)) {
        layout.SetTip(add, TranslateText("Create a new set"));
        // An open dialog is found by its child name "Set Name", so a second press while it is up
        // does nothing. The dialog closes after CreateSet whether or not the name was accepted.
        add->onClick = [this](Primitive*, Button* button) {
            if (FindChild("Set Name"))
                return;
            auto* dialog = new FlimbsInputDialog(TranslateText("Set Name"), TranslateText("Enter Set Name"),
                                                 std::string(), [](Primitive*, Primitive* control) {
                                                     FlimbsInputDialog* box = FindInputDialog(control);
                                                     if (!box)
                                                         return;
                                                     if (FlimbsPrimViewer* viewer = OpenPrimViewerInstance())
                                                         viewer->CreateSet(box->Text());
                                                     box->Deactivate();
                                                 });
            dialog->SetName("Set Name");
            const FloatPoint at = button->GetPositionVirtual();
            dialog->SetPosition(at.x, at.y);
            dialog->KeepOnScreen();
            AddChild(dialog);
        };
    }
    if (TextButton* remove = layout.AddButton(TranslateText("Delete"), "delete_set", -1)) {
        layout.SetTip(remove, TranslateText("Delete current set"));
        // The deletion runs from the Yes button and takes the set selected at that moment, not one
        // remembered from this click.
        remove->onClick = [this](Primitive*, Button*) {
            if (!sets_ || sets_->GetCount() == 0) {
                ShowMessageBox(TranslateText("Warning"), TranslateText("There is no set selected."));
                return;
            }
            ShowClosableMessageBox(TranslateText("Confirm"), TranslateText("Really delete entire set?"),
                                   {{TranslateText("Yes"), [](Primitive*, Button*) {
                                         if (FlimbsPrimViewer* viewer = OpenPrimViewerInstance())
                                             viewer->DeleteSelectedSet();
                                     }},
                                    {TranslateText("No"), nullptr}});
        };
    }
    layout.NewRow();
    auto grid = std::make_unique<ThumbnailViewer>(spriteSheets);
    grid->SetSize(DesignUnitsX(kViewerGridWidth), DesignUnitsY(kViewerGridHeight));
    grid_ = grid.get();
    layout.AddControl(std::move(grid), "thumbnails");
    layout.NewRow();
    if ((nameField_ = layout.AddEditBox("selected_file", std::string(), false)))
        nameField_->SetSize(DesignUnitsX(kViewerGridWidth), -999.0f);
    layout.NewRow();
    if ((hint_ = layout.AddLabel(std::string(), "double_click_hint", false)))
        hint_->SetSize(DesignUnitsX(kViewerGridWidth), -999.0f);
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);

    grid_->SetActivateHandler([this](int, Primitive* sender) { ActivateThumbnail(sender); });
    folders_->onFolderChanged = [this](FolderList& list) {
        // The terrain picker opens again where the designer left it, a test play between.
        if (!pick_)
            TheEditorScreen().lastPrimitive = list.CurrentFolder() + "\\";
        RefreshViewer();
    };
    folders_->onDoubleClick = [this](Primitive*) { folders_->OpenSelected(); };
    sets_->onSelectionChanged = [this](Primitive*) { RefreshViewer(); };
    // An empty folder or one ending in a backslash gets an "x" as a made-up last part:
    // "Graphics\Ice\" becomes "Graphics\Ice\x". The path kept in lastPrimitive ends in a backslash
    // and takes this form when it is given as the start folder; a path to a file passes unchanged.
    folders_->SetRoot(kRootFolder, startFolder.empty() || startFolder.back() == '\\' ? startFolder + "x" : startFolder);
    openViewer = this;
    ApplyViewerMode();
}

// The test matters if a newer viewer has registered itself before this one is destroyed: the newer
// pointer must stay.
FlimbsPrimViewer::~FlimbsPrimViewer()
{
    if (openViewer == this)
        openViewer = nullptr;
}

// Falls back to 0, which is kInsert, without the combo box.
int FlimbsPrimViewer::SelectModeIndex() const { return selectModeCombo_ ? selectModeCombo_->GetSelection() : 0; }

// The selection is made with false and ApplyViewerMode is called by hand, so the rebuild does not
// depend on the combo box's onChange.
void FlimbsPrimViewer::SetMode(int mode)
{
    if (modeCombo_)
        modeCombo_->SetSelection(mode, false);
    ApplyViewerMode();
}

// Passes true where SetMode passes false: the handler from the constructor has to run here, since
// it shows or hides the active set and changes the hint.
void FlimbsPrimViewer::SetSelectMode(int selectMode)
{
    if (selectModeCombo_)
        selectModeCombo_->SetSelection(selectMode, true);
}

// Callers take an empty string to mean that no set is selected.
std::string FlimbsPrimViewer::SelectedSet() const { return sets_ ? sets_->GetItemText(sets_->selected) : std::string(); }

std::string FlimbsPrimViewer::SelectedName() const { return nameField_ ? nameField_->GetText() : std::string(); }

// Selects the first set without notifying, so the grid is not refreshed from here: ApplyViewerMode
// refreshes soon after, and DeleteSelectedSet leaves it to Update.
void FlimbsPrimViewer::FillSetsList()
{
    sets_->Clear();
    for (const std::string& name : ListSetNames())
        sets_->AddItem(name);
    sets_->SetSelection(0, false);
}

// Brings the window in line with the class combo. The set list is filled before RefreshViewer,
// which reads the selected set from it. FillActiveSetCombo also puts the active set back to the
// first name, so a class change drops an earlier choice.
void FlimbsPrimViewer::ApplyViewerMode()
{
    mode_ = modeCombo_ ? std::max(0, modeCombo_->GetSelection()) : kImages;
    // Controls are looked up by the keys they were given in the layout, so a key renamed there
    // must be renamed here too; one that finds nothing is passed over.
    for (const char* key : {"sets_label", "sets_list", "add_set", "delete_set"})
        if (Primitive* control = FindChild(key))
            control->SetVisible(mode_ == kSets ? 1 : 0);
    for (const char* key : {"folders_label", "folder_list", "search_box_label", "search_box"})
        if (Primitive* control = FindChild(key))
            control->SetVisible(mode_ == kImages ? 1 : 0);
    // This combo depends on the select mode and not on the class, so it is shown in all three
    // classes while adding.
    if (activeSetCombo_)
        activeSetCombo_->SetVisible(SelectModeIndex() == kAddToSet ? 1 : 0);
    if (mode_ == kSets)
        FillSetsList();
    FillActiveSetCombo();
    ShowHint();
    RefreshViewer();
}

void FlimbsPrimViewer::ShowHint()
{
    if (!hint_)
        return;
    const char* text = "Double-click a picture to add it to the level";
    // The pick handler changes the text for inserting; the two set modes below override it.
    if (pick_)
        text = "Double-click a picture to choose it";
    if (SelectModeIndex() == kAddToSet)
        text = "Double-click a picture to add it to the set";
    else if (SelectModeIndex() == kDeleteFromSet)
        text = mode_ == kAssemblies ? "Double-click an assembly to delete it" : "Double-click a picture to remove it from the set";
    hint_->SetText(TranslateText(text));
}

// Puts one cell per name into the grid. AddThumb makes cells hidden and Layout shows those in
// view, so Layout has to follow the last AddThumb.
void FlimbsPrimViewer::ShowNames(const std::vector<std::string>& names)
{
    grid_->Clear();
    for (const std::string& name : names)
        grid_->AddThumb(name);
    grid_->Layout();
    if (!selectAfterRefresh_.empty()) {
        grid_->SelectByName(selectAfterRefresh_);
        selectAfterRefresh_.clear();
    }
}

// Lists afresh what the current class shows, as relative paths such as "Graphics\Ice\rock.png".
// Without a file manager in the images class, or with no set selected in the sets class, the list
// is empty and the grid is just cleared. The present cells are destroyed, so code running from a
// cell's click sets refreshPending_ instead of calling this.
void FlimbsPrimViewer::RefreshViewer()
{
    std::vector<std::string> names;
    if (mode_ == kImages && fileManager) {
        std::vector<std::string> files;
        const std::string folder = folders_->CurrentFolder();
        fileManager->ListFiles(folder + "\\*.*", files, -1);
        for (const std::string& file : files)
            if (HasPictureExtension(file))
                names.push_back(folder + "\\" + file);
    } else if (mode_ == kSets) {
        const std::string set = SelectedSet();
        if (!set.empty())
            names = ReadUserSet(set);
    } else if (mode_ == kAssemblies) {
        for (const std::string& file : ListUserFiles(kAssembliesFolder, ".flevel"))
            names.push_back(std::string(kAssembliesFolder) + "\\" + file);
    }
    // The grid no longer shows search results, so entering the same search again has to run it.
    shownSearch_.clear();
    ShowNames(names);
    // With one entry or none in the folder list there is little to choose there, so the arrow keys
    // go to the pictures.
    if (folders_->GetCount() <= 1)
        SetKeyboardFocus(grid_);
}

// Looks below Graphics\Primitives whatever folder is open; "Ice" gives the pattern "*ice*".
// Clearing the box after a search gives "**", not the folder shown before.
void FlimbsPrimViewer::SearchPrimitives(const std::string& text)
{
    if (!fileManager)
        return;
    const std::string lower = ToLowerAscii(text);
    std::vector<std::string> files, names;
    fileManager->ListFilesRecursive(kSearchFolder, "*" + lower + "*", files, -1);
    for (const std::string& file : files)
        if (HasPictureExtension(file))
            names.push_back(file);
    // Kept as typed, not in lower case. The search box compares it with its own text, and "ice"
    // stored for "Ice" would run the search again when the box loses the keys, replacing the cells
    // under the click.
    shownSearch_ = text;
    ShowNames(names);
}

// A double-click passes the clicked cell as sender, while Enter in the grid passes the grid
// itself. The cast then gives null and the selected cell is taken.
void FlimbsPrimViewer::ActivateThumbnail(Primitive* sender)
{
    ThumbControl* thumb = dynamic_cast<ThumbControl*>(sender);
    if (!thumb)
        thumb = grid_->GetSelectedThumb();
    if (!thumb)
        return;
    switch (SelectModeIndex()) {
    case kInsert: {
        // The handler gets the viewer too and may close it, so nothing here touches the viewer
        // after the call.
        if (pick_) {
            pick_(*this, *thumb);
            return;
        }
        MapEditor& editor = Editor();
        if (thumb->isLevel) {
            InsertAssembly(thumb->path);
        } else if (editor.IsOpen()) {
            TheEditorScreen().PlacePrimitive(editor, thumb->path);
        }
        // Holding Ctrl keeps the viewer open, so several pictures can be inserted one after
        // another.
        if (!kbManager.IsCtrlDown())
            Deactivate();
        return;
    }
    // Works on the selected cell, not on `thumb`. After a double-click they are the same, because
    // the press selects the cell before activating it.
    case kAddToSet: AddImageToActiveSet(); return;
    // Deletes from what is on show, a set's entry or an assembly. In the images class nothing
    // happens, so picture files are not touched.
    case kDeleteFromSet:
        if (mode_ == kSets) {
            RemoveImageFromSet();
        } else if (mode_ == kAssemblies) {
            // The path is remembered because the answer comes later and the selection can move
            // meanwhile: a cell's HitTest selects it.
            pendingAssembly_ = thumb->path;
            ShowClosableMessageBox(TranslateText("Confirm"), TranslateText("Really delete assembly?"),
                                   {{TranslateText("Yes"), [](Primitive*, Button*) {
                                         if (FlimbsPrimViewer* viewer = OpenPrimViewerInstance())
                                             viewer->DeletePendingAssembly();
                                     }},
                                    {TranslateText("No"), nullptr}});
        }
        return;
    default: return;
    }
}

// Loads the active set's file, appends the path and saves it. Keypad + comes here in every select
// mode, so the cell and the name are checked here and not left to the combo box. xmlNewTextChild
// escapes characters such as & in the path.
bool FlimbsPrimViewer::AddImageToActiveSet()
{
    ThumbControl* thumb = grid_->GetSelectedThumb();
    if (!thumb || activeSet_.empty() || !IsValidAssetName(activeSet_))
        return false;
    // An image on show in the active set is in it already. The list keeps its selection while
    // another class is shown, hence the test of mode_.
    if (mode_ == kSets && EqualsNoCase(SelectedSet(), activeSet_))
        return false;
    const std::string path = SetFilePath(activeSet_);
    XmlDocument document = XmlLoadUserFile(path);
    xmlNode* root = XmlRoot(document.get());
    if (!root) {
        WriteLog("WARNING: The set [%s] does not read; the image is not added\n", activeSet_.c_str());
        return false;
    }
    // Appended, never replacing an earlier entry: a set may list an image twice.
    xmlNewTextChild(root, nullptr, BAD_CAST "file", BAD_CAST thumb->path.c_str());
    if (XmlSaveFile(document.get(), path) < 0) {
        WriteLog("ERROR: The set [%s] could not be saved\n", activeSet_.c_str());
        return false;
    }
    NoteInEditorLog(TranslateText("Image added to set ") + "`" + activeSet_ + "`.");
    return true;
}

// Takes out the first entry whose text equals the selected path, case included: with entries a, b,
// a and a selected, b, a remain. The loop ends with the removal, so it does not step on from a
// removed node.
bool FlimbsPrimViewer::RemoveImageFromSet()
{
    ThumbControl* thumb = grid_->GetSelectedThumb();
    const std::string set = SelectedSet();
    if (!thumb || set.empty())
        return false;
    const std::string path = SetFilePath(set);
    XmlDocument document = XmlLoadUserFile(path);
    xmlNode* root = XmlRoot(document.get());
    if (!root)
        return false;
    for (xmlNode* child = XmlChildren(root); child; child = XmlNext(child)) {
        if (XmlName(child) != "file" || XmlNodeText(child) != thumb->path)
            continue;
        XmlRemoveNode(child);
        if (XmlSaveFile(document.get(), path) < 0) {
            WriteLog("ERROR: The set [%s] could not be saved\n", set.c_str());
            return false;
        }
        NoteInEditorLog(TranslateText("Image removed from set ") + "`" + set + "`.");
        // This can run inside the double-click of a cell that a refresh would destroy, so the grid
        // is rebuilt from Update.
        refreshPending_ = true;
        return true;
    }
    return false;
}

// Writes an empty document with the root "files", which ReadUserSet asks for. An existing set is
// refused, not overwritten. Failures are told in a message box and leave the lists as they were.
bool FlimbsPrimViewer::CreateSet(const std::string& name)
{
    if (!IsValidAssetName(name)) {
        ShowMessageBox(TranslateText("Error"), TranslateText("That is not a valid set name."));
        return false;
    }
    const std::string path = SetFilePath(name);
    std::error_code error;
    if (std::filesystem::exists(GetUserPath(path), error)) {
        ShowMessageBox(TranslateText("Error"), TranslateText("A set of that name exists already."));
        return false;
    }
    // The folder may be absent before the first set; an existing one is no error. The error code
    // is not looked at, because without the folder the save below fails and is reported.
    std::filesystem::create_directories(GetUserPath(kSetsFolder), error);
    XmlDocument document = XmlNewDocument("files");
    if (XmlSaveFile(document.get(), path) < 0) {
        ShowMessageBox(TranslateText("Error"), TranslateText("The set could not be saved."));
        return false;
    }
    RefreshUserIndex(kSetsFolder);
    // In the sets class the first name in sort order is selected afterwards, which need not be the
    // new set.
    ApplyViewerMode();
    return true;
}

// With no set selected the file call is skipped and the answer is false. The list is filled at
// once, so the later refresh reads the set now selected and not the deleted one.
bool FlimbsPrimViewer::DeleteSelectedSet()
{
    const std::string set = SelectedSet();
    std::error_code error;
    const bool removed = !set.empty() && std::filesystem::remove(GetUserPath(SetFilePath(set)), error);
    RefreshUserIndex(kSetsFolder);
    FillSetsList();
    FillActiveSetCombo();
    refreshPending_ = true;
    return removed;
}

// The path has to lie inside the game folders before the file is removed. It is forgotten whether
// or not the removal worked, so a second call deletes nothing.
bool FlimbsPrimViewer::DeletePendingAssembly()
{
    std::error_code error;
    const bool removed = !pendingAssembly_.empty() && IsConfinedRelativePath(pendingAssembly_) &&
                         std::filesystem::remove(GetUserPath(pendingAssembly_), error);
    pendingAssembly_.clear();
    RefreshUserIndex(kAssembliesFolder);
    refreshPending_ = true;
    return removed;
}

// Sets activeSet_ by hand because the selection is made without notifying. With no sets the box
// shows "None" while activeSet_ is empty, which AddImageToActiveSet refuses.
void FlimbsPrimViewer::FillActiveSetCombo()
{
    if (!activeSetCombo_)
        return;
    activeSetCombo_->ClearItems();
    const std::vector<std::string> names = ListSetNames();
    for (size_t i = 0; i < names.size(); ++i)
        activeSetCombo_->AddItem(names[i], static_cast<int>(i));
    if (names.empty())
        activeSetCombo_->AddItem(TranslateText("None"), 0);
    activeSetCombo_->SetSelection(0, false);
    activeSet_ = names.empty() ? std::string() : names.front();
}

// Acts on the press (value not 0) and answers 1 for a key it used; releases and other keys go on
// to the window class.
int FlimbsPrimViewer::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (value != 0) {
        switch (code) {
        case kKeyNumpadPlus: AddImageToActiveSet(); return 1;
        case kKeyEscape: Deactivate(); return 1;
        case kKeyBackspace:
            // In a text box Backspace has to delete a character, so it is left to the base class.
            if (GetKeyboardFocus() == searchBox_ || GetKeyboardFocus() == nameField_)
                break;
            SetKeyboardFocus(folders_);
            folders_->GoUp();
            return 1;
        // The cast gives both branches one type, since the two pointer types have no common one.
        // From the folders the focus goes to the pictures, from anywhere else to the folders.
        case kKeyTab: SetKeyboardFocus(GetKeyboardFocus() == folders_ ? static_cast<Primitive*>(grid_) : folders_); return 1;
        case kKeyC:
            // Without Ctrl the key goes on, so a plain c can still be typed in a text box.
            if (kbManager.IsCtrlDown()) {
                CopySelectedName();
                return 1;
            }
            break;
        default: break;
        }
    }
    return FlimbsWindow3a::OnKey(value, code, shift, device);
}

// A refresh asked for earlier is done before the name field is filled, so the field does not take
// its text from a cell about to be removed.
void FlimbsPrimViewer::Update()
{
    FlimbsWindow3a::Update();
    if (refreshPending_) {
        refreshPending_ = false;
        RefreshViewer();
    }
    // The text is compared first, so an unchanged selection does not set the field again on each
    // pass. With nothing selected the earlier name stays.
    if (ThumbControl* thumb = grid_->GetSelectedThumb())
        if (nameField_ && nameField_->GetText() != thumb->path)
            nameField_->SetText(thumb->path);
}

bool FlimbsPrimViewer::CopySelectedName()
{
    const std::string name = SelectedName();
    if (name.empty())
        return false;
    platform::SetClipboardText(name);
    return true;
}

FlimbsPrimViewer* OpenPrimViewerInstance() { return openViewer; }

// Closes the open viewer before making the new one, whose constructor takes over openViewer. The
// title replaces the window name set by the constructor, so a lookup by name has to use the title.
FlimbsPrimViewer* OpenPrimViewer(PrimContainer* parent, PrimPickHandler pick, const std::string& startFolder,
                                 const std::string& title, bool spriteSheets, bool allowAssemblies)
{
    if (openViewer)
        openViewer->Deactivate();
    auto* viewer = new FlimbsPrimViewer(startFolder, std::move(pick), spriteSheets, title, allowAssemblies);
    viewer->SetName(title.c_str());
    viewer->UpdateAbsolutePosition();
    // The size is settled first because the place depends on it: the window is centred on 500 in
    // height, so one 600 high gets its top at 200.
    viewer->AdjustSize(3, 0.0f, 0.0f);
    viewer->SetPosition(50.0f, 500.0f - viewer->GetSizeVirtual().y / 2.0f);
    viewer->KeepOnScreen();
    if (parent)
        parent->AddChild(viewer);
    else
        OpenWindow(viewer, true);
    return viewer;
}
