#pragma once
// How many processors this process may keep busy at once: the processors it may run on,
// bounded by its control group's processor quota (a container given two processors' time on
// a larger machine counts as two).

#include <string>

namespace gfx {

int UsableCores();

// The cores a quota file allows, rounded up; 0 when it sets no limit or cannot be read.
// Control group v2's "cpu.max" ("max 100000", "200000 100000") ...
int CoresOfCpuMax(const std::string& text);
// ... and v1's quota and period ("cpu.cfs_quota_us", -1 for none; "cpu.cfs_period_us").
int CoresOfCfsQuota(const std::string& quotaText, const std::string& periodText);
// The group path of a controller in /proc/self/cgroup's text ("cpu" for v1; "" for v2's
// unified line "0::/path"); empty when not listed.
std::string GroupPath(const std::string& procSelfCgroup, const std::string& controller);

} // namespace gfx
