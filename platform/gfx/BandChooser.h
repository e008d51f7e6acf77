#pragma once
// How many bands a frame is drawn on when the machine chooses (render_bands 0): one band
// while one core makes the frames in well under the display's refresh period, since more
// bands then show no more frames and cost more CPU a frame (the threads' hand-overs, and the
// kept rows, which one band keeps and bands do not); all the cores' bands (up to four) while
// frames take most of the period. The choice follows the median CPU time of the frames of a
// window, with a gap between the two thresholds so that it does not go to and fro.

#include <string>
#include <vector>

namespace gfx {

class BandChooser {
public:
    // Frames in a window; the choice is made at the end of each.
    static constexpr int kWindow = 60;
    // One band goes to many when frames take more than this share of the refresh period,
    // and many come back to one below the lower share (of their CPU time on all bands).
    static constexpr double kToManyShare = 0.6;
    static constexpr double kToOneShare = 0.3;

    explicit BandChooser(int manyBands) : manyBands_(manyBands < 1 ? 1 : manyBands) {}

    int Bands() const { return bands_; }
    // A frame took cpuMs of CPU (every thread's) on Bands() bands with a display refreshed
    // every periodMs; true when Bands() changed with it (Reason() says why).
    bool FrameMade(double cpuMs, double periodMs);
    const std::string& Reason() const { return reason_; }

private:
    int manyBands_;
    int bands_ = 1;
    std::vector<double> window_;
    std::string reason_;
};

} // namespace gfx
