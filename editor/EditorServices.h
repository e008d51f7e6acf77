#pragma once
// Opening a level in the level editor from the command line, and the front end's ways into
// the editor. (Whether the editor is open: levelmodel/EditorPicking.h; what the simulation
// asks of the editor's screens: game/GameHooks.h.)
#include <cstdint>
#include <string>

// Loads the level into the editor's map and opens the editor. False on failure.
bool EditLevel(const std::string& levelFile);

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

// Seam: what the editor screen asks of the editor HUD's windows. The HUD installs the handlers;
// until then each call does nothing (the terrain picker logs).
#include <functional>
class Primitive;
struct EditorWindowHooks {
    // Closes the HUD's tool windows of the row (0: all of them).
    std::function<void(int row)> closeEditorWindows;
    // Shows a morph row of the group settings panel again, without notification.
    std::function<void(Primitive* row)> refreshMorphRow;
    // Insert: the "Add Terrain" picker.
    std::function<void()> showTerrainPicker;
};
void SetEditorWindowHooks(EditorWindowHooks hooks);
void CloseEditorWindows(int row);
void RefreshEditorMorphRow(Primitive* row);
void ShowTerrainPicker();

// The editor's file chooser (game/GameHooks.h): sounds open the file picker, pictures the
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
