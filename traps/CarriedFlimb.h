#pragma once
// Where a flimb that a carrier holds is taken to be: the flimb overlay, its health bar and
// an annotation following it all stand at the same point.
#include "gui/Primitive.h"

#include <cstdint>

class Trap;
struct Flimb;

// The flimb's centre: its position, or for a flimb a carrier (kind 26) holds, halfway
// between it and the carrier's attached position.
FloatPoint GetFlimbCentre(const Flimb& flimb);
// The attached object's position scaled by its scale, truncated.
void GetAttachedPosition(const Trap& object, int32_t& x, int32_t& y);
