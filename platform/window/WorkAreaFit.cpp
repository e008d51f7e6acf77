/*
 * Returns where a window's client area should go so that it and its frame stay on the usable
 * desktop. The frame is first taken off the work area, the client is shrunk to the room left if it
 * is too big, and its top-left is then clamped into what remains.
 */
#include "platform/window/WorkAreaFit.h"

#include <algorithm>
#include <cstdint>

namespace platform {

ClientBox FitInWorkArea(const ClientBox& client, const ClientBox& workArea, const FrameExtents& frame)
{
    const int roomWidth = workArea.width - std::max(0, frame.left) - std::max(0, frame.right);
    const int roomHeight = workArea.height - std::max(0, frame.top) - std::max(0, frame.bottom);
    if (workArea.width <= 0 || workArea.height <= 0 || roomWidth <= 0 || roomHeight <= 0 || client.width <= 0 ||
        client.height <= 0)
        return client;
    ClientBox fitted = client;
    if (client.width > roomWidth || client.height > roomHeight) {
        // The larger of the two reductions, so that the picture keeps its aspect.
        if (int64_t(client.width) * roomHeight > int64_t(client.height) * roomWidth) {
            fitted.width = roomWidth;
            fitted.height = std::max(1, int(int64_t(client.height) * roomWidth / client.width));
        } else {
            fitted.height = roomHeight;
            fitted.width = std::max(1, int(int64_t(client.width) * roomHeight / client.height));
        }
    }
    const int minX = workArea.x + std::max(0, frame.left);
    const int minY = workArea.y + std::max(0, frame.top);
    fitted.x = std::clamp(client.x, minX, minX + roomWidth - fitted.width);
    fitted.y = std::clamp(client.y, minY, minY + roomHeight - fitted.height);
    return fitted;
}

} // namespace platform
