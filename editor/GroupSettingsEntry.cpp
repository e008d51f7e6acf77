/*
 * Reveals the group settings window the editor already holds and refills it from the selected
 * group, or logs when there is none.
 */
#include "app/Log.h"
#include "editor/EditorServices.h"
#include "editor/GroupSettingsWindow.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"

void OpenGroupSettingsWindow()
{
    GroupSettingsWindow* window = FindGroupSettingsWindow(Editor());
    if (!window) {
        WriteLog("The group settings window cannot open: the editor has not built it\n");
        return;
    }
    window->visible = 1;
    window->highlight = 1;
    window->ShowSelectedGroup();
}
