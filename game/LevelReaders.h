#pragma once
// The level loader's readers, one per section, and the preview's drawing. Each throws a
// GameException text on a fatal fault; the loader catches and logs it.
#include "game/LevelObjectReads.h"
#include "game/LevelLoader.h"

#include <vector>

typedef struct _xmlNode xmlNode;
struct ReadLevelPrimitive;
struct LevelFlimbRecord;
struct LevelGroupRecord;
struct LevelTrapRecord;
struct LevelPrimitiveRecord;

// The globals read when a level is opened (title, size, kind, game mode ...).
void ReadLevelGlobals(LevelLoader& loader, xmlNode* globals, xmlNode* defaults);
// The globals applied when the level is read (the editor's fields, boundaries, landscape).
void ApplyLevelGlobals(LevelLoader& loader, xmlNode* root, xmlNode* defaultsRoot);
// The builders' steps over a level document's records, for one universe, in file order:
// each object takes its ids (and its draws) as it is made.
void BuildPreFlimbs(LevelLoader& loader, const std::vector<LevelFlimbRecord>& flimbs, int32_t universe);
void BuildLevelGroups(LevelLoader& loader, const std::vector<LevelGroupRecord>& groups, int32_t universe);
void BuildLevelTraps(LevelLoader& loader, const std::vector<LevelTrapRecord>& traps, int32_t universe);
void BuildLevelPrimitives(LevelLoader& loader, const std::vector<LevelPrimitiveRecord>& primitives,
                          int32_t universe);
// A primitive's file name stays inside the game's graphics (else it is logged once).
bool PrimitiveFileConfined(LevelLoader& loader, const ReadLevelPrimitive& primitive);
// A game's check of a primitive's file: opened once per name; a missing one is counted in
// the first universe (and logged with "missingprims").
bool PrimitiveFileMissing(LevelLoader& loader, const ReadLevelPrimitive& primitive, bool confined, int32_t universe);
// Points the links of the traps of a later universe at the copies in that universe.
void RelinkUniverse(LevelLoader& loader);
// Mode 0: works out which groups a player may take.
void DeriveGroupAvailability(LevelLoader& loader);

// Stamps a primitive into a landscape at (its position + offset) x scale, its size times
// scale (stamping mode 2 for primitives a ModifyLand trap refers to, else 3; in a preview a
// blend of 1 becomes 32).
void StampLevelPrimitive(Landscape& landscape, const LevelPrimitiveFields& primitive, float scale, int32_t offsetX,
                         int32_t offsetY, bool preview);
// Preview drawing: the sky trap's image tiled over the surface, the layered traps stamped
// into the private landscape, the flimbs at their first frame and the landscape over it.
void DrawPreviewSky(LevelLoader& loader);
void StampPreviewTraps(LevelLoader& loader, bool zorderSet);
void FinishPreview(LevelLoader& loader);
