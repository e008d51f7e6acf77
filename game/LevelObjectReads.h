#pragma once
// A level file's placed objects as read: a trap, a flimb or a primitive with the ids the
// file gave it. The world's, the preview's and the editor's builders all read them here;
// the editor's model wraps them in its placed objects.
#include "traps/PrimitiveRecord.h"
#include "world/Flimb.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class Trap;
typedef struct _xmlNode xmlNode;

// The serial counter of placed objects; the editor's model numbers new objects from it too.
std::atomic<uint32_t>& LevelObjectSerials();
// The next serial, past the three ids a level file cannot carry.
uint32_t TakeLevelObjectSerial();
// "objectID" as unsigned digits; 0, 2^31 - 1 and 2^32 - 1 (and no digits) give `id` back.
uint32_t ReadLevelObjectId(xmlNode* element, uint32_t id);

// A primitive's settings: its image, placement, tint and how it is stamped on load.
// A primitive element's values: the record the modify-land traps keep holds the same.
using LevelPrimitiveFields = PrimitiveValues;

// The cut-off of a primitive read without "high_quality".
int32_t ImpliedAlphaThreshold(uint32_t bashType);
// A primitive element's children (older names accepted) over the fields.
void ReadLevelPrimitiveFields(xmlNode* element, xmlNode* defaults, LevelPrimitiveFields& fields);
// A flimb element's values as read, before they are narrowed into a record.
struct LevelFlimbFields {
    int16_t x = 100;
    int16_t y = 100;
    float scale = 1.0f;
    int32_t group = 0;
    uint8_t type = 0;
    int32_t step = 3;
    uint32_t gravity = 0;
    bool light = false;
    bool dark = false;
    bool captureable = false;
    int32_t ai = 0;
    bool autoExplode = false;
    uint32_t energy = 0;
};

// A flimb element's children (older names accepted); what is missing keeps `current`'s
// value; "auto_explode" only with defaults.
LevelFlimbFields ReadLevelFlimbValues(xmlNode* element, xmlNode* defaults, const Flimb& current);
// The values into the record, as its own type change takes the type. readGroup and
// readGravity take the values before they were narrowed.
void ApplyLevelFlimbFields(const LevelFlimbFields& fields, Flimb& flimb, int32_t& readGroup, uint32_t& readGravity);
// The two at once.
void ReadLevelFlimbFields(xmlNode* element, xmlNode* defaults, Flimb& flimb, int32_t& readGroup,
                          uint32_t& readGravity);
// A trap element's own children (Trap::Load with every part), then "map_order".
void ReadLevelTrapFields(xmlNode* element, xmlNode* defaults, Trap& trap, int32_t& mapOrder);

// The objects a builder hands on, with their ids (id: "objectID" or a serial; loadedId:
// the id in the file).
struct ReadLevelTrap {
    uint32_t id = 0;
    uint32_t loadedId = 0;
    int32_t mapOrder = 0;
    std::unique_ptr<Trap> trap;
};

struct ReadLevelFlimb {
    uint32_t id = 0;
    std::unique_ptr<Flimb> flimb;
};

struct ReadLevelPrimitive : LevelPrimitiveFields {
    uint32_t id = 0;
    uint32_t loadedId = 0;
};
