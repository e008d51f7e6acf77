#pragma once
// Drawing one flimb in the current view.

struct Flimb;

// Draws the flimb in the current view; nothing while it is not in the world. Reads the
// record only.
void DrawFlimb(const Flimb& flimb);
