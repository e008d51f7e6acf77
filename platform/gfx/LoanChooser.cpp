/*
 * Judges each window of 30 presents by its long waits: 21 or more lend, 9 or fewer do not, and 10
 * to 20 keep the choice.
 */
#include "platform/gfx/LoanChooser.h"

namespace gfx {

bool LoanChooser::PresentMade(bool waitedLong)
{
    ++presents_;
    waited_ += waitedLong ? 1 : 0;
    if (presents_ < kWindow)
        return false;
    const bool lend = 3 * waited_ > 2 * kWindow ? true : 3 * waited_ < kWindow ? false : lends_;
    presents_ = waited_ = 0;
    if (lend == lends_)
        return false;
    lends_ = lend;
    return true;
}

} // namespace gfx
