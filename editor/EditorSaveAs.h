#pragma once
// "Save As": a dialog that asks the level's file name and type and saves under them. F9
// opens it instead of saving while the level has no legal file name yet (a new level, or a
// sample whose name holds a refused character); the level settings' "Save As" opens it at
// any time, which is how a copy of a level is made.
#include <string>

class MapEditor;
class PrimContainer;

constexpr const char* kSaveAsDialogName = "save_as_dialog";

// True while the level's "LevelName" is empty or holds a refused character.
bool LevelNeedsFileName(const MapEditor& editor);
// The name the dialog offers: the level's own when legal, its legal form when not, else
// one made from the title.
std::string SuggestedFileName(const MapEditor& editor);
// Opens the dialog (one at a time) over the editor's view; returns it.
PrimContainer* OpenSaveAsDialog(MapEditor& editor);
// The dialog's Save: a refused or empty name is said and kept for correcting; else the
// level takes the name and type and is saved (an existing file asks first). True when saved.
bool AcceptSaveAs(MapEditor& editor, const std::string& name, int fileType);
