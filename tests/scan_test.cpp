// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>

#include <fpu_control.h>

#include "engine/faults.h"
#include "engine/fpu_mode.h"
#include "engine/kernels.h"
#include "engine/scan.h"
#include "engine/scan_loops.h"
#include "engine/worker_pool.h"
#include "tests/kind_z7.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

using namespace quarzblume;

// Tests the scan from its coordinate grid up to finished pictures. Small views are checked against
// coordinates worked out by hand, then ScanView draws into an in-memory surface whose pixels,
// write order and faults are inspected. The broadest test renders a table of views with the engine
// and a plain reference scan, and expects equal pixels and faults whatever the threads. The rest
// cover the worker pool, single orbits, system colours and the floating-point mode. Pixels a fault
// leaves undrawn are compared as well, so both images must mark them with the same value.
static_assert(VectorSurface::kUnset == literal::Image::kUnset, "unset pixels compare as they are");

namespace {

// The order is links, rechts, unten, oben. At 160 by 120 both steps are 0.025: 4 / 160 across and
// 3 / 120 up.
const Ausschnitt kMandelStart{-1.5L, 2.5L, -1.5L, 1.5L};
const Ausschnitt kJuliaStart{-2.0L, 2.0L, -1.5L, 1.5L};

TEST(ScanGrid, StartUpViewOfTheSmallImage)
{
    const ScanGrid grid = MakeScanGrid(kMandelStart, 160, 120);
    ASSERT_EQ(grid.columns.size(), 160u);
    ASSERT_EQ(grid.rows.size(), 120u);
    EXPECT_FALSE(grid.fault);
    EXPECT_EQ(grid.columns[0], -1.5L);
    EXPECT_NEAR(double(grid.columns[1] - grid.columns[0]), 0.025, 1e-18);
    // -1.5 + 159 * 0.025 = 2.475: the last column stops one step short of rechts, just as the
    // bottom row starts one step above unten.
    EXPECT_NEAR(double(grid.columns[159]), 2.475, 1e-15);
    EXPECT_NEAR(double(grid.rows[0]), 1.5, 1e-15) << "top row: unten + H*dy";
    EXPECT_NEAR(double(grid.rows[119]), -1.475, 1e-15) << "bottom row: unten + dy";
    // Accumulated, not multiplied: each coordinate is the previous plus dx.
    const long double dx = (kMandelStart.rechts - kMandelStart.links) / 160.0L;
    // Compared exactly, because links + i * dx rounds differently from repeated adding, and a
    // last-bit difference in a coordinate can change an orbit's count.
    for (int i = 1; i < 160; ++i) ASSERT_EQ(grid.columns[i], grid.columns[i - 1] + dx);
}

TEST(ScanGrid, MirroredDegenerateAndSinglePixelViews)
{
    // Both spans are negative, so dx = -4 / 4 = -1 gives columns 2, 1, 0, -1, and dy = -2 / 2 = -1
    // gives rows 0 and -1 counted from the bottom.
    const ScanGrid mirrored = MakeScanGrid({2, -2, 1, -1}, 4, 2);
    EXPECT_EQ(mirrored.columns[0], 2.0L);
    EXPECT_EQ(mirrored.columns[3], -1.0L);
    EXPECT_EQ(mirrored.rows[1], 0.0L) << "bottom row of an upside-down view";
    EXPECT_EQ(mirrored.rows[0], -1.0L);

    // A span of zero is no fault as long as the pixel count isn't zero: dx = 0 / 3 = 0, and the
    // columns coincide.
    const ScanGrid flat = MakeScanGrid({0.5L, 0.5L, 0, 1}, 3, 1);
    for (long double x : flat.columns) EXPECT_EQ(x, 0.5L);
    EXPECT_EQ(flat.rows[0], 1.0L) << "a single row shows unten + dy";

    const ScanGrid single = MakeScanGrid({-0.75L, 3, 0, 1}, 1, 1);
    EXPECT_EQ(single.columns[0], -0.75L);
}

TEST(ScanGrid, ZeroSizesFaultBeforeAnyPixel)
{
    // The kinds follow IEEE division: a nonzero span over 0 pixels is a division by zero, 0 / 0 an
    // invalid operation. With both sizes 0, dx gives 0 / 0 and dy would give 1 / 0, so the
    // expected kind shows which is computed first. In the last row the span itself, 2e4932,
    // exceeds the 80-bit maximum of about 1.19e4932.
    const struct {
        Ausschnitt view;
        std::int32_t w, h;
        FaultKind kind;
    } cases[] = {
        {kMandelStart, 0, 120, FaultKind::DivisionByZero},
        {{1, 1, -1, 1}, 0, 120, FaultKind::InvalidOperation},
        {kMandelStart, 160, 0, FaultKind::DivisionByZero},
        {{-1, 1, 1, 1}, 160, 0, FaultKind::InvalidOperation},
        {{1, 1, 0, 1}, 0, 0, FaultKind::InvalidOperation},  // dx first
        {{-1e4932L, 1e4932L, 0, 1}, 10, 10, FaultKind::Overflow},
    };
    for (const auto& c : cases) {
        VectorSurface surface(c.w, c.h);
        try {
            ScanView(surface, c.view, 100, Grad2, Plane::Parameter(), {});
            ADD_FAILURE() << "no fault for " << c.w << "x" << c.h;
        } catch (const ArithmeticFault& fault) {
            EXPECT_EQ(fault.kind(), c.kind) << c.w << "x" << c.h;
        }
        for (TColor pixel : surface.pixels) EXPECT_EQ(pixel, VectorSurface::kUnset);
    }
}

TEST(ScanView, VisitsEveryPixelOnceBottomRowFirst)
{
    VectorSurface surface(3, 2, true);
    ScanView(surface, kMandelStart, 20, Grad2, Plane::Parameter(), {});
    // y counts down from the top, so y = 1 is the bottom row here. Comparing the whole ordered
    // list also catches a pixel written twice or left out.
    const std::vector<std::pair<int, int>> order = {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(surface.writes, order);
}

TEST(ScanView, NegativeSizesDrawNothingAndDoNotFault)
{
    // Dividing by a negative size gives a finite step, for example 4 / -3, so unlike a zero size
    // it raises nothing.
    for (auto [w, h] : {std::pair{-3, 4}, std::pair{3, -4}, std::pair{-3, -4}}) {
        VectorSurface surface(w, h, true);
        EXPECT_NO_THROW(ScanView(surface, kMandelStart, 20, Grad2, Plane::Parameter(), {}));
        EXPECT_TRUE(surface.writes.empty());
    }
}

TEST(ScanView, AFaultMidScanKeepsTheEarlierPixels)
{
    // Bottom row y = 1: x = 0 and 1e1233 escape, x = 2e1233 overflows the
    // squared modulus; everything after it stays as it was.
    VectorSurface surface(4, 2);
    try {
        // dx is 1e1233 and C is 0, so one step squares x. From 1e1233 the squared modulus becomes
        // 1e4932, which still fits; from 2e1233 it becomes 1.6e4933, which doesn't.
        ScanView(surface, {0, 4e1233L, 0, 2}, 100, Grad2, Plane::Dynamic(0, 0), {});
        FAIL() << "no fault";
    } catch (const ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::Overflow);
    }
    EXPECT_NE(surface.at(0, 1), VectorSurface::kUnset);
    EXPECT_NE(surface.at(1, 1), VectorSurface::kUnset);
    EXPECT_EQ(surface.at(2, 1), VectorSurface::kUnset);
    EXPECT_EQ(surface.at(3, 1), VectorSurface::kUnset);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.at(x, 0), VectorSurface::kUnset);
}

