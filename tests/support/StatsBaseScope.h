#pragma once
// Points the statistics client's base URL somewhere for one test; the old URLs come back
// when the scope ends.
#include "net/WebStats.h"

#include <string>

class StatsBaseScope {
public:
    explicit StatsBaseScope(const std::string& statsBase) : saved_(GlobalWebStats().BaseUrls())
    {
        GlobalWebStats().SetBaseUrls({statsBase, saved_.promo});
    }
    ~StatsBaseScope() { GlobalWebStats().SetBaseUrls(saved_); }
    StatsBaseScope(const StatsBaseScope&) = delete;
    StatsBaseScope& operator=(const StatsBaseScope&) = delete;

private:
    WebStatsUrls saved_;
};
