#pragma once
// The editor's small windows and its way in: the game mode's options, the level tags, the
// resident windows built with the editor screen, the start menu and the mode icons.
#include <string>
#include <vector>

class MapEditor;
class PrimContainer;
class Primitive;

// "Graphics\Menu\GameMode\<icon name>.png" of a mode index 0..6; empty for any other.
std::string GetGameModeIconPath(int modeIndex);

// The "Gamemode Options" window of the level settings' mode, at the mouse; null without a
// mode object.
PrimContainer* OpenGameModeOptions(Primitive* control);

// The tags the editor offers: the level defaults' root-level "tags" text split at commas,
// line feeds and tabs, empty pieces dropped. Without a root: none, with a log line.
std::vector<std::string> OfferedLevelTags();
// The "Level Tags" window, added to the editor on top.
PrimContainer* OpenLevelTags();
// Its accept handler: the selected row joins the level's "tags" (once) and the window closes.
void AddSelectedTag(Primitive* control);

// The editor's resident windows, once per editor screen: the level settings window (and the
// windows that come with it). Nothing when they exist.
void BuildEditorWindows(MapEditor& editor);

// The start menu "premap_menu" in the menu backdrop; false when it could not be shown.
bool ShowLevelEditorStartMenu();
// The start menu's "New": an empty level from the template "Level\new.flevel" in the
// editor, the editor opened, of the type given (0 single-player, 1 multiplayer). False
// (with a message) when the template cannot be read.
bool StartNewLevel(int fileType = 0);
