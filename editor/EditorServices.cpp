#include "editor/EditorServices.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorWindows.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "gui/WindowList.h"
#include "levelmodel/MapEditor.h"

bool EditLevel(const std::string& levelFile)
{
    InstallEditorScreen();
    const std::string path = MakeLevelPath(levelFile);
    if (path.empty())
        return false;
    MapEditor& editor = Editor();
    editor.Open();
    if (!LoadLevelIntoMap(editor, path)) {
        WriteLog("The level editor could not open [%s]\n", path.c_str());
        editor.Reset();
        return false;
    }
    SetTestedLevel(GetFileTitle(path, true));
    TheEditorScreen().CentreViewOn(editor, editor.viewX, editor.viewY, editor.viewZoom);
    OpenWindow(&editor, false);
    WriteLog("Level editor: editing [%s] (%zu primitives, %zu traps, %zu flimbs)\n", path.c_str(),
             editor.Primitives().size(), editor.Traps().size(), editor.Flimbs().size());
    return true;
}

bool EnterLevelEditor()
{
    return ShowLevelEditorStartMenu();
}

PrimContainer* CreatePackageCreatorWindow()
{
    WriteLog("Cannot open the package creator: no level editor available\n");
    return nullptr;
}

bool ReturnToEditorFromTestPlay()
{
    return false; // no level is ever started from the editor yet
}

namespace {

EditorWindowHooks& WindowHooks()
{
    static EditorWindowHooks hooks;
    return hooks;
}

} // namespace

void SetEditorWindowHooks(EditorWindowHooks hooks)
{
    WindowHooks() = std::move(hooks);
}

void CloseEditorWindows(int row)
{
    if (WindowHooks().closeEditorWindows)
        WindowHooks().closeEditorWindows(row);
}

void RefreshEditorMorphRow(Primitive* row)
{
    if (row && WindowHooks().refreshMorphRow)
        WindowHooks().refreshMorphRow(row);
}

void ShowTerrainPicker()
{
    if (WindowHooks().showTerrainPicker)
        WindowHooks().showTerrainPicker();
    else
        OpenTerrainViewer();
}
