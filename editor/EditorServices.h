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

// The "Group Settings" window made visible (and kept: it lives as long as the editor screen).
void OpenGroupSettingsWindow();

// The editor's asset tools that the tool bar opens. Each returns its window, not yet placed
// nor added to the editor (the primitive viewer adds itself to the parent), or null.
class PrimContainer;
// The "Help" window.
PrimContainer* OpenEditorHelpWindow();
// The primitive viewer: named and titled with the title, placed and added to the parent (a
// top-level window without one); the pick handler (none: insert the terrain) gets the image.
PrimContainer* OpenPrimViewer(PrimContainer* parent, std::function<void(const std::string& image)> pick,
                              const std::string& startFolder, const std::string& title, int thumbnailOption,
                              bool allowAssemblies);
PrimContainer* OpenEditorOptions();
PrimContainer* OpenEditorTools();
// The "Load Backup" window, filled.
PrimContainer* BuildLoadBackupWindow();
