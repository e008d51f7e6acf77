/*
 * Lets the user choose a file from a folder tree below a fixed root, with a picture or a sound as
 * preview. A change of folder passes from the folder list to the file list, whose selection fills
 * the name box and the preview. OK hands the text of the name box, not the selected row, to the
 * caller's callback. The folder list keeps its position at or below the root by comparing paths as
 * text.
 */
#include "editor/FilePicker.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/SoundManager.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kFilesListName = "PrimList";
constexpr const char* kSoundIcon = "Graphics\\Traps\\Icons\\icon_trap_sound.png";
constexpr float kPickerListWidth = 300.0f;   // design pixels
constexpr float kPickerListHeight = 150.0f;
constexpr float kPickerPreviewSize = 120.0f;

// Cuts at the last backslash: "Sounds\Rain\a.ogg" gives "Sounds\Rain". A path without one has no
// parent and gives empty text; forward slashes are not looked for.
std::string ParentFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string TrimTrailingSeparators(std::string path)
{
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

// Only the text is lowered, so the part must be passed in lower case. It may occur anywhere in the
// text, not just at the end.
bool ContainsNoCase(const std::string& text, const char* part)
{
    return ToLowerAscii(text).find(part) != std::string::npos;
}

} // namespace

// Compares as text, without regard to case. After the root must come the end or a separator: for
// root "Sounds", "sounds\rain" is inside but "Sounds2" is not. The root counts as inside itself,
// and an empty root contains everything.
bool IsFolderInside(const std::string& folder, const std::string& root)
{
    const std::string a = ToLowerAscii(TrimTrailingSeparators(folder));
    const std::string b = ToLowerAscii(TrimTrailingSeparators(root));
    if (b.empty())
        return true;
    if (a.size() < b.size() || a.compare(0, b.size(), b) != 0)
        return false;
    return a.size() == b.size() || a[b.size()] == '\\' || a[b.size()] == '/';
}

// The search starts from the front again after each removal, because the pieces that come together
// can form a new step: "....\\rain" becomes "..\rain" and then "rain".
std::string StripParentSteps(std::string path)
{
    for (const char* step : {"..\\", "../"}) {
        size_t at = 0;
        while ((at = path.find(step)) != std::string::npos)
            path.erase(at, 3);
    }
    return path;
}

// ---- FolderList

FolderList::FolderList() = default;

// Starts in the folder of the given file if that lies inside the root, otherwise in the root. With
// root "Sounds", "Sounds\Rain\a.ogg" starts in "Sounds\Rain", while "Music\a.ogg" or an empty name
// starts in "Sounds". The root has to be set first, as the start folder is tested against it.
void FolderList::SetRoot(const std::string& root, const std::string& startFile)
{
    rootFolder_ = TrimTrailingSeparators(StripParentSteps(root));
    const std::string start = TrimTrailingSeparators(ParentFolderOf(StripParentSteps(startFile)));
    currentFolder_ = !start.empty() && IsFolderInside(start, rootFolder_) ? start : rootFolder_;
    Refresh();
}

// Lists the current folder and then passes it to the file list beside it, which is found by name
// in the parent. While the list has no parent, that last step is skipped. It does not call
// onFolderChanged; that is left to the methods that move to another folder.
void FolderList::Refresh()
{
    Clear();
    std::vector<std::string> names;
    if (fileManager)
        fileManager->ListFolders(currentFolder_, names, -1);
    for (const std::string& name : names)
        if (name != "." && name != "..")
            AddItem(name);
    // The row for going up is offered only below the root.
    if (!EqualsNoCase(currentFolder_, rootFolder_))
        AddItem(kUpRow);
    Sort();
    SetSelection(0, false);
    if (auto* owner = dynamic_cast<Container<Primitive>*>(parent))
        if (auto* files = dynamic_cast<FilesList*>(owner->FindChild(kFilesListName))) {
            files->folder = currentFolder_;
            files->Refresh();
        }
}

