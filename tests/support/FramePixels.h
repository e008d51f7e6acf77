#pragma once
// The back buffer's pixels row after row, and how many pixels two such pictures differ by.
#include "media/DXManager.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <vector>

inline std::vector<uint32_t> BackBufferPixels(int width, int height)
{
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(width) * size_t(height));
    const gfx::Surface& frame = *DXManager::GetBackBuffer();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = frame.Row<uint32_t>(uint32_t(y));
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

// Every pixel of the longer one counts when the sizes differ.
inline size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t count = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}
