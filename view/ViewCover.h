#pragma once
// What of the screen the game view's sky covers, and the frame's clear that leaves it out.
#include <cstdint>

namespace gfx {
class Device;
}

// The screen pixels [left, right) x [top, bottom) to which the game view's sky gives opaque
// colours when the view is drawn (as it is now placed); false when none for sure.
bool GameViewOpaqueRect(int& left, int& top, int& right, int& bottom);

// Clears the frame as drawing starts: depth (and the stencil when asked) everywhere, the
// colour wherever the game view's sky leaves it to be seen.
void ClearFrame(gfx::Device& device, uint32_t colour, bool stencil);
