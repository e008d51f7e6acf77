#pragma once
// The belt world of the running game: the controller's group budgets, the world's selected
// flimb and the current game mode's answer. It is what GetBeltWorld gives while no other
// belt world is installed.
#include "hud/BeltWorld.h"

IBeltWorld& GameBeltWorld();
