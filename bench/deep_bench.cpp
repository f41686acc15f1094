// SPDX-License-Identifier: GPL-3.0-or-later
// The deep road's time against depth and against limit, 320x240 on the
// threads asked (--benchmark_filter picks the rows; QUARZBLUME_THREADS sets
// the threads, 2 by default, as the comparisons with other programs use):
//   by depth: the Misiurewicz point C = -i of z^2 at widths 10^-20 to
//     10^-1000, limit 5000;
//   by limit: the seahorse valley at 10^-20, limits 1000 to 30000.
// The reference orbit is made in each round, as a render makes it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/deep_scan.h"

using namespace quarzblume;

namespace {

int Threads()
{
    const char* asked = std::getenv("QUARZBLUME_THREADS");
    return asked ? std::atoi(asked) : 2;
}

// The view's four texts: the Misiurewicz point's at 10^-depth, or the
// seahorse valley's at 10^-20.
DeepPicture View(int depth, std::int32_t limit, bool seahorse)
{
    DeepPicture p;
    p.kind = Grad2;
    p.limit = limit;
    p.width = 320;
    p.height = 240;
    const std::string zeros(static_cast<std::size_t>(depth), '0');
    if (!seahorse) {
        // Centre 0 - i: the edges are +-5 * 10^-(depth+1) and -1 +- 3.75 * 10^-(depth+1).
        p.links = "-0." + zeros + "5";
        p.rechts = "0." + zeros + "5";
        p.unten = "-1." + zeros + "375";
        p.oben = "-0." + std::string(static_cast<std::size_t>(depth), '9') + "625";
    } else {
        p.links = "0.74364388703715870475219150611477";
        p.rechts = "0.74364388703715870475219151611477";
        p.unten = "-0.131825904205311970493132060135139";
        p.oben = "-0.131825904205311970493132052635139";
    }
    return p;
}

}  // namespace

static void BM_DeepByDepth(benchmark::State& state)
{
    const DeepPicture p = View(static_cast<int>(state.range(0)), 5000, false);
    std::vector<TColor> out(320 * 240);
    for (auto _ : state) {
        const auto reference = MakeDeepReference(p);
        DeepScanColours(*reference, 0, out, ScanOptions{Threads()});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DeepByDepth)->Arg(20)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DeepByLimit(benchmark::State& state)
{
    const DeepPicture p = View(20, static_cast<std::int32_t>(state.range(0)), true);
    std::vector<TColor> out(320 * 240);
    for (auto _ : state) {
        const auto reference = MakeDeepReference(p);
        DeepScanColours(*reference, 0, out, ScanOptions{Threads()});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DeepByLimit)->Arg(1000)->Arg(5000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
