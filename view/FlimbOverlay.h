#pragma once
// The flimb and overlay pass of the landscape's frame draw: every visible flimb in a fixed
// layer order (other groups' walkers, fallers and floaters under the rest; marked flimbs
// and the selected one on top), then the markers over them (pre-select, select, particle
// carrier triangles and stars), the queued-action icons, the health bars, and the splat
// alerts of the local team. Everything is drawn in the current view; nothing here writes
// the simulation's state.
#include "gui/Primitive.h"
#include "traps/CarriedFlimb.h"

#include <cstdint>

class AnimSurface;
class Trap;
class WorldState;
struct Flimb;

void DrawFlimbOverlay(WorldState& world);

// Draws the sprite's current frame with its hot spot at a screen point; in a rectangle
// shrunk by the inset (left, top, right, bottom margins). Nothing without a sprite.
void DrawSpriteAt(const AnimSurface* sprite, float x, float y);
void DrawSpriteAt(const AnimSurface* sprite, int x, int y);
void DrawSpriteInRect(const AnimSurface* sprite, const FloatRect& area, const FloatRect& inset);

// The belt slot of an action code (the order types, 132 the Gulp variant); -1 for none.
int BeltSlotOfAction(int action);

// Forgets the markers' images (the triangles, the star) and the animation step.
void ReleaseOverlayImages();
