#include "platform/gfx/UsableCores.h"

#include <sched.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace gfx {
namespace {

bool ParseCount(const std::string& text, long long& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end != first;
}

int CoresOf(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    return int((quota + period - 1) / period);
}

std::string FileText(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

} // namespace

int CoresOfCpuMax(const std::string& text)
{
    std::istringstream fields(text);
    std::string quota, period;
    long long q = 0, p = 0;
    if (!(fields >> quota >> period) || !ParseCount(quota, q) || !ParseCount(period, p))
        return 0;
    return CoresOf(q, p);
}

int CoresOfCfsQuota(const std::string& quotaText, const std::string& periodText)
{
    std::istringstream quotaField(quotaText), periodField(periodText);
    std::string quota, period;
    long long q = 0, p = 0;
    if (!(quotaField >> quota) || !(periodField >> period) || !ParseCount(quota, q) || !ParseCount(period, p))
        return 0;
    return CoresOf(q, p);
}

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 1;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    // The group's own files, as a container sees them (v2, then v1's two usual places).
    int quota = CoresOfCpuMax(FileText("/sys/fs/cgroup/cpu.max"));
    if (quota == 0)
        quota = CoresOfCfsQuota(FileText("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"),
                                FileText("/sys/fs/cgroup/cpu/cpu.cfs_period_us"));
    if (quota == 0)
        quota = CoresOfCfsQuota(FileText("/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us"),
                                FileText("/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us"));
    if (quota > 0 && quota < cores)
        cores = quota;
    return cores < 1 ? 1 : cores;
}

} // namespace gfx
