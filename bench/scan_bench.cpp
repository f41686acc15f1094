// SPDX-License-Identifier: GPL-3.0-or-later
// Render times of the start-up images and the single-orbit kernel, and how
// long a scan takes to return once it is asked to stop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/kernels.h"
#include "engine/scan.h"
#include "engine/start_up.h"

using namespace quarzblume;

namespace {

class NullSurface final : public PixelSurface {
public:
    NullSurface(std::int32_t w, std::int32_t h) : w_(w), h_(h) {}
    std::int32_t width() const override { return w_; }
    std::int32_t height() const override { return h_; }
    void setPixel(std::int32_t, std::int32_t, TColor colour) override { benchmark::DoNotOptimize(colour); }

private:
    std::int32_t w_, h_;
};

void BM_StartUpSmallImage(benchmark::State& state)
{
    const StartUp& startUp = kParameterPlaneStartUp;
    NullSurface surface(startUp.width, startUp.height);
    for (auto _ : state)
        ScanView(surface, startUp.view, static_cast<std::int32_t>(state.range(0)), Grad2,
                 Plane::Parameter(), {});
}
BENCHMARK(BM_StartUpSmallImage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StartUpLargeImage(benchmark::State& state)
{
    const StartUp& startUp = kDynamicPlaneStartUp;
    NullSurface surface(startUp.width, startUp.height);
    for (auto _ : state)
        ScanView(surface, startUp.view, static_cast<std::int32_t>(state.range(0)), Grad2,
                 Plane::Dynamic(0.5L, 0), {});
}
BENCHMARK(BM_StartUpLargeImage)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);

// Where captive pixels are proved rather than iterated: the parameter plane's
// start-up view at 700x525 at limits 10,000 and 1,000,000 (the pixels on
// the boundary run to the limit whatever the proof), and a Julia set whose
// attracting fixed point has multiplier 0.98: its orbits settle slowly.
void BM_ParameterPlaneLargeLimit(benchmark::State& state)
{
    NullSurface surface(700, 525);
    for (auto _ : state)
        ScanView(surface, kParameterPlaneStartUp.view, static_cast<std::int32_t>(state.range(0)), Grad2,
                 Plane::Parameter(), {});
}
BENCHMARK(BM_ParameterPlaneLargeLimit)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SlowlySettlingJulia(benchmark::State& state)
{
    // z^2 - C with the fixed point q = 0.49: multiplier 2q = 0.98, C = q*q - q.
    NullSurface surface(700, 525);
    for (auto _ : state)
        ScanView(surface, kDynamicPlaneStartUp.view, 10000, Grad2, Plane::Dynamic(0.49L * 0.49L - 0.49L, 0),
                 {});
}
BENCHMARK(BM_SlowlySettlingJulia)->Unit(benchmark::kMillisecond);

void BM_CaptiveOrbit(benchmark::State& state)
{
    const auto kind = static_cast<Funktionstyp>(state.range(0));
    std::int32_t count = 0;
    // A parabolic point of each kind (exp: a point inside its set), where no
    // proof ends the orbit early, so every step of the limit is run: C =
    // q^n - q with n q^(n-1) = 1.
    const int n = FactsOf(kind)->degree;
    const long double q = n ? std::pow(1.0L / n, 1.0L / (n - 1)) : 0.0L;
    const long double cr = n ? std::pow(q, n) - q : 1.0L;
    const long double ci = 0.0L;
    for (auto _ : state) benchmark::DoNotOptimize(IterateMandel(100000, kind, count, cr, ci));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CaptiveOrbit)->DenseRange(1, kKindCount)->Unit(benchmark::kMillisecond);

// From a cancel request to the scan's return, on rows of pixels that would
// each run to the largest limit: z^2 at the cusp C = -0.25 (arg 1) and
// exp(z) - 1 near its fixed point (arg 6); range(1) threads.
void BM_CancelLatency(benchmark::State& state)
{
    const bool expo = state.range(0) == Expo;
    const Ausschnitt view = expo ? Ausschnitt{-1, -0.5L, 0, 0} : Ausschnitt{-0.25L, -0.25L, 0, 0};
    const Plane plane = expo ? Plane::Dynamic(1, 0) : Plane::Parameter();
    NullSurface surface(64, 1);
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point asked;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            asked = std::chrono::steady_clock::now();
            cancel = true;
        });
        try {
            ScanView(surface, view, INT32_MAX, static_cast<Funktionstyp>(state.range(0)), plane, {},
                     ScanOptions{static_cast<int>(state.range(1)), &cancel});
        } catch (const ScanCancelled&) {
        }
        const auto returned = std::chrono::steady_clock::now();
        canceller.join();
        state.SetIterationTime(std::chrono::duration<double>(returned - asked).count());
    }
}
BENCHMARK(BM_CancelLatency)->Args({Grad2, 1})->Args({Grad2, 2})->Args({Expo, 1})->Args({Expo, 2})
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
