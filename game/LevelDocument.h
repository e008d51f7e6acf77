#pragma once
// A level's placed objects read once from its file into records, in file order: the
// pre-placed flimbs, the groups with their starts and exits, the traps and the primitives,
// plus what the read had to say. The world's, the preview's and the model's builders walk
// the records once per universe, numbering and making the objects as they go.
#include "game/LevelChooserEntry.h"
#include "game/LevelObjectReads.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _xmlNode xmlNode;

// A level object's id as its file gives it ("objectID"), 0 when it gives none: the builder
// numbers that object with a serial.
struct LevelFlimbRecord {
    uint32_t fileId = 0;
    LevelFlimbFields fields;
};

// A trap: its type name ("Freezer" read as "Blaster") and its element, whose fields the
// trap's own kind reads when a builder makes it. The element belongs to the level's parsed
// file, which outlives the records.
struct LevelTrapRecord {
    std::string type;
    xmlNode* element = nullptr;
    xmlNode* defaults = nullptr;
};

// A group of an older file: its slot, gravity, whether players may take it (unset: worked
// out from the level), its action counts, and its Start and Exit traps with the numbers the
// first Start lets out and each Exit wants.
struct LevelGroupRecord {
    int32_t id = 0;
    uint8_t gravity = 0;
    std::optional<bool> available;
    bool isDefault = false;
    std::array<uint8_t, kLevelActionCount> actions{};
    int32_t mustSave = 0;
    int32_t flimbCount = 0;
    std::vector<xmlNode*> starts;
    std::vector<xmlNode*> exits;
    xmlNode* startDefaults = nullptr;
    xmlNode* exitDefaults = nullptr;
};

struct LevelPrimitiveRecord {
    uint32_t fileId = 0;
    LevelPrimitiveFields fields;
};

struct LevelDocument {
    std::vector<LevelFlimbRecord> flimbs;
    std::vector<LevelGroupRecord> groups;
    std::vector<LevelTrapRecord> traps;
    std::vector<LevelPrimitiveRecord> primitives;
    // Records the read left out, one line each ("level group id [x] is not a group slot; skipped").
    std::vector<std::string> warnings;
};

// Reads the sections of a parsed level (`root`) against the level defaults (`defaultsRoot`).
// Draws nothing and touches no world state. Throws GameException when a group lacks an
// attribute that the defaults lack too.
LevelDocument ReadLevelDocument(xmlNode* root, xmlNode* defaultsRoot);
