#pragma once
// Counts over the level's traps of a group that the game controller, the modes and the
// traps ask for.
#include <cstdint>

// Flimbs still to be released by the group's enabled and activated Start traps (every
// group for -1); with copiers the Copier traps' copies too.
int32_t CountFlimbsToCome(int8_t group, bool withCopiers);
int32_t CountStartTraps(int32_t group);
// Local Corral match, once per level: sound 65 when no Exit of the local player's group
// still wants flimbs.
void CheckExitsFilled();
