// SPDX-License-Identifier: GPL-3.0-or-later
// A cancel request stops a scan inside the orbits, whatever the limit: the
// finished prefix of pixels in scan order is drawn, nothing after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <climits>
#include <thread>

#include "engine/scan.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

using namespace quarzblume;

namespace {

// One row whose first pixels leave within a few steps and whose pixel
// `slow` creeps towards a parabolic fixed point without ever repeating: at
// the largest limit the whole row would take minutes.
struct SlowRow {
    const char* name;
    Ausschnitt view;
    std::int32_t width;
    Funktionstyp kind;
    Plane plane;
    std::int32_t slow;
};

const SlowRow kSlowRows[] = {
    // C = -2.25, -2, ... -0.5 escape; C = -0.25 is the cusp of z^2 - C.
    {"z^2 at the cusp", {-2.25L, 47.75L, -1, 0}, 200, Grad2, Plane::Parameter(), 8},
    // exp(z) - 1: x = 5.25 ... 0.25 escape, x = -0.25 and below creep
    // towards the fixed point 0.
    {"exp(z) - 1 beside its fixed point", {5.25L, -44.75L, -1, 0}, 100, Expo, Plane::Dynamic(1, 0), 11},
};

TEST(Cancel, StopsInsideTheOrbitsAndDrawsTheFinishedPrefix)
{
    for (const SlowRow& row : kSlowRows) {
        for (int threads : {1, 2, 5}) {
            VectorSurface surface(row.width, 1);
            std::atomic<bool> cancel{false};
            std::atomic<std::int64_t> progress{0};
            std::thread canceller([&cancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                cancel = true;
            });
            const auto start = std::chrono::steady_clock::now();
            EXPECT_THROW(ScanView(surface, row.view, INT32_MAX, row.kind, row.plane, {},
                                  ScanOptions{threads, &cancel, &progress}),
                         ScanCancelled)
                << row.name;
            const auto took = std::chrono::steady_clock::now() - start;
            canceller.join();
            // Said, not asserted: without the cancel the scan runs for
            // hours, so its end at all is the check.
            std::cout << "[   NOTE   ] " << row.name << ", " << threads << " threads: stopped "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms after the start"
                      << std::endl;

            for (std::int32_t px = 0; px < row.width; ++px) {
                TColor want = VectorSurface::kUnset;
                if (px < row.slow) {
                    const long double x = row.view.links + px * ((row.view.rechts - row.view.links) / row.width);
                    const literal::OrbitResult o = row.plane.julia
                                                   ? literal::Iterate(INT32_MAX, row.kind, 1, 0, x, 0)
                                                   : literal::Iterate(INT32_MAX, row.kind, x, 0, 0, 0);
                    want = literal::Colour(o.captive, o.count, INT32_MAX, {});
                }
                ASSERT_EQ(surface.at(px, 0), want) << row.name << ", " << threads << " threads, pixel " << px;
            }
            EXPECT_GE(progress.load(), row.slow) << row.name;
            EXPECT_LT(progress.load(), row.width) << row.name;
        }
    }
}

// Small images, and ones large enough for the box phase (box_scan.h).
const std::pair<std::int32_t, std::int32_t> kSizes[] = {{64, 48}, {97, 41}, {320, 240}};

TEST(Cancel, ARequestBeforeTheStartDrawsNothing)
{
    for (const auto& [width, height] : kSizes) {
        VectorSurface surface(width, height);
        const std::atomic<bool> cancel{true};
        EXPECT_THROW(ScanView(surface, {-2, 2, -1.5L, 1.5L}, 100, Grad2, Plane::Parameter(), {},
                              ScanOptions{2, &cancel}),
                     ScanCancelled);
        EXPECT_EQ(std::count(surface.pixels.begin(), surface.pixels.end(), VectorSurface::kUnset), width * height);
    }
}

TEST(Cancel, ProgressCountsEveryPixelOfAFinishedScan)
{
    for (const auto& [width, height] : kSizes) {
        VectorSurface surface(width, height);
        const std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> progress{0};
        ScanView(surface, {-2, 2, -1.5L, 1.5L}, 200, Grad3, Plane::Dynamic(0.3L, 0.1L), {},
                 ScanOptions{5, &cancel, &progress});
        EXPECT_EQ(progress.load(), width * height) << width << "x" << height;
    }
}

}  // namespace
