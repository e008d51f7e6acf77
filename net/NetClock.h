#pragma once
// The millisecond clock of the network objects: a wrapping 32-bit tick. Each object takes
// its own, so tests can run it on simulated time.
#include <cstdint>
#include <functional>

using NetClock = std::function<uint32_t()>;

// Milliseconds from `since` to `now` on the wrapping tick: 0 when `since` was read after
// `now` (a stamp taken later in the same frame), never a wrapped-around huge value.
inline uint32_t TicksSince(uint32_t now, uint32_t since)
{
    const int32_t elapsed = int32_t(now - since);
    return elapsed > 0 ? uint32_t(elapsed) : 0;
}

// The steady millisecond clock.
NetClock DefaultNetClock();