TEST(ScanView, RefusesAnInvalidKind)
{
    VectorSurface surface(2, 2);
    EXPECT_THROW(ScanView(surface, kMandelStart, 10, static_cast<Funktionstyp>(9), {}, {}), std::invalid_argument);
}

struct ScanCase {
    std::string name;
    std::int32_t width, height;
    Ausschnitt view;
    std::int32_t limit;
    Funktionstyp kind;
    Plane plane;
    // The default lets cases leave out the settings and be drawn with the standard colours.
    Farbeinstellungen settings{};
};

// Every case rendered by ScanView and by the literal reference scan must be
// identical, pixel for pixel and fault for fault.
std::vector<ScanCase> ReferenceCases()
{
    Farbeinstellungen odd;
    odd.bereich1 = 3;
    // Equal to the limit of 50 in the case that uses these settings, so the threshold meets the
    // end of the count.
    odd.bereich2 = 50;
    odd.hoehenlinien = -1;
    std::vector<ScanCase> cases = {
        {"start-up small image", 160, 120, kMandelStart, 100, Grad2, Plane::Parameter()},
        {"start-up large image", 700, 525, kJuliaStart, 40, Grad2, Plane::Dynamic(0.5L, 0)},
        {"mirrored and upside down", 90, 70, {2.5L, -1.5L, 1.5L, -1.5L}, 60, Grad2, Plane::Parameter()},
        {"one pixel", 1, 1, kMandelStart, 100, Grad3, Plane::Parameter()},
        {"one column", 1, 40, kJuliaStart, 100, Grad4, Plane::Dynamic(0.3L, -0.2L)},
        {"one row", 40, 1, kJuliaStart, 100, Grad5, Plane::Dynamic(-0.4L, 0.1L)},
        {"deep zoom", 120, 90, {0.7436389L, 0.7436489L, -0.1318297L, -0.1318222L}, 500, Grad2,
         Plane::Parameter()},
        {"odd thresholds", 80, 60, kMandelStart, 50, Grad2, Plane::Parameter(), odd},
        {"mid-scan overflow", 50, 40, {0, 2e1233L, 0.5L, 1.5L}, 30, Grad2, Plane::Dynamic(0, 0)},
    };
    // Real C: the imaginary part of captive orbits only shrinks, and their
    // captivity is proved from the real cycle that x settles on.
    for (long double cr : {0.5L, 0.2L, 0.7L, 1.0L, 1.3L, -0.25L})
        cases.push_back({"real C " + std::to_string(double(cr)), 120, 90, kJuliaStart, 3000, Grad2,
                         Plane::Dynamic(cr, 0)});
    // Row spacing is 1.5 / 40 = 0.0375 and the bottom row lies one step above 0, so no start point
    // has y = 0 or below. The negative zero compares equal to 0 but carries a sign, and must still
    // match the reference.
    cases.push_back({"real C, upper half only", 60, 40, {-2, 2, 0, 1.5L}, 3000, Grad2, Plane::Dynamic(0.5L, -0.0L)});
    // Every kind, the tests' own among them.
    for (Funktionstyp kind : TestKinds::codes) {
        const std::string k = std::to_string(kind);
        const Ausschnitt wide = kind == Expo ? Ausschnitt{-4, 4, -4, 4} : Ausschnitt{-2, 2, -1.5L, 1.5L};
        cases.push_back({"parameter plane kind " + k, 96, 72, wide, 80, kind, Plane::Parameter()});
        cases.push_back({"dynamic plane kind " + k, 96, 72, wide, 80, kind, Plane::Dynamic(-0.6L, 0.25L)});
        // A view a few hundred 80-bit steps wide: neighbouring pixels share coordinates.
        cases.push_back({"extreme zoom kind " + k, 40, 30, {-0.75L, -0.75L + 3e-17L, 0.1L, 0.1L + 2e-17L}, 300, kind,
                         Plane::Parameter()});
    }
    return cases;
}

