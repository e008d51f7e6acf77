#pragma once
// A frame scaled into a smaller rectangle of 32-bit pixels by area: each output pixel the
// mean of the input it covers, so a one pixel line of a frame shown smaller thins but never
// drops out as it does when pixels are picked.

#include <cstdint>

namespace gfx::detail {

// The processor's widest kernel, or the SSE2 one that every x86-64 processor has; the same
// bytes either way.
enum class AreaScaleKernel { Widest, Sse2 };

void ScaleByArea(const uint8_t* from, int fromWidth, int fromHeight, int fromPitch, uint8_t* to, int toWidth,
                 int toHeight, int toPitch, AreaScaleKernel kernel = AreaScaleKernel::Widest);

} // namespace gfx::detail
