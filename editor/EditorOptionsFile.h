#pragma once
// The editor options file, "Cache\Settings\editor.cfg": root "editor_options", one child
// per switch ("%d"), gzip at level 9; the cloud keeps a copy under the plain name
// "editor.cfg".
class EditorScreen;
class MapEditor;
struct EditorOptions;

extern const char* const kEditorOptionsPath;

// Reads the file into the screen's options; a file that cannot be read (missing, broken,
// another root) leaves the defaults with a log line. A missing or zero "gridResolution"
// becomes 16; any spacing is kept within 1..256. Rebuilds the grid and, the first time in a
// run, adds "Welcome back!" to the editor's messages. True when the file was read.
bool LoadEditorOptions(MapEditor& editor, EditorScreen& screen);
// Writes the file and its cloud copy. False (logged) when it cannot be written.
bool SaveEditorOptions(const EditorOptions& options);