TEST(ScanView, MatchesTheLiteralScanPixelForPixelOnAnyNumberOfThreads)
{
    // Three helpers and the caller make at most four threads. Inside the loop below, the binding
    // of the same name hides this pool; nullptr there stands for threads started for that scan
    // alone.
    WorkerPool pool(3);
    for (const ScanCase& c : ReferenceCases()) {
        // Rendered once per case and held against all five thread and pool combinations.
        const literal::Image expected =
            literal::Scan(c.width, c.height, c.view.links, c.view.rechts, c.view.unten, c.view.oben, c.limit, c.kind,
                          {c.plane.julia, c.plane.cr, c.plane.ci}, c.settings);
        // Threads started for the scan, or a pool's kept across all the
        // cases (with fewer helpers than 5 threads ask for).
        for (const auto& [threads, pool] : {std::pair<int, WorkerPool*>{1, nullptr}, {2, nullptr}, {5, nullptr},
                                            {5, &pool}, {2, &pool}}) {
            VectorSurface surface(c.width, c.height);
            std::optional<FaultKind> fault;
            try {
                // Called with the tests' own list of kinds, because the cases include kinds from
                // TestKinds.
                detail::ScanViewOf<TestKinds>(surface, c.view, c.limit, c.kind, c.plane, c.settings,
                                              ScanOptions{threads, nullptr, nullptr, pool});
            } catch (const ArithmeticFault& f) {
                fault = f.kind();
            }
            // Both sides are optional, so this also fails when just one of them faults. The pixels
            // are compared after a fault too: threads working ahead must not leave pixels that the
            // reference never reached.
            EXPECT_EQ(fault, expected.fault) << c.name << ", " << threads << " threads";
            ASSERT_EQ(surface.pixels.size(), expected.pixels.size()) << c.name;
            const std::size_t differing = literal::DifferingPixels(expected, surface.pixels);
            EXPECT_EQ(differing, 0u) << c.name << ", " << threads << " threads";
            if (c.name == "mid-scan overflow") {
                // dx is 2e1233 / 50 = 4e1231. Column 26, at 1.04e1233, reaches a squared modulus
                // of about 1.17e4932 and fits; column 27, at 1.08e1233, reaches about 1.36e4932
                // and overflows. So the scan stops partway through the first row drawn.
                const auto set = std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                               [](TColor p) { return p != VectorSurface::kUnset; });
                EXPECT_TRUE(fault && set > 0 && set < 50) << "the fault strikes inside the bottom row";
            }
        }
    }
}

