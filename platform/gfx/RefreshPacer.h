#pragma once
// The wait of a present on the display's vertical retrace (a presentation interval of one),
// for a device that has no retrace to wait on: presents are held to at most one a refresh
// period. A present later than its slot goes at once and starts the count anew, so a slow
// frame costs no more than its own time (no halving of the rate as with a real retrace).
// Setting FLIMBS_VSYNC=0 in the environment turns the wait off, as drivers' own switches do,
// for benchmarks that count how many frames the device can make.
// FLIMBS_REFRESH_HZ stands for the display's refresh rate (a walk on a virtual display may ask
// for a slow one).

#include <chrono>

namespace gfx {

class RefreshPacer {
public:
    using Clock = std::chrono::steady_clock;

    // When the present made at `now` may go (now itself when it is late or the first), for a
    // display refreshed `refreshHz` times a second (0: 60). The next slot follows it.
    Clock::time_point Slot(Clock::time_point now, unsigned refreshHz);
    // Sleeps until the present's slot; true when that took at least half a refresh period.
    bool Wait(unsigned refreshHz);

    // False when the environment turns the wait off (FLIMBS_VSYNC=0).
    static bool WaitWanted();
    // The refresh rate FLIMBS_REFRESH_HZ (1 to 1000) gives in place of the display's, as a
    // slower display would have it; 0 when unset or out of range.
    static unsigned RefreshOverride();
    // A rate in whole hertz from 1 to 1000; 0 for anything else.
    static unsigned ParseRefreshHz(const char* text);

private:
    Clock::time_point next_{};
    bool started_ = false;
};

} // namespace gfx
