#pragma once
// The match options: rule switches that hold for every player of a match. The flimbs read
// them; the game mode sets them (modes/MatchOptions.h reads and writes them).
#include <cstdint>

struct MatchOptions {
    bool allowPaint = false;       // "allow_paint": flimb statues
    bool allowStun = false;        // "allow_stun"
    bool doubleFall = false;       // "double_fall"
    bool stickyGibs = false;       // "sticky_gibs"
    bool explosionPhysics = false; // "explosion_physics"
    int32_t explosionMag = 55;     // "explosion_mag"
    bool explodingGibs = false;    // "exploding_gibs"
    bool contagiousNova = false;   // "contagious_nova"
    int32_t statsMatch = 0;        // "statsmatch": the match is reported as ranked
    bool shatterDoppel = true;     // "shatter_doppel"
    int32_t doubleSpeedMorph = -1; // "doublespeed_morph": index into MorphNames(), -1 none
    // Beam-up effects at the exits. Their particles count toward the end of a match, so
    // the switch is match-wide and no local setting touches it.
    bool beamEffects = true;
    // Steering keys turn every flimb, not only steered ones (set by modes whose players
    // steer their whole group; no option element carries it).
    bool steerAll = false;
};

// The options of the match in play.
MatchOptions& CurrentMatchOptions();
