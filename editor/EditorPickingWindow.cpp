/*
 * Opens a small window with one button that hands the editor's current selection to a callback and
 * then closes. InstallEditorPickingWindow puts the opener into the game hooks, so callers reach it
 * through there and get false while no level editor is open.
 */
#include "editor/EditorPickingWindow.h"

#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"

#include <memory>

namespace {

constexpr const char* kPickingWindowName = "EditorPickingWindow";

} // namespace

bool OpenEditorPickingWindow(const SelectionWindowSpec& spec, EditorSelectionHandler onDone)
{
    if (!LevelEditorOpen())
        return false;
    // An earlier picking window is closed first, so its callback cannot be triggered alongside the
    // new one.
    if (Primitive* open = FindOpenWindow(kPickingWindowName))
        open->Deactivate();
    auto window = std::make_unique<LayoutPanel>();
    window->SetName(kPickingWindowName);
    window->SetTitle(spec.title.c_str());
    if (spec.margins > 0.0f)
        window->Engine().SetMargins(spec.margins, spec.margins, spec.margins, spec.margins);
    TextButton* button = window->AddButton(spec.caption, spec.key, nullptr);
    if (button) {
        if (spec.width > 0.0f) {
            float width = 0.0f, height = 0.0f;
            // The current size is read so that only the width changes and the height is kept.
            button->GetSize(&width, &height);
            button->SetSize(spec.width, height);
        }
        // The button's handler keeps a plain pointer, since the unique_ptr gives the window up at
        // OpenWindow.
        LayoutPanel* self = window.get();
        button->onClick = [self, onDone = std::move(onDone)](Primitive*, Button*) {
            // The selection is copied first: the handler may change it.
            const std::vector<MapObject*> selection = GetSelectedObjects();
            if (onDone)
                onDone(selection);
            self->Deactivate();
        };
    }
    window->Finish();
    OpenWindow(window.release(), true);
    return true;
}

void InstallEditorPickingWindow()
{
    CurrentGameHooks().openTrapSelectionWindow = OpenEditorPickingWindow;
}
