// Stand-ins for the editor's asset tools (help, primitive viewer, options, tools, backups):
// each logs and gives an empty window under the tool bar row's name, so that the tool bar
// opens and closes it as it will the real one.
// Seam: the editor's asset tools (help window, primitive viewer, options and tools windows,
// backup list) replace these bodies.
#include "editor/EditorServices.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/FlimbsWindow3.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"

namespace {

PrimContainer* EmptyToolWindow(const char* name)
{
    WriteLog("The editor's \"%s\" window is not available yet; an empty one stands in\n", name);
    auto* window = new FlimbsWindow3a;
    window->SetName(name);
    window->SetTitle(TranslateText(name).c_str());
    window->draggable = 1;
    window->SetSize(DesignUnitsX(300.0f), DesignUnitsY(160.0f));
    return window;
}

} // namespace

PrimContainer* OpenEditorHelpWindow()
{
    return EmptyToolWindow("Help");
}

PrimContainer* OpenPrimViewer(PrimContainer* parent, std::function<void(const std::string& image)>,
                              const std::string&, const std::string& title, int, bool)
{
    PrimContainer* window = EmptyToolWindow(title.c_str());
    window->SetPosition(50.0f, 500.0f);
    if (parent)
        parent->AddChild(window);
    else
        OpenWindow(window, true);
    return window;
}

PrimContainer* OpenEditorOptions()
{
    return EmptyToolWindow("Editor Options");
}

PrimContainer* OpenEditorTools()
{
    return EmptyToolWindow("Editor Tools");
}

PrimContainer* BuildLoadBackupWindow()
{
    return EmptyToolWindow("Load Backup");
}
