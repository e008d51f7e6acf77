#pragma once
// The editor's browser of terrain images, user sets and assemblies ("PRIM_VIEWER"): the
// pictures of a folder under Graphics, of a set in User\Sets or of User\Assemblies; a name
// search over Graphics\Primitives; insertion of the chosen image, or, for a chooser with a
// pick handler, the chosen file handed back. User sets are "User\Sets\<name>.xml", root
// "files" with one "file" per image.
#include "gui/FlimbsWindow3.h"

#include <functional>
#include <string>
#include <vector>

class ComboBox;
class EditBox;
class FlimbsListBox;
class FolderList;
class ThumbControl;
class ThumbnailViewer;

class FlimbsPrimViewer;
using PrimPickHandler = std::function<void(FlimbsPrimViewer& viewer, ThumbControl& thumb)>;

// Set and assembly names become file names: refused when empty, holding a separator, ".."
// or a character that level names may not hold.
bool IsValidAssetName(const std::string& name);
std::string SetFilePath(const std::string& setName);
// The files a set lists, in order; entries outside the game folders are left out and a set
// that does not read gives none (each with a log line).
std::vector<std::string> ReadUserSet(const std::string& setName);

class FlimbsPrimViewer : public FlimbsWindow3a {
public:
    static constexpr const char* kWindowName = "PRIM_VIEWER";
    static constexpr const char* kRootFolder = "Graphics";
    static constexpr const char* kSearchFolder = "Graphics\\Primitives";
    enum Mode { kImages = 0, kSets = 1, kAssemblies = 2 };
    enum SelectMode { kInsert = 0, kAddToSet = 1, kDeleteFromSet = 2 };

    FlimbsPrimViewer(const std::string& startFolder, PrimPickHandler pick, bool spriteSheets, const std::string& title,
                     bool allowAssemblies);
    ~FlimbsPrimViewer() override;

    // 78 (keypad +) adds to the active set, Escape closes, Backspace goes up a folder, Tab
    // moves the focus between the folders and the pictures, Ctrl+C copies the file name.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    void Update() override;

    void ApplyViewerMode();
    void RefreshViewer();
    void SearchPrimitives(const std::string& text);
    void ActivateThumbnail(Primitive* sender);
    // Each answers whether it changed anything.
    bool AddImageToActiveSet();
    bool RemoveImageFromSet();
    bool CreateSet(const std::string& name);
    bool DeleteSelectedSet();
    bool DeletePendingAssembly();
    void FillActiveSetCombo();
    // Ctrl+C: the name field's text to the clipboard; false (clipboard kept) when empty.
    bool CopySelectedName();

    int CurrentMode() const { return mode_; }
    void SetMode(int mode);
    void SetSelectMode(int selectMode);
    std::string ActiveSet() const { return activeSet_; }
    std::string SelectedSet() const;
    ThumbnailViewer* Grid() const { return grid_; }
    FolderList* Folders() const { return folders_; }
    FlimbsListBox* SetsList() const { return sets_; }
    ComboBox* ActiveSetCombo() const { return activeSetCombo_; }
    // The text of the selected file's name field.
    std::string SelectedName() const;

private:
    void FillSetsList();
    // The line under the pictures says what a double-click does in the select mode.
    void ShowHint();
    void ShowNames(const std::vector<std::string>& names);
    int SelectModeIndex() const;

    int mode_ = kImages;
    PrimPickHandler pick_;
    FolderList* folders_ = nullptr;
    FlimbsListBox* sets_ = nullptr;
    ComboBox* modeCombo_ = nullptr;
    ComboBox* selectModeCombo_ = nullptr;
    ComboBox* activeSetCombo_ = nullptr;
    EditBox* searchBox_ = nullptr;
    EditBox* nameField_ = nullptr;
    Primitive* hint_ = nullptr;
    ThumbnailViewer* grid_ = nullptr;
    std::string activeSet_;
    std::string pendingAssembly_;
    std::string selectAfterRefresh_;
    std::string shownSearch_; // the search whose results the grid shows; empty: none
    bool refreshPending_ = false;
};

// The open viewer, or null (cleared when it goes).
FlimbsPrimViewer* OpenPrimViewerInstance();
// Makes the viewer named and titled `title` at (50, 500) and adds it to the parent, or opens
// it as a top-level window without one. An open viewer is closed first.
FlimbsPrimViewer* OpenPrimViewer(PrimContainer* parent, PrimPickHandler pick, const std::string& startFolder,
                                 const std::string& title, bool spriteSheets, bool allowAssemblies);
