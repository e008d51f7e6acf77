#pragma once
// Saving the level being edited: the rule checks every playable level must pass, the file
// name from the level's settings, the level document, numbered backups under
// "Cache\LevelBackups\", the read-only refusal, the test copy
// "Level\editor-test-level.flevel" and its checkpoints.
#include <cstdint>
#include <string>

class MapEditor;
class MapObject;
struct LevelDescription;

// Validation parts: the rule checks and the image checks.
constexpr int kValidateRules = 1;
constexpr int kValidateImages = 2;
constexpr int kValidateAll = kValidateRules | kValidateImages;

// What the editor's save path tells the user: shown in a message box by default; tests
// install a recorder. Each message is also logged.
struct EditorSaveMessage {
    std::string title;
    std::string text;
};

// "<type>_<mode>_<name>" of the level's settings, with ".flevel" when asked: type "s", "m"
// or "f" of "filetype", the mode's short code, "LevelName".
std::string MakeLevelFileName(const MapEditor& editor, bool withExtension);
// The first ten characters with each forbidden one made "-", then "-" and a random code.
std::string SanitizeFileName(const std::string& text);
// False when the name holds any of / \ : * ? " < > | ^ & ! $ _ or a blank.
bool IsValidLevelName(const std::string& name);
// The name with each refused character made "-" ("scripted_door" -> "scripted-door").
std::string SuggestLevelName(const std::string& name);
// Five random digits or capital letters, from a private generator (thread safe).
std::string MakeRandomLevelCode();

// Recomputes which groups start traps, exit traps and preplaced flimbs use; a default group
// nobody uses becomes the lowest used one; the default group becomes available.
void RefreshGroupUse(MapEditor& editor);
// Objects more than 768 pixels outside the level move to 736 outside it.
void ClampObjectToLevel(const MapEditor& editor, MapObject& object);
// The checks of the parts asked for, with their messages; false at the first failure.
bool ValidateLevelForSave(MapEditor& editor, int checks);

// The level's settings as the writer takes them.
LevelDescription DescribeLevel(const MapEditor& editor, bool testCopy);
// Writes the whole level to the path: the open panel applied first, the hash set, the
// achievement after a successful write. A read-only level is refused (false) for every
// path but the test copy.
bool SaveLevelDocument(MapEditor& editor, const std::string& path);
// A numbered copy "Cache\LevelBackups\NNNN_<file name>" at the first free number
// 0000..9998; when every number is taken the oldest copy is overwritten (logged).
bool WriteBackup(MapEditor& editor);
// The settings' Save: refusals (read only, no mode, checks, an existing file other than the
// level's own without overwrite), the backup when "dobackup" is set, then the level under "Level\".
bool SaveLevel(MapEditor& editor, bool overwrite);
bool Save(MapEditor& editor);
// Validates and writes the test copy; its file name, or "" on failure.
std::string SaveTestLevel(MapEditor& editor);
// A new tested level drops the checkpoints the profile keeps for the test copy.
void SetTestedLevel(const std::string& levelName);
const std::string& TestedLevelName();
// Set while a level started for testing runs: saves then also call SetTestedLevel.
extern bool trackTestCheckpoints;

// The message handler (null: message boxes).
using EditorMessageSink = void (*)(const EditorSaveMessage& message);
void SetEditorMessageSink(EditorMessageSink sink);
// A message of the editor to the user, through the handler.
void ShowEditorMessage(const std::string& title, const std::string& text);
