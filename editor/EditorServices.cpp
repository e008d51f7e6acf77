/*
 * Turns a level file name into a path, loads that level into the one editor map and puts the
 * editor on screen. The editor's screen is installed before the load, and only a successful load
 * reaches the view centring and OpenWindow. The remaining functions pass requests on, and the
 * morph row refresh goes through a handler that another window installs.
 */
#include "editor/EditorServices.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorWindows.h"
#include "editor/LevelSettingsWindow.h"
#include "editor/PackageCreator.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"

bool EditLevel(const std::string& levelFile, std::string* reason)
{
    InstallEditorScreen();
    const std::string path = MakeLevelPath(levelFile);
    if (path.empty()) {
        if (reason)
            *reason = "It is not a level file name.";
        return false;
    }
    MapEditor& editor = Editor();
    editor.Open();
    std::string said;
    if (!LoadLevelIntoMap(editor, path, &said)) {
        WriteLog("The level editor could not open [%s]\n", path.c_str());
        // The map was already opened for the load, so a failed load has to reset it here before
        // returning.
        editor.Reset();
        if (reason)
            *reason = said;
        return false;
    }
    SetTestedLevel(GetFileTitle(path, true));
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->ClearChanges();
    TheEditorScreen().CentreViewOn(editor, editor.viewX, editor.viewY, editor.viewZoom);
    OpenWindow(&editor, false);
    WriteLog("Level editor: editing [%s] (%zu primitives, %zu traps, %zu flimbs)\n", path.c_str(),
             editor.Primitives().size(), editor.Traps().size(), editor.Flimbs().size());
    // A load that succeeds can still leave text in `said`. It is shown once the editor's window is
    // open, and the answer stays true.
    if (!said.empty())
        ShowMessageBox("Warning", said, {}, true);
    return true;
}

bool EnterLevelEditor()
{
    return ShowLevelEditorStartMenu();
}

PrimContainer* CreatePackageCreatorWindow()
{
    return new PackageCreator();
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

void RefreshEditorMorphRow(Primitive* row)
{
    if (row && WindowHooks().refreshMorphRow)
        WindowHooks().refreshMorphRow(row);
}
