#pragma once
// The world's part of the orders a match carries: one function per order kind. The session
// reads the record and calls these; the HUD, lobby, statistics and camera parts stay with it.
#include <cstdint>
#include <string>

struct Flimb;
class Trap;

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