// The up row is left to GoUp, which refreshes and notifies by itself. Other rows are folder names
// and are appended to the current path; an empty path takes the name alone, so that it gets no
// leading backslash.
void FolderList::OpenSelected()
{
    const std::string row = GetItemText(selected);
    if (row.empty())
        return;
    if (row == kUpRow) {
        if (!GoUp()) {
            ShowMessageBox(TranslateText("nope"), TranslateText("Folder access denied"));
            Refresh();
        }
        return;
    }
    currentFolder_ = currentFolder_.empty() ? row : StringPrintf("%s\\%s", currentFolder_.c_str(), row.c_str());
    Refresh();
    if (onFolderChanged)
        onFolderChanged(*this);
}

// Refuses at the root or outside it and changes nothing then. A parent that would fall outside the
// root is replaced by the root.
bool FolderList::GoUp()
{
    if (EqualsNoCase(currentFolder_, rootFolder_) || !IsFolderInside(currentFolder_, rootFolder_)) {
        WriteLog("Folder list: \"%s\" is the root; not going above it\n", currentFolder_.c_str());
        return false;
    }
    currentFolder_ = ParentFolderOf(currentFolder_);
    if (!IsFolderInside(currentFolder_, rootFolder_))
        currentFolder_ = rootFolder_;
    Refresh();
    if (onFolderChanged)
        onFolderChanged(*this);
    return true;
}

// Takes Enter only while this list has the keyboard focus, so that Enter in the name box does not
// open a folder. Other keys go to the base class.
int FolderList::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (value != 0 && (code == kKeyEnter || code == kKeyNumpadEnter) && GetKeyboardFocus() == this) {
        OpenSelected();
        return 1;
    }
    return FlimbsListBox::OnKey(value, code, shift, device);
}

Primitive* FolderList::OnWheel(int up)
{
    constexpr int kRowsAWheelStep = 3;
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    if (!visible || !PointInRect(x, y))
        return FlimbsListBox::OnWheel(up);
    // Each round asks for the row just outside the visible part and reads the top index anew, so
    // the steps add up. With top row 4 and 10 visible rows, wheeling down first asks for row 14.
    for (int row = 0; row < kRowsAWheelStep; ++row)
        EnsureVisible(up ? topIndex - 1 : topIndex + visibleRows);
    return this;
}

// ---- FilesList

FilesList::FilesList() = default;

// Runs the patterns, separated by "|", one after another and skips names already found in the
// list, so a file that matches two patterns appears once. Afterwards the remembered name is
// selected if it is present, otherwise the first row.
void FilesList::Refresh()
{
    Clear();
    if (fileManager) {
        for (const std::string& pattern : SplitString(patterns, "|")) {
            if (pattern.empty())
                continue;
            std::vector<std::string> names;
            fileManager->ListFiles(folder.empty() ? pattern : StringPrintf("%s\\%s", folder.c_str(), pattern.c_str()),
                                   names, -1);
            for (const std::string& name : names)
                if (FindText(-1, name) < 0)
                    AddItem(name);
        }
    }
    Sort();
    const int remembered = rememberedName.empty() ? -1 : FindText(-1, rememberedName);
    SetSelection(remembered >= 0 ? remembered : 0, true);
    if (selected >= 0)
        EnsureVisible(selected);
}

// ---- FilePicker

