#pragma once
// Whether the back buffer of a frame drawn on one band lives in the window's own buffer
// (Presenter::Lend) or in a store of its own. Drawn where the window shows it from, a frame
// needs no copy; but the display server reads those lines on its own core after each
// present, and the next frame's first writes must take them back: frames drawn back to
// back, whose own store would still be in this core's caches, cost more that way than the
// copy does. A frame that waits long for the display loses its caches in the wait anyway,
// and the copy is then what costs more. The choice follows windows of presents: the loan
// once most presents of a window waited at least half a refresh period, the own store once
// most did not; in between it stays.

namespace gfx {

class LoanChooser {
public:
    static constexpr int kWindow = 30; // presents

    bool Lends() const { return lends_; }
    // A present was made; waitedLong: it waited at least half a refresh period for the
    // display. True when Lends() changed with it (at the end of a window).
    bool PresentMade(bool waitedLong);

private:
    bool lends_ = false;
    int presents_ = 0, waited_ = 0;
};

} // namespace gfx
