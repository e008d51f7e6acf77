#pragma once
// The level-defaults document ("Level\level_defaults.xml"): the values a level file leaves
// out, which the level reader and the trap kinds fall back on. The profile resources load
// and free it (game/GameServices.h).
#include <string>

// The level-defaults document (null before LoadProfileResources), and its replacement
// (tests, tools).
typedef struct _xmlDoc xmlDoc;
xmlDoc* LevelDefaultsDocument();
void SetLevelDefaultsDocument(const std::string& xmlText);
// The first `element` inside the root's `section` of the level-defaults document
// ("traps", "trap"), or the section itself when element is null; null when missing.
typedef struct _xmlNode xmlNode;
xmlNode* LevelDefaultsElement(const char* section, const char* element);
// LoadProfileResources' part (GameException when it cannot be read) and
// FreeProfileResources' part.
void LoadLevelDefaultsDocument();
void FreeLevelDefaultsDocument();
