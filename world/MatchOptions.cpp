/*
 * Holds the single options record shared by all callers, built on first use.
 */
#include "world/MatchOptions.h"

MatchOptions& CurrentMatchOptions()
{
    static MatchOptions options;
    return options;
}
