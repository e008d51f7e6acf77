#pragma once
// The level document of the editor's model: the level's globals and groups, then its placed
// objects, each written by its WriteProps.
#include "app/XmlUtil.h"
#include "game/LevelFile.h"

#include <vector>

class MapObject;

// The "traps", "preflimbs" and "primitives" sections, each object written by its
// WriteProps into a "trap", "flimb" or "prim" element.
void WriteLevelObjects(xmlNode* root, const std::vector<const MapObject*>& traps,
                       const std::vector<const MapObject*>& flimbs, const std::vector<const MapObject*>& primitives);
// The level document: the root (an assembly names its own), then "debug", "globals",
// "groups", "traps", "preflimbs" and "primitives" in that order. No hash yet.
XmlDocument BuildLevelDocument(const LevelDescription& level, const std::vector<const MapObject*>& traps,
                               const std::vector<const MapObject*>& flimbs,
                               const std::vector<const MapObject*>& primitives,
                               const char* rootName = "flimbs-level");
