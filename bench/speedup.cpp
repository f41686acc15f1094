// SPDX-License-Identifier: GPL-3.0-or-later
// Times the plain scan against the fast one on four cases, checks that both
// give the same pixels, and prints the ratios.
//   quarzblume_speedup [--threads N] [--only a|b|c|d] [--fast-only [--repeat N]]
// --fast-only times the fast scan alone (no plain scan, no comparison), N
// times, and prints the median, for comparing builds before and after a
// change.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/plain_scan.h"
#include "engine/scan.h"

using namespace quarzblume;

namespace {

struct Case {
    const char* key;
    const char* name;
    std::int32_t width, height;
    Ausschnitt view;
    std::int32_t limit;
    Funktionstyp kind;
    Iteration iteration;
    double target;
};

const Case kCases[] = {
    {"a", "Julia set C = 0.5, limit 10000, 700x525", 700, 525, {-2, 2, -1.5L, 1.5L}, 10000, Grad2,
     Iteration::DynamicPlane(0.5L, 0), 40},
    {"b", "parameter plane, start-up view, limit 10000, 700x525", 700, 525, {-1.5L, 2.5L, -1.5L, 1.5L}, 10000, Grad2,
     Iteration::ParameterPlane(), 15},
    {"c", "exp parameter plane, start-up view, limit 300, 350x262", 350, 262, {-1.5L, 2.5L, -1.5L, 1.5L}, 300, Expo,
     Iteration::ParameterPlane(), 6},
    {"d", "deep zoom, limit 2000, 700x525", 700, 525, {0.7436389L, 0.7436489L, -0.1318297L, -0.1318222L}, 2000, Grad2,
     Iteration::ParameterPlane(), 2.5},
};

template <typename F>
double Seconds(F&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    ScanOptions options;
    std::string only;
    bool fastOnly = false;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast-only") == 0) fastOnly = true;
        if (i + 1 == argc) break;
        if (std::strcmp(argv[i], "--threads") == 0) options.threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0) only = argv[++i];
        else if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[++i]));
    }
    std::printf("%-56s %10s %10s %8s %8s  %s\n", "case", "plain s", "fast s", "ratio", "target", "pixels");
    bool allMet = true;
    for (const Case& c : kCases) {
        if (!only.empty() && only != c.key) continue;
        const Farbeinstellungen settings;
        std::vector<TColor> expected;
        const double plainSeconds = fastOnly ? 0.0 : Seconds([&] {
            expected = plain::Scan(c.width, c.height, c.view, c.limit, c.kind, c.iteration, settings);
        });
        std::vector<TColor> fast(std::size_t(c.width) * c.height);
        const ScanGrid grid = MakeScanGrid(c.view, c.width, c.height);
        std::vector<double> times;
        for (int r = 0; r < (fastOnly ? repeat : 1); ++r)
            times.push_back(Seconds([&] { ScanColours(grid, c.limit, c.kind, c.iteration, settings, 0, fast, options); }));
        std::sort(times.begin(), times.end());
        const double fastSeconds = times[times.size() / 2];
        if (fastOnly) {
            std::printf("(%s) %-52s %10s %10.3f\n", c.key, c.name, "-", fastSeconds);
            continue;
        }
        const double ratio = plainSeconds / fastSeconds;
        const bool same = fast == expected;
        allMet = allMet && same && ratio >= c.target;
        std::printf("(%s) %-52s %10.3f %10.3f %7.1fx %7.1fx  %s\n", c.key, c.name, plainSeconds, fastSeconds, ratio,
                    c.target, same ? "identical" : "DIFFERENT");
    }
    return allMet ? 0 : 1;
}
