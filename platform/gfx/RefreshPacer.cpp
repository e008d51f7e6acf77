/*
 * Spaces presents at least one refresh period apart by remembering when the next may go. Wait
 * takes a slot from Slot and sleeps until it, so each call moves the schedule on.
 */
#include "platform/gfx/RefreshPacer.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace gfx {

namespace {

RefreshPacer::Clock::duration Period(unsigned refreshHz)
{
    return std::chrono::duration_cast<RefreshPacer::Clock::duration>(
        std::chrono::nanoseconds(1'000'000'000LL / (refreshHz == 0 ? 60 : refreshHz)));
}

} // namespace

RefreshPacer::Clock::time_point RefreshPacer::Slot(Clock::time_point now, unsigned refreshHz)
{
    const auto period = Period(refreshHz);
    // At 60 Hz, presents made at 0, 5 and 40 ms go at 0, 16.7 and 40 ms; the last missed its slot
    // at 33.3 ms, so the next is 56.7.
    const Clock::time_point slot = started_ && next_ > now ? next_ : now;
    started_ = true;
    next_ = slot + period;
    return slot;
}

bool RefreshPacer::Wait(unsigned refreshHz)
{
    const unsigned hz = RefreshOverride() ? RefreshOverride() : refreshHz;
    const Clock::time_point now = Clock::now();
    const Clock::time_point slot = Slot(now, hz);
    if (slot > now)
        std::this_thread::sleep_until(slot);
    return slot - now >= Period(hz) / 2;
}

unsigned RefreshPacer::ParseRefreshHz(const char* text)
{
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // Text left after the number makes the whole value invalid: "60Hz" gives 0, not 60.
    return *end == '\0' && parsed >= 1 && parsed <= 1000 ? unsigned(parsed) : 0u;
}

unsigned RefreshPacer::RefreshOverride()
{
    static const unsigned hz = ParseRefreshHz(std::getenv("FLIMBS_REFRESH_HZ"));
    return hz;
}

bool RefreshPacer::WaitWanted()
{
    const char* value = std::getenv("FLIMBS_VSYNC");
    return value == nullptr || std::strcmp(value, "0") != 0;
}

} // namespace gfx