FilePicker::FilePicker(const std::string& currentFile, std::function<void(const std::string& filename)> onOpen)
    : onOpen_(std::move(onOpen))
{
    SetName(kWindowName);
    SetTitle(TranslateText(kWindowName).c_str());
    draggable = 1;
    FlimbsLayoutEngine layout(Client());
    const float margin = DesignUnitsX(10.0f);
    layout.SetMargins(margin, DesignUnitsY(10.0f), margin, DesignUnitsY(10.0f));
    layout.AddLabel(TranslateText("Folders"), "folders_label", false);
    layout.NewRow();
    auto folders = std::make_unique<FolderList>();
    folders->SetSize(DesignUnitsX(kPickerListWidth), DesignUnitsY(kPickerListHeight));
    // The plain pointers to the lists and the preview are taken before ownership moves to the
    // layout; the window's methods work through them.
    folders_ = folders.get();
    layout.AddControl(std::move(folders), "folder_list");
    layout.NewRow();
    layout.AddLabel(TranslateText("Available files"), "files_label", false);
    layout.NewRow();
    auto files = std::make_unique<FilesList>();
    files->SetSize(DesignUnitsX(kPickerListWidth), DesignUnitsY(kPickerListHeight));
    files->patterns = kSoundPatterns;
    files_ = files.get();
    layout.AddControl(std::move(files), kFilesListName);
    layout.NewRow();
    auto preview = std::make_unique<PrimContainer>();
    preview->SetSize(DesignUnitsX(kPickerPreviewSize), DesignUnitsY(kPickerPreviewSize));
    preview_ = preview.get();
    layout.AddControl(std::move(preview), "preview_area");
    layout.NewRow();
    layout.AddLabel(TranslateText("Filename"), "filename_label", false);
    layout.NewRow();
    if (EditBox* name = layout.AddEditBox("filename", std::string(), false))
        name->SetSize(DesignUnitsX(kPickerListWidth), -999.0f);
    layout.NewRow();
    if (TextButton* cancel = layout.AddButton(TranslateText("Cancel"), "close_but", -1))
        cancel->onClick = [](Primitive*, Button* button) { button->DeactivateOwningWindow(); };
    if (TextButton* ok = layout.AddButton(TranslateText("OK"), "open", -1))
        ok->onClick = [this](Primitive*, Button*) { Accept(); };
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);

    // Attached once the controls exist, because the handlers use the file list, the preview and
    // the name box.
    folders_->onFolderChanged = [this](FolderList&) { OnFolderChanged(); };
    folders_->onDoubleClick = [this](Primitive*) { folders_->OpenSelected(); };
    files_->onSelectionChanged = [this](Primitive*) { OnFileSelected(); };
    folders_->SetRoot("Sounds", currentFile);
    // SetRoot does not call onFolderChanged, so the file list is given its folder explicitly here.
    OnFolderChanged();
}

// A previewed sound plays as music and would go on after the window is gone.
FilePicker::~FilePicker() { soundManager.StopMusic(); }

std::string FilePicker::FileName()
{
    Primitive* box = FindChild("filename");
    return box ? box->GetText() : std::string();
}

void FilePicker::OnFolderChanged()
{
    files_->folder = folders_->CurrentFolder();
    files_->Refresh();
}

// The name box is set and the old preview removed before the early return, so a folder without
// files clears both. A selection replaces text typed into the box.
void FilePicker::OnFileSelected()
{
    const std::string name = files_->GetItemText(files_->selected);
    // Gives "Sounds\rain.ogg" for folder "Sounds"; with no folder or no name the separator is left
    // out.
    const std::string path = files_->folder.empty() || name.empty() ? name : files_->folder + "\\" + name;
    if (Primitive* box = FindChild("filename"))
        box->SetText(path);
    preview_->ClearChildren(false);
    if (name.empty())
        return;
    const float side = preview_->GetSizeVirtual().x;
    auto showPicture = [this, side](const std::string& picture) {
        auto image = std::make_unique<ScreenImage>(picture);
        image->SetName("PREVIEW_IMG");
        image->SetSize(side, side);
        preview_->AddChild(image.release());
    };
    if (ContainsNoCase(name, ".ogg")) {
        showPicture(kSoundIcon);
        soundManager.StopMusic();
        soundManager.PlayMusic(path, false, true, 1.0f);
    } else if (ContainsNoCase(name, ".jpg") || ContainsNoCase(name, ".png")) {
        showPicture(path);
    }
}

// The text and the callback are copied first, because closing the window may destroy it along with
// its members. The callback runs after the closing and must therefore use the local copy.
void FilePicker::Accept()
{
    const std::string chosen = FileName();
    auto handler = onOpen_;
    Deactivate();
    if (handler)
        handler(chosen);
}

FilePicker* OpenFilePicker(const std::string& currentFile, std::function<void(const std::string& filename)> onOpen)
{
    auto* picker = new FilePicker(currentFile, std::move(onOpen));
    picker->UpdateAbsolutePosition();
    picker->AdjustSize(3, 0.0f, 0.0f);
    const FloatPoint size = picker->GetSizeVirtual();
    picker->SetPosition(500.0f - size.x / 2.0f, 500.0f - size.y / 2.0f);
    OpenWindow(picker, true);
    // With the focus on the folder list, Enter opens a folder at once, as OnKey asks for that
    // focus.
    SetKeyboardFocus(picker->Folders());
    return picker;
}
