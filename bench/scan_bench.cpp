// Render times of the start-up images and the single-orbit kernel.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/kernels.h"
#include "engine/scan.h"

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
    NullSurface surface(160, 120);
    for (auto _ : state)
        ScanView(surface, {-1.5L, 2.5L, -1.5L, 1.5L}, static_cast<std::int32_t>(state.range(0)), Grad2,
                 Iteration::ParameterPlane(), {});
}
BENCHMARK(BM_StartUpSmallImage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StartUpLargeImage(benchmark::State& state)
{
    NullSurface surface(700, 525);
    for (auto _ : state)
        ScanView(surface, {-2, 2, -1.5L, 1.5L}, static_cast<std::int32_t>(state.range(0)), Grad2,
                 Iteration::DynamicPlane(0.5L, 0), {});
}
BENCHMARK(BM_StartUpLargeImage)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CaptiveOrbit(benchmark::State& state)
{
    const auto kind = static_cast<Funktionstyp>(state.range(0));
    std::int32_t count = 0;
    // A point inside each set, so every step of the limit is run.
    const long double cr = kind == Expo ? 1.0L : 0.1L;
    const long double ci = kind == Expo ? 0.0L : 0.1L;
    for (auto _ : state) benchmark::DoNotOptimize(IterateMandel(100000, kind, count, cr, ci));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CaptiveOrbit)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