// A pool runs each job on as many threads as asked (the caller's and at
// most its helpers), every one of them back before run returns, run after
// run.
TEST(WorkerPool, EachRunHasItsWorkersAndEndsWithThem)
{
    WorkerPool pool(4);
    ASSERT_EQ(pool.helpers(), 4);
    std::atomic<int> calls{0}, inside{0}, seenInside{0};
    for (int run = 0; run < 2000; ++run) {
        // Cycles through 0 to 7, covering requests below one thread and above the five available.
        const int workers = run % 8;
        calls = 0;
        pool.run(workers, [&] {
            ++inside;
            ++calls;
            seenInside = std::max(seenInside.load(), inside.load());
            --inside;
        });
        EXPECT_EQ(inside.load(), 0) << "run " << run << " returned before its workers";
        // Asking for 0 still runs the job once, on the caller; asking for 7 gives 5, the caller
        // and four helpers.
        EXPECT_EQ(calls.load(), std::clamp(workers, 1, 5)) << "run " << run;
    }
    EXPECT_LE(seenInside.load(), 5);
}

TEST(IterateJulia, RealCProofsAgreeWithTheLiteralIteration)
{
    // Start points all over the plane for real C, including captive ones
    // whose imaginary part takes tens of thousands of steps to vanish.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-1.8, 1.8);
    for (long double cr : {0.5L, 0.2L, 0.7L, 1.0L, 1.3L, 0.75L, -0.3L}) {
        for (int i = 0; i < 400; ++i) {
            // x and y are drawn in separate statements, which fixes their order, so the constant
            // seed gives the same start points on each run.
            const long double x = coordinate(random);
            const long double y = coordinate(random) * 0.8;
            std::int32_t count = 0;
            const bool captive = IterateJulia(20000, Grad2, count, cr, 0, x, y);
            const literal::OrbitResult expected = literal::Iterate(20000, Grad2, cr, 0, x, y);
            ASSERT_EQ(captive, expected.captive) << double(cr) << " " << double(x) << " " << double(y);
            ASSERT_EQ(count, expected.count) << double(cr) << " " << double(x) << " " << double(y);
        }
    }
}

TEST(Surface, ResolvesSystemColourCodesThroughThePalette)
{
    SystemPalette palette{};
    palette[15] = 0x00D4D0C8;
    // The low byte of a system colour code picks the palette entry: 0x0F is entry 15. An ordinary
    // colour comes back unchanged, and 0xFF names an entry beyond the desktop colours.
    EXPECT_EQ(ResolveColour(0xFF00000F, palette), 0x00D4D0C8u);
    EXPECT_EQ(ResolveColour(clCream, palette), clCream);
    EXPECT_EQ(ResolveColour(0xFF0000FF, palette), clBlack) << "no such desktop colour";
}

}  // namespace

namespace {

TEST(ArithmeticMode, AScanPutsBackAModeALibraryChanged)
{
    const Ausschnitt deep{0.7436389L, 0.7436489L, -0.1318297L, -0.1318222L};
    EXPECT_TRUE(ExtendedPrecisionActive());
    // The reference has to be computed before the control word is changed, or it would be rounded
    // in the wrong mode itself.
    const literal::Image expected = literal::Scan(60, 45, deep.links, deep.rechts, deep.unten, deep.oben, 400, Grad2,
                                                  {false, 0, 0}, {});
    // What a careless library might do: double precision, rounding down.
    fpu_control_t word;
    _FPU_GETCW(word);
    // _FPU_EXTENDED and _FPU_RC_ZERO have both bits of their fields set, so here they serve as
    // masks that clear precision and rounding before the new values go in. The other bits, such as
    // the exception masks, are kept.
    const fpu_control_t changed = (word & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_DOUBLE | _FPU_RC_DOWN;
    _FPU_SETCW(changed);
    ASSERT_FALSE(ExtendedPrecisionActive());
    VectorSurface surface(60, 45);
    // The x87 control word belongs to a thread, so the scan is limited to one thread and the
    // caller's mode is checked afterwards.
    ScanView(surface, deep, 400, Grad2, Plane::Parameter(), {}, ScanOptions{1});
    EXPECT_TRUE(ExtendedPrecisionActive());
    EXPECT_EQ(surface.pixels, expected.pixels);
    // Returns whether it had to change the mode, so false confirms that the scan had already
    // restored it.
    EXPECT_FALSE(EnsureExtendedPrecision()) << "nothing left to mend";
}

}  // namespace
