// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

namespace quarzblume {

namespace {

std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The least quota on the way from this process's control group up to the
// root (a parent's quota bounds its children): version 2 only, the
// unified hierarchy that current systems mount.
std::optional<int> QuotaCpus()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty() || path.front() != '/' || path.find("..") != std::string::npos) return std::nullopt;
    std::optional<int> least;
    for (;;) {
        if (const auto cpus = CpusOfQuota(FirstLine("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max")))
            least = least ? std::min(*least, *cpus) : *cpus;
        if (path == "/") break;
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
    return least;
}

}  // namespace

std::optional<int> CpusOfQuota(const std::string& cpuMax)
{
    std::istringstream words(cpuMax);
    std::string quotaText, periodText, more;
    if (!(words >> quotaText >> periodText) || (words >> more) || quotaText == "max") return std::nullopt;
    long long quota = 0, period = 0;
    const auto whole = [](const std::string& text, long long& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() && value > 0;
    };
    if (!whole(quotaText, quota) || !whole(periodText, period)) return std::nullopt;
    const long long cpus = quota / period + (quota % period != 0);
    return static_cast<int>(std::clamp<long long>(cpus, 1, 1 << 20));
}

int UsableCpus()
{
    int cpus = 0;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = CPU_COUNT(&mask);
    // A mask larger than cpu_set_t's 1024 CPUs: the machine's count.
    if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
    if (const auto quota = QuotaCpus()) cpus = std::min(cpus, *quota);
    return std::max(cpus, 1);
}

}  // namespace quarzblume
