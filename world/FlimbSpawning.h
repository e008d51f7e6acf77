#pragma once
// How the traps and the session spawn a flimb.
#include <cstdint>

struct Flimb;

// The one way a flimb is spawned (the traps' releases and copies, the session's CREATE_FLIMB).
struct FlimbSpawnArgs {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t group = 0;
    int8_t size = 1;           // size class; the scale is |size|, 0 gives 0.5
    int8_t facing = 0;         // -1 left, 1 right, 0 the flimb picks
    uint8_t gravity = 0;       // 0 down, 1 up, 2 left, 3 right
    uint16_t attributes = 0;   // one attribute bit to set, 0 for none
    uint8_t type = 18;         // Spawn
    uint16_t energy = 13023;
    uint8_t ai = 0;            // mini-AI bits
    uint32_t originTrap = 0;   // the trap that made it, 0 for none
    int32_t count = 0;         // the origin's stock after this one
};
// A new flimb of the group: its id from the game mode (or the world's counter), set up,
// scaled, told to the mode. Null (logged) when the flimb table is full.
Flimb* SpawnFlimb(const FlimbSpawnArgs& args);
// StartLevel's part: the exits may be reported filled again.
void ResetExitsFilled();
