#pragma once
// Opening a level in the level editor from the command line, and the front end's ways into
// the editor. (Whether the editor is open: levelmodel/EditorPicking.h; what the simulation
// asks of the editor's screens: game/GameHooks.h.)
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
// Shows the editor's resident "Group Settings" window again, filled from the selected group.
void OpenGroupSettingsWindow();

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
