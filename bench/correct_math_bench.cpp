// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a call of the engine's correctly rounded exp, sin, cos and
// sincos (correct_math.h) against the C library's expl, sinl, cosl and
// sincosl, on arguments below pi/4 and on the exponential kind's orbit
// values (|x|, |y| up to 14.2), where the C library's reduction starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "engine/correct_math.h"

using namespace quarzblume;

namespace {

// 4096 arguments drawn evenly from [-reach, reach].
std::vector<long double> Arguments(long double reach)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<long double> draw(-reach, reach);
    std::vector<long double> out(4096);
    for (long double& v : out) v = draw(random);
    return out;
}

constexpr long double kReaches[] = {0.785398163397448309616L, 14.2L};

template <typename F>
void Calls(benchmark::State& state, F f)
{
    const std::vector<long double> arguments = Arguments(kReaches[state.range(0)]);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(arguments[i]));
        i = (i + 1) % arguments.size();
    }
    state.SetLabel(state.range(0) == 0 ? "|arg| < pi/4" : "|arg| < 14.2");
}

void BM_CorrectExp(benchmark::State& s) { Calls(s, [](long double x) { return CorrectExp(x); }); }
void BM_LibraryExpl(benchmark::State& s) { Calls(s, [](long double x) { return expl(x); }); }
void BM_CorrectSin(benchmark::State& s) { Calls(s, [](long double y) { return CorrectSin(y); }); }
void BM_LibrarySinl(benchmark::State& s) { Calls(s, [](long double y) { return sinl(y); }); }
void BM_CorrectCos(benchmark::State& s) { Calls(s, [](long double y) { return CorrectCos(y); }); }
void BM_LibraryCosl(benchmark::State& s) { Calls(s, [](long double y) { return cosl(y); }); }
void BM_CorrectSinCos(benchmark::State& s)
{
    Calls(s, [](long double y) {
        long double sine;
        long double cosine;
        CorrectSinCos(y, sine, cosine);
        return sine + cosine;
    });
}
void BM_LibrarySincosl(benchmark::State& s)
{
    Calls(s, [](long double y) {
        long double sine;
        long double cosine;
        sincosl(y, &sine, &cosine);
        return sine + cosine;
    });
}

}  // namespace

BENCHMARK(BM_CorrectExp)->Arg(0)->Arg(1);
BENCHMARK(BM_LibraryExpl)->Arg(0)->Arg(1);
BENCHMARK(BM_CorrectSin)->Arg(0)->Arg(1);
BENCHMARK(BM_LibrarySinl)->Arg(0)->Arg(1);
BENCHMARK(BM_CorrectCos)->Arg(0)->Arg(1);
BENCHMARK(BM_LibraryCosl)->Arg(0)->Arg(1);
BENCHMARK(BM_CorrectSinCos)->Arg(0)->Arg(1);
BENCHMARK(BM_LibrarySincosl)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
