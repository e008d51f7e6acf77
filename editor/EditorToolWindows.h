#pragma once
// The editor's small tool windows: "Editor Options" (display and editing switches),
// "Editor Tools" (restore a backup, select similar objects, reset the terrain shadow) and
// "Load Backup" (the level's numbered backups, oldest first).
#include <string>
#include <vector>

class FlimbsWindow3a;
class FlimbsWindow3b;
class Primitive;

FlimbsWindow3b* OpenEditorOptions();
FlimbsWindow3b* OpenEditorTools();
// The "Load Backup" window with one row per backup of the level; not added anywhere.
FlimbsWindow3a* BuildLoadBackupWindow();
// "Restore Backup": the backup window at the screen's centre, or, without backups, a notice
// in the editor's messages.
void RestoreBackup();
// Loads the backup of the selected row (asking first when the level has changes); a backup
// that does not read as a level changes nothing.
void LoadSelectedBackup(Primitive* control);
void ApplyEditorOptionsHandler(Primitive* control);
void SelectSimilarHandler(Primitive* control);
void ResetShadowHandler(Primitive* control);
void AcceptShadowValue(Primitive* control);

// The backups of a level file name: (number, game path), by number.
struct LevelBackupFile {
    int number;
    std::string path;
};
std::vector<LevelBackupFile> ListLevelBackups(const std::string& levelFileName);
// The shadow value a text gives: its leading decimal number kept within 0..255 (0 for none).
int ParseShadowValue(const std::string& text);
