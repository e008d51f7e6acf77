#pragma once
// The in-game file picker: a folder list confined to a root folder, a list of the files of
// the current folder that match the picker's patterns, a preview (the picture of an image,
// the sound icon and playback of an Ogg sound) and the chosen file's name. The folder list
// also drives the primitive viewer.
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsWindow3.h"

#include <functional>
#include <string>

// "Folder\\Sub" lies inside "Folder" (or is it), compared by whole components, ignoring case.
bool IsFolderInside(const std::string& folder, const std::string& root);
// The text with every "..\" (and "../") taken out.
std::string StripParentSteps(std::string path);

// The sub-folders of the current folder, with "<UP>" first below the root.
class FolderList : public FlimbsListBox {
public:
    static constexpr const char* kUpRow = "<UP>";

    FolderList();
    // The start folder is the start file's folder when it lies inside the root, else the root.
    void SetRoot(const std::string& root, const std::string& startFile);
    // Lists the sub-folders, selects the first row and refreshes the sibling "PrimList".
    void Refresh();
    // Enters the selected folder, or goes up on "<UP>" (refused at the root).
    void OpenSelected();
    // One folder up; false (nothing changes) at the root.
    bool GoUp();
    // Enter opens the selected row; other keys as the list's.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    // Under the pointer the wheel scrolls the rows, keys or not; else as the list's.
    Primitive* OnWheel(int up) override;

    const std::string& CurrentFolder() const { return currentFolder_; }
    const std::string& RootFolder() const { return rootFolder_; }

    std::function<void(FolderList& list)> onFolderChanged;

private:
    std::string currentFolder_;
    std::string rootFolder_;
};

// The files of a folder that match "|"-separated patterns ("*.wav|*.ogg").
class FilesList : public FlimbsListBox {
public:
    FilesList();
    // Lists the files, sorted ignoring case; selects the remembered name when present, else
    // the first row.
    void Refresh();

    std::string patterns;
    std::string folder;
    std::string rememberedName;
};

// The "Open File Dialog" window. "OK" (key "open") hands the "filename" text to `onOpen`
// and closes the picker; "Cancel" ("close_but") only closes it. Closing stops the music of
// a previewed sound.
class FilePicker : public FlimbsWindow3a {
public:
    static constexpr const char* kWindowName = "Open File Dialog";
    static constexpr const char* kSoundPatterns = "*.wav|*.ogg|*.mp3";

    FilePicker(const std::string& currentFile, std::function<void(const std::string& filename)> onOpen);
    ~FilePicker() override;

    FolderList* Folders() const { return folders_; }
    FilesList* Files() const { return files_; }
    // The "filename" text.
    std::string FileName();
    // The file list's selection became the chosen file: name, preview, music.
    void OnFileSelected();
    // "OK": the handler gets the file name, then the picker closes.
    void Accept();

private:
    void OnFolderChanged();

    FolderList* folders_ = nullptr;
    FilesList* files_ = nullptr;
    PrimContainer* preview_ = nullptr;
    std::function<void(const std::string& filename)> onOpen_;
};

// Makes the picker for the current file (may be empty), centred, and opens it.
FilePicker* OpenFilePicker(const std::string& currentFile, std::function<void(const std::string& filename)> onOpen);
