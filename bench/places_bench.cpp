// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's way back costs a render: recording one place into a
// full history (the oldest place leaves), against the window's smallest
// render, the start-up parameter plane.
#include <benchmark/benchmark.h>

#include "engine/scan.h"
#include "ui/image_surface.h"
#include "ui/places.h"

namespace {

using namespace quarzblume;

Place SomePlace(int n)
{
    const DrawnImage image{{"-0.743643887037158", "-0.743643887037151", "0.131825904205311", "0.131825904205316"},
                           QString::number(n), Grad2, {}};
    return Place{image, image, image.view, true};
}

void BM_RecordPlaceIntoAFullHistory(benchmark::State& state)
{
    PlaceHistory history;
    for (std::size_t n = 0; n < PlaceHistory::kMost; ++n) history.record(SomePlace(int(n)));
    const Place place = SomePlace(-1);
    for (auto _ : state) {
        history.record(place);
        benchmark::DoNotOptimize(history.size());
    }
}
BENCHMARK(BM_RecordPlaceIntoAFullHistory);

void BM_StartUpSmallImage(benchmark::State& state)
{
    ImageSurface surface(160, 120);
    for (auto _ : state) ScanView(surface, {-1.5L, 2.5L, -1.5L, 1.5L}, 100, Grad2, Plane::Parameter(), {});
}
BENCHMARK(BM_StartUpSmallImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
