// SPDX-License-Identifier: GPL-3.0-or-later
// The deep road's time against depth and against limit, 320x240 on the
// threads asked (--benchmark_filter picks the rows; QUARZBLUME_THREADS sets
// the threads, 2 by default, as the comparisons with other programs use):
//   by depth: the Misiurewicz point C = -i of z^2 at widths 10^-20 to
//     10^-1000, limit 5000;
//   by limit: the seahorse valley at 10^-23, limits 1000 to 100000;
//   the comparison views: the edge of a period-47 minibrot by C = -i at
//     widths 2 10^-30 (limit 5000) and 2 10^-50 (limit 10000), and the
//     seahorse valley at 10^-30 (limit 50000).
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

DeepPicture Sized(std::int32_t limit)
{
    DeepPicture p;
    p.kind = Grad2;
    p.limit = limit;
    p.width = 320;
    p.height = 240;
    return p;
}

// The Misiurewicz point's view at 10^-depth.
DeepPicture Misiurewicz(int depth, std::int32_t limit)
{
    DeepPicture p = Sized(limit);
    const std::string zeros(static_cast<std::size_t>(depth), '0');
    // Centre 0 - i: the edges are +-5 * 10^-(depth+1) and -1 +- 3.75 * 10^-(depth+1).
    p.links = "-0." + zeros + "5";
    p.rechts = "0." + zeros + "5";
    p.unten = "-1." + zeros + "375";
    p.oben = "-0." + std::string(static_cast<std::size_t>(depth), '9') + "625";
    return p;
}

// The seahorse valley's view at 10^-23.
DeepPicture Seahorse(std::int32_t limit)
{
    DeepPicture p = Sized(limit);
    p.links = "0.74364388703715870475219150611477";
    p.rechts = "0.74364388703715870475219151611477";
    p.unten = "-0.131825904205311970493132060135139";
    p.oben = "-0.131825904205311970493132052635139";
    return p;
}

// The comparison views, by their edges: a point on the edge of the
// period-47 minibrot whose nucleus is near -6.2234e-18 - 0.99999999999999999689i
// (on the line from it to -i, 4.3e-35 from it) at widths 2e-30 and 2e-50;
// the seahorse valley's point 0.743643887037158704752191506114774 -
// 0.131825904205311970493132056385139i at 1e-30.
struct Edges {
    const char* links;
    const char* rechts;
    const char* unten;
    const char* oben;
    std::int32_t limit;
};
constexpr Edges kComparisons[] = {
    {"-6.22343194652950618682120230435936879000650657115255336246410705960521125104617876385988306E-18",
     "-6.22343194652750618682120230435936879000650657115255336246410705960521125104617876385988306E-18",
     "-0.999999999999999996894581877992000506797937294168677750313441752902230428528159183472607866",
     "-0.999999999999999996894581877990500506797937294168677750313441752902230428528159183472607866", 5000},
    {"-6.22343194652850618682120230435937879000650657115255336246410705960521125104617876385988306E-18",
     "-6.22343194652850618682120230435935879000650657115255336246410705960521125104617876385988306E-18",
     "-0.999999999999999996894581877991250506797937294168685250313441752902230428528159183472607866",
     "-0.999999999999999996894581877991250506797937294168670250313441752902230428528159183472607866", 10000},
    {"0.743643887037158704752191506114274", "0.743643887037158704752191506115274",
     "-0.131825904205311970493132056385514", "-0.131825904205311970493132056384764", 50000},
};

void Render(benchmark::State& state, const DeepPicture& p)
{
    std::vector<TColor> out(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (auto _ : state) {
        const auto reference = MakeDeepReference(p);
        DeepScanColours(*reference, 0, out, ScanOptions{Threads()});
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

static void BM_DeepByDepth(benchmark::State& state)
{
    Render(state, Misiurewicz(static_cast<int>(state.range(0)), 5000));
}
BENCHMARK(BM_DeepByDepth)->Arg(20)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DeepByLimit(benchmark::State& state)
{
    Render(state, Seahorse(static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_DeepByLimit)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(30000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 0: the minibrot's edge at 2e-30, 1: at 2e-50, 2: the seahorse valley at 1e-30.
static void BM_DeepComparison(benchmark::State& state)
{
    const Edges& e = kComparisons[state.range(0)];
    DeepPicture p = Sized(e.limit);
    p.links = e.links;
    p.rechts = e.rechts;
    p.unten = e.unten;
    p.oben = e.oben;
    Render(state, p);
}
BENCHMARK(BM_DeepComparison)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
