// SPDX-License-Identifier: GPL-3.0-or-later
// Times the plain scan against the fast one, checks that both give the same
// pixels, and prints the ratios. (a)-(d) have long orbits; (e)-(h) are the
// cheap images people make most, where the time per pixel outside its steps
// decides. For (g), one step a pixel, it also prints the fast scan's time per
// pixel per thread.
//   quarzblume_speedup [--threads N] [--only a..h] [--fast-only [--repeat N]]
// --fast-only times the fast scan alone (no plain scan, no comparison), N
// times, and prints the median, for comparing builds before and after a
// change.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/plain_scan.h"
#include "engine/scan.h"
#include "engine/start_up.h"
#include "engine/usable_cpus.h"

using namespace quarzblume;

namespace {

struct Case {
    const char* key;
    const char* name;
    std::int32_t width, height;
    Ausschnitt view;
    std::int32_t limit;
    Funktionstyp kind;
    Plane plane;
    double target;
    double nsPerPixelTarget = 0;  // when set: the most ns per pixel per thread
};

constexpr Ausschnitt kParameterStart = kParameterPlaneStartUp.view;
constexpr Ausschnitt kJuliaStart = kDynamicPlaneStartUp.view;
const Plane kJuliaC = Plane::Dynamic(0.123L, 0.745L);

const Case kCases[] = {
    {"a", "Julia set C = 0.5, limit 10000, 700x525", 700, 525, kJuliaStart, 10000, Grad2,
     Plane::Dynamic(0.5L, 0), 40},
    {"b", "parameter plane, start-up view, limit 10000, 700x525", 700, 525, kParameterStart, 10000, Grad2,
     Plane::Parameter(), 15},
    {"c", "exp parameter plane, start-up view, limit 300, 350x262", 350, 262, kParameterStart, 300, Expo,
     Plane::Parameter(), 6},
    {"d", "deep zoom, limit 2000, 700x525", 700, 525, {0.7436389L, 0.7436489L, -0.1318297L, -0.1318222L}, 2000, Grad2,
     Plane::Parameter(), 2.5},
    {"e", "Julia set C = 0.123+0.745i, limit 40, 2100x1575", 2100, 1575, kJuliaStart, 40, Grad2, kJuliaC, 3},
    {"f", "parameter plane, start-up view, limit 100, 1600x1200", 1600, 1200, kParameterStart, 100, Grad2,
     Plane::Parameter(), 3},
    {"g", "Julia set C = 0.123+0.745i, limit 1, 2100x1575", 2100, 1575, kJuliaStart, 1, Grad2, kJuliaC, 0, 15},
    {"h", "print: parameter plane, limit 100, 8000x6000", 8000, 6000, kParameterStart, 100, Grad2,
     Plane::Parameter(), 3},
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
    const int threads = options.threads > 0 ? options.threads : UsableCpus();
    std::printf("%-56s %10s %10s %8s %8s  %s\n", "case", "plain s", "fast s", "ratio", "target", "pixels");
    bool allMet = true;
    for (const Case& c : kCases) {
        if (!only.empty() && only != c.key) continue;
        const Farbeinstellungen settings;
        std::vector<TColor> expected;
        const double plainSeconds = fastOnly ? 0.0 : Seconds([&] {
            expected = plain::Scan(c.width, c.height, c.view, c.limit, c.kind, c.plane, settings);
        });
        std::vector<TColor> fast(std::size_t(c.width) * c.height);
        const Picture picture{c.plane, c.kind, c.view, c.limit, c.width, c.height, settings};
        const ScanGrid grid = MakeScanGrid(c.view, c.width, c.height);
        std::vector<double> times;
        for (int r = 0; r < (fastOnly ? repeat : 1); ++r)
            times.push_back(Seconds([&] { ScanColours(picture, grid, 0, fast, options); }));
        std::sort(times.begin(), times.end());
        const double fastSeconds = times[times.size() / 2];
        std::string perPixel;
        if (c.nsPerPixelTarget > 0) {
            const double ns = fastSeconds * threads * 1e9 / (double(c.width) * c.height);
            allMet = allMet && ns <= c.nsPerPixelTarget;
            char text[80];
            std::snprintf(text, sizeof text, "  %.1f ns per pixel per thread (target %.0f)", ns, c.nsPerPixelTarget);
            perPixel = text;
        }
        if (fastOnly) {
            std::printf("(%s) %-52s %10s %10.3f%s\n", c.key, c.name, "-", fastSeconds, perPixel.c_str());
            continue;
        }
        const double ratio = plainSeconds / fastSeconds;
        const bool same = fast == expected;
        allMet = allMet && same && ratio >= c.target;
        std::printf("(%s) %-52s %10.3f %10.3f %7.1fx %7.1fx  %s%s\n", c.key, c.name, plainSeconds, fastSeconds, ratio,
                    c.target, same ? "identical" : "DIFFERENT", perPixel.c_str());
    }
    return allMet ? 0 : 1;
}
