#pragma once
// What a walk points at in a match besides the controls: the local player's flimbs in the
// game view ("flimb.<id>", a box around the body, where a press picks the flimb; enabled
// when the belt would offer it a choice) and, while the belt is open, its slots
// ("belt.<slot>", enabled when the slot can be chosen). Listed after the controls.
#include "gui/DrawnLayout.h"

#include <vector>

std::vector<DrawnControl> CollectPlayPieces();
