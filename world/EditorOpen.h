#pragma once
// Whether the level editor is open: the traps draw their editor marks and the flimbs take
// no fall damage while it is. The editor's model sets it (levelmodel/MapEditor.cpp) as its
// current editor opens and closes.

// True while the level editor is open: while its undo history exists.
bool LevelEditorOpen();
void SetLevelEditorOpen(bool open);
