/*
 * Turns a count of game updates into clock text with integer arithmetic.
 */
#include "world/GameTimeFormat.h"

#include "app/StringUtil.h"

std::string FormatGameTime(uint32_t updates, bool withFraction)
{
    // 1000 updates make 71000 ms, shown as 01:11 or 01:11.000.
    const uint32_t ms = updates * 71u;
    const uint32_t seconds = ms / 1000u;
    const int minutes = int((seconds / 60u) % 100u);
    if (withFraction)
        return StringPrintf("%02d:%02d.%03d", minutes, int(seconds % 60u), int(ms % 1000u));
    return StringPrintf("%02d:%02d", minutes, int(seconds % 60u));
}
