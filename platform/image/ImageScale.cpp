/*
 * Reduces an ARGB image by visiting each target pixel and summing the source pixels under its
 * rectangle, with partly covered border pixels counted by the fraction covered. Alpha is averaged
 * over the covered area and colour over the summed alpha, so the colour sums hold values already
 * multiplied by alpha. Nothing is kept between calls.
 */
#include "platform/image/ImageScale.h"

#include <algorithm>
#include <array>

namespace platform::image {

bool ShrinkAreaAverage(const Image& source, int width, int height, Image& out)
{
    if (source.width <= 0 || source.height <= 0 ||
        source.argb.size() < static_cast<size_t>(source.width) * static_cast<size_t>(source.height) || width < 1 ||
        height < 1 || width > source.width || height > source.height)
        return false;
    // `out` must not be the source object: its size and pixels are overwritten here, before the
    // source is read.
    out.width = width;
    out.height = height;
    out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const double stepX = static_cast<double>(source.width) / width;
    const double stepY = static_cast<double>(source.height) / height;
    for (int ty = 0; ty < height; ++ty) {
        const double top = ty * stepY, bottom = top + stepY;
        for (int tx = 0; tx < width; ++tx) {
            const double left = tx * stepX, right = left + stepX;
            std::array<double, 4> sum{}; // a, r*a, g*a, b*a
            double area = 0.0;
            for (int sy = static_cast<int>(top); sy < source.height && sy < bottom; ++sy) {
                // Overlap of source row and target cell. Across, shrinking 3 pixels to 2 gives
                // stepX 1.5: target 0 takes source 0 with weight 1 and source 1 with 0.5, target 1
                // takes source 1 with 0.5 and source 2 with 1.
                const double cy = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
                for (int sx = static_cast<int>(left); sx < source.width && sx < right; ++sx) {
                    const double weight = cy * (std::min<double>(sx + 1, right) - std::max<double>(sx, left));
                    const uint32_t p = source.argb[static_cast<size_t>(sy) * source.width + sx];
                    const double a = static_cast<double>(p >> 24);
                    sum[0] += weight * a;
                    sum[1] += weight * a * ((p >> 16) & 0xFF);
                    sum[2] += weight * a * ((p >> 8) & 0xFF);
                    sum[3] += weight * a * (p & 0xFF);
                    area += weight;
                }
            }
            uint32_t pixel = 0;
            // With no alpha under the cell the pixel stays 0, which also avoids dividing by a zero
            // sum[0].
            if (area > 0.0 && sum[0] > 0.0) {
                // Adding 0.5 before truncation rounds to nearest: an average alpha of 127.5
                // becomes 128.
                auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
                pixel = channel(sum[0] / area) << 24 | channel(sum[1] / sum[0]) << 16 | channel(sum[2] / sum[0]) << 8 |
                        channel(sum[3] / sum[0]);
            }
            out.argb[static_cast<size_t>(ty) * width + tx] = pixel;
        }
    }
    return true;
}

} // namespace platform::image
