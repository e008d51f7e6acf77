#pragma once
// The editor's tool bar: its eleven rows (button image, name and tooltip, key, whether the
// window is kept, command), the closing of the tool bar's windows, and the commands: help,
// level settings, terrain, contraptions, group settings, options, tools, test play, save,
// backups and leaving the editor.
#include <array>
#include <string>

class Button;
class Primitive;
class PrimContainer;

struct EditorToolBarRow {
    const char* image; // in "Graphics\HUD\LevelEditor\"
    // The tooltip, and the name under which the row's window is found in the editor.
    const char* name;
    int key;   // keyboard scan code
    bool keep; // the window is only hidden when closed
    void (*command)();
};

constexpr int kToolBarRows = 11;
constexpr int kLevelSettingsToolRow = 1;
constexpr int kGroupSettingsToolRow = 4;
constexpr const char* kToolBarFolder = "Graphics\\HUD\\LevelEditor\\";
const std::array<EditorToolBarRow, kToolBarRows>& EditorToolBar();
// The row of a scan code, or -1 (F11 and every key beyond F1..F10, F12).
int ToolBarRowOfKey(int code);
// "Name (KEY)" with the keyboard's name of the row's key.
std::string ToolBarTooltip(const EditorToolBarRow& row);
// The eleven image buttons in one row.
PrimContainer* BuildToolBar();

// The window of a row shown again (kept windows), highlighted.
void ShowKeptEditorWindow(const char* name);

void ShowHelpWindow();
void ShowLevelSettings();
void ShowAddTrapWindow();
void ShowGroupSettings();
void ShowEditorOptions();
void ShowEditorTools();
void StartTestPlay();
void SaveLevelCommand();
void ShowBackupList();
void ExitEditor();
// The yes of the "File Exists" question: saves with overwrite.
void OnOverwriteConfirmed(Button* button);
// Leaves the editor: "touchscreen" back, the editor closed, its start menu shown.
void LeaveEditor();
// Closing the game's window: true when nothing would be lost; with unsaved changes in the
// editor, asks as Exit does (Yes saves and quits, No quits, the close box stays) and false.
bool EditorAllowsClose();
