/*
 * Takes the number of processors in the affinity mask and lowers it to the control group's quota
 * when that is smaller. The quota comes from finding the process's group path, reading the quota
 * files below it and dividing quota by period. All the steps share one convention: a missing file
 * reads as empty text, and text that does not parse gives 0, which means no limit.
 */
#include "platform/gfx/UsableCores.h"

#include <sched.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace gfx {
namespace {

// Fails on text that does not start with a number, which is how the quota "max" ends up as no
// limit.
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
    // Rounds up, so a part of a processor counts as one: 150000 over 100000 gives 249999 / 100000
    // = 2.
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
    return CoresOfCpuMax(quotaText + ' ' + periodText); // the same two numbers in two files
}

std::string GroupPath(const std::string& procSelfCgroup, const std::string& controller)
{
    std::istringstream lines(procSelfCgroup);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // The whole field is compared first so that an empty controller matches the empty field of
        // the v2 line. The loop below then looks through lists such as "cpu,cpuacct" by whole
        // names, so "cpuset" does not pass for "cpu".
        bool listed = controllers == controller;
        std::istringstream names(controllers);
        for (std::string name; !listed && std::getline(names, name, ',');)
            listed = !controller.empty() && name == controller;
        if (listed)
            return line.substr(second + 1);
    }
    return std::string();
}

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 1;
    // If the call fails, cores stays 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    // The process's own group (v2, then v1's two usual mount points); in a container with a
    // group namespace its path is "/".
    const std::string groups = FileText("/proc/self/cgroup");
    int quota = 0;
    if (const std::string path = GroupPath(groups, ""); !path.empty())
        quota = CoresOfCpuMax(FileText(("/sys/fs/cgroup" + path + "/cpu.max").c_str()));
    // The v1 files are tried only while no limit has been found, and the second mount only if the
    // first gave none.
    if (const std::string path = GroupPath(groups, "cpu"); quota == 0 && !path.empty())
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
            if (quota == 0)
                quota = CoresOfCfsQuota(FileText((mount + path + "/cpu.cfs_quota_us").c_str()),
                                        FileText((mount + path + "/cpu.cfs_period_us").c_str()));
    if (quota > 0 && quota < cores)
        cores = quota;
    return cores < 1 ? 1 : cores;
}

} // namespace gfx
