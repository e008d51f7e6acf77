// The tool bar's way to the "Group Settings" window.
// Seam: the group settings window replaces this body; until then a resident window of that
// name is shown when there is one.
#include "editor/EditorServices.h"

#include "app/Log.h"
#include "levelmodel/MapEditor.h"

void OpenGroupSettingsWindow()
{
    if (Primitive* window = Editor().FindChild("Group Settings")) {
        window->SetVisible(1);
        window->highlight = 1;
        return;
    }
    WriteLog("The group settings window is not available in this editor\n");
}
