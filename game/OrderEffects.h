#pragma once
// The world's part of the orders a match carries: one function per order kind. The session
// reads the record and calls these; the HUD, lobby, statistics and camera parts stay with it.
#include <cstdint>
#include <string>

struct Flimb;
class Trap;

// CREATE_FLIMB's values as the session reads them from the record.
struct OrderedFlimb {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t group = 0;
    int8_t sizeClass = 1;
    uint8_t gravity = 0;   // 0 down, 1 up, 2 left, 3 right
    uint8_t behaviour = 0; // mini-AI bits
    uint8_t type = 0;
    int16_t facing = 0;    // below 0 left, above 0 right, 0 the flimb picks
    uint16_t energy = 0;
    uint8_t attribute = 0; // one attribute bit to set, 0 for none
};
// CREATE_FLIMB: a new flimb of the group at the point; a type no table holds becomes Walk.
// Null (logged) for a group beyond the game's groups or a full flimb table.
Flimb* SpawnOrderedFlimb(const OrderedFlimb& order);

// NET_BASH's values: the brush file bashed at the point with the material, tint, scale and
// rotation (degrees), centred on the point or from its corner, where the materials allow.
struct OrderedBash {
    std::string brushFile;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t material = 0;
    uint32_t tint = 0;
    uint32_t affectedMaterials = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float degrees = 0.0f;
    bool centred = false;
};
// NET_BASH: the brush into the game's landscape (through the primitive cache); nothing
// without a landscape.
void BashOrderedBrush(const OrderedBash& order);

// CREATE_FLIMB of kind 'c': the flimb set down at the point, its jump and push cleared.
void PlaceFlimbAt(Flimb& flimb, int32_t x, int32_t y);
// Whether the flimb can take the type now: the belt's orders (0 .. 10) follow the action
// checks; other types are set as they come (SetType refuses what a flimb cannot become).
bool FlimbCanTakeType(const Flimb& flimb, uint8_t type);
// The steering keys: bit 1 pressed, bit 0 the positive side; 4 the jump key (with bit 4
// set: face the side of bit 0); 255 lets go of both keys.
void OrderFlimbMovement(Flimb& flimb, uint8_t order);
// UPDATE_FLIMB_TYPE for a flimb: a movement order (sub-kind 'M'); an order that waits on the
// flimb (an argument, or a type it cannot take now, unless the sub-kind is 'X'); else the
// type at once, a belt action spending its use. The flimb's partner takes it as well.
void OrderFlimbType(Flimb& flimb, uint8_t type, uint8_t sub, uint32_t argument);
// GULP_CHANGE: the gulp variant on or off, for the flimb and its partner.
void SetFlimbGulpVariant(Flimb& flimb, bool on);
// HIGHLIGHT: the selected flag travels with the order, so that every game marks the flimb
// at the same update; a manned device takes keys only from its marked rider.
void SetFlimbHighlighted(Flimb& flimb, bool on);
// DECORATION: the named overlay (none for an empty name), with the morph effect.
void SetFlimbDecoration(Flimb& flimb, const std::string& name);
// UPDATE_TRAP: the trap takes over its state from a "trap-state" document; false (logged)
// when the document cannot be read or taken.
bool LoadTrapStateDocument(Trap& trap, const std::string& xml);
// The trap's state as a "trap-state" document.
std::string TrapStateDocument(const Trap& trap);
// ACTION_SELECT: the count becomes the group's budget of that action (199 unlimited, 200
// off); an action or group out of range changes nothing.
void SetGroupActionBudget(uint8_t action, uint8_t group, uint8_t uses);
