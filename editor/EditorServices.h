#pragma once
// Opening a level in the level editor from the command line, and the front end's ways into
// the editor. (Whether the editor is open: levelmodel/EditorPicking.h; what the simulation
// asks of the editor's screens: world/GameHooks.h.)
#include <cstdint>
#include <string>

// Loads the level into the editor's map and opens the editor. False on failure, with the
// reason for the player in `reason` when asked; what the read changed is shown in a box.
bool EditLevel(const std::string& levelFile, std::string* reason = nullptr);

// The front end's ways into the editor and its tools. Until the editor exists each logs and
// gives its "not opened" answer, and the front end stays where it was.
class PrimContainer;
// Enters the level editor through the menu backdrop; false when it could not be opened.
bool EnterLevelEditor();
// The level-package creator window, built but not opened; null when there is none.
PrimContainer* CreatePackageCreatorWindow();
// While a level started from the editor runs: loads the level being edited back into the
// editor's map, returns to the editor and answers true. False otherwise.
bool ReturnToEditorFromTestPlay();
// Shows the editor's resident "Group Settings" window again, filled from the selected group.
void OpenGroupSettingsWindow();

// What the editor screen asks of the group settings window: a morph row shown again,
// without notification. The group settings window installs the handler; until then the
// call does nothing.
#include <functional>
class Primitive;
struct EditorWindowHooks {
    std::function<void(Primitive* row)> refreshMorphRow;
};
void SetEditorWindowHooks(EditorWindowHooks hooks);
void RefreshEditorMorphRow(Primitive* row);

// The tool bar's windows (editor/EditorToolBar.h): closes every one of them; true when the
// window of the row was open (so that the caller's press only closed it).
bool CloseEditorWindows(int row);
// Insert and the tool bar's F3: the "Add Terrain" picker.
void ShowTerrainPicker();

// The editor's file chooser (world/GameHooks.h): sounds open the file picker, pictures the
// primitive viewer, whose pick hands back the file (and a sprite sheet's frame size and rate).
enum class ChooserKind : uint8_t;
struct ChosenFile;
void OpenEditorChooser(ChooserKind kind, const std::string& title, const std::string& startFolder,
                       std::function<void(const ChosenFile& chosen)> handler);
// Installs it as the simulation's chooser hook.
void InstallEditorFileChooser();
// The tool bar's "Add Terrain" and Insert: the primitive viewer at the editor's primitive
// folder, inserting what is picked.
class FlimbsPrimViewer;
FlimbsPrimViewer* OpenTerrainViewer();

// The tool bar's windows of the editor's asset tools (bodies: EditorToolWindows.cpp,
// EditorHelpWindow.cpp). The options and tools windows are built, not added: the tool bar
// adds them to the editor.
class FlimbsWindow3b;
class EditorHelpWindow;
FlimbsWindow3b* OpenEditorOptions();
FlimbsWindow3b* OpenEditorTools();
void RestoreBackup();
// The help, centred on the screen and added to the editor.
EditorHelpWindow* OpenEditorHelp();

// The "Group Settings" window made visible (and kept: it lives as long as the editor screen).
void OpenGroupSettingsWindow();
