#pragma once
// The level's size in the editor (its "width" and "height" fields) and the HUD's resize, and
// the group settings between the model's eight group records and the "Group Settings" panel.
#include <cstdint>

class EditorScreen;
class MapEditor;
class Primitive;

// Grows or shrinks the level by (dw, dh): refused with a message below 1024x768 or off the
// 128 grid (the fields stay as they were); else the landscape takes the size, the objects
// move by the resize modes, the fields and the grid follow and the sky is refitted.
// True when the size changed.
bool ResizeLevel(MapEditor& editor, EditorScreen& screen, int32_t dw, int32_t dh);
// Sets the fields and rebuilds the grid.
void SetEditorLevelSize(MapEditor& editor, EditorScreen& screen, int32_t width, int32_t height);

// The panel's "GroupSelector" names the group; nothing without one chosen.
void ShowGroupSettings(MapEditor& editor, const EditorScreen& screen, Primitive* panel);
void ReadGroupSettings(MapEditor& editor, EditorScreen& screen, Primitive* panel, bool skipMorphs);
