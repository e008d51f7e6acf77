#pragma once
// The small picking window of the traps' panels ("Select Trap(s)", "Select Terrain", "Select
// Traps"): one button that hands the editor's selection, in selection order, to the panel's
// handler and closes the window. The designer selects in the map meanwhile as usual.
#include "world/GameHooks.h"

// Opens the window (one at a time: an open one is replaced); false when the editor is closed.
bool OpenEditorPickingWindow(const SelectionWindowSpec& spec, EditorSelectionHandler onDone);
// Installs it as the simulation's picking-window hook.
void InstallEditorPickingWindow();
