/*
 * Gathers CPU times until a window is full, compares their median with shares of the refresh
 * period, then starts an empty window.
 */
#include "platform/gfx/BandChooser.h"

#include <algorithm>
#include <cstdio>

namespace gfx {

bool BandChooser::FrameMade(double cpuMs, double periodMs)
{
    if (manyBands_ == 1 || periodMs <= 0)
        return false;
    window_.push_back(cpuMs);
    if (int(window_.size()) < kWindow)
        return false;
    std::nth_element(window_.begin(), window_.begin() + kWindow / 2, window_.end());
    const double median = window_[kWindow / 2];
    window_.clear();
    int chosen = bands_;
    // With a 10 ms period, one band gives way above 6 ms and many bands below 3 ms; a median
    // between them changes nothing.
    if (bands_ == 1 && median > kToManyShare * periodMs)
        chosen = manyBands_;
    else if (bands_ > 1 && median < kToOneShare * periodMs)
        chosen = 1;
    if (chosen == bands_)
        return false;
    char text[160];
    std::snprintf(text, sizeof text, "a frame takes %.2f ms of CPU (median of %d), the display's refresh period %.2f ms",
                  median, kWindow, periodMs);
    reason_ = text;
    bands_ = chosen;
    return true;
}

} // namespace gfx
