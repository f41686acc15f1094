// SPDX-License-Identifier: GPL-3.0-or-later
// The fast loops against the literal iteration on thousands of random small
// scans. Every orbit starts in the short-orbit loop, each step tested, and
// moves on after a fixed number of steps into the long loops; z^2 scans
// there step several orbits in blocks, tested only at a block's end. The
// scans cover starts and C far inside, on the edge and outside the region
// where an escape is final, tiny and overflowing coordinates, real C,
// limits around the switch point and the block length, and orbits that end
// right at the switch and at a block's first and last step.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "engine/faults.h"
#include "engine/scan.h"
#include "engine/short_orbits.h"
#include "engine/triple_block.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

using namespace quarzblume;

namespace {

struct RandomScan {
    std::int32_t width, height, limit;
    Ausschnitt view;
    Plane plane;

    std::string describe() const
    {
        std::ostringstream out;
        out.precision(21);
        out << width << "x" << height << " limit " << limit << " view " << view.links << " " << view.rechts << " "
            << view.unten << " " << view.oben;
        if (plane.julia) out << " Julia C " << plane.cr << " " << plane.ci;
        return out.str();
    }
};

class RandomScans {
public:
    explicit RandomScans(std::uint64_t seed) : random_(seed) {}

    RandomScan next()
    {
        RandomScan scan;
        scan.width = pick(3, 8);
        scan.height = pick(1, 4);
        // Mostly limits around one, two and three block lengths.
        scan.limit = pick(0, 9) < 8 ? pick(1, 36) : pick(100, 600);
        const long double centreX = uniform(-2.2L, 2.2L);
        const long double centreY = uniform(-1.6L, 1.6L);
        long double span;
        switch (pick(0, 5)) {
        case 0: span = uniform(2, 40); break;                          // reaches C beyond 4
        case 1: span = std::pow(10.0L, uniform(-4000, -300)); break;  // subnormal and tiny steps
        case 2: span = std::pow(10.0L, uniform(1230, 1240)); break;   // overflowing orbits and sums
        case 3: span = std::pow(10.0L, uniform(-17, -12)); break;     // deep zoom
        default: span = uniform(0.01L, 4); break;
        }
        const long double middleX = pick(0, 4) == 0 ? 0.0L : centreX;
        const long double middleY = pick(0, 4) == 0 ? 0.0L : centreY;
        scan.view = {middleX - span, middleX + span, middleY - span * 0.75L, middleY + span * 0.75L};
        if (pick(0, 5) == 0) return comingBack(scan);
        if (pick(0, 1) == 0) {
            scan.plane = Plane::Parameter();
        } else {
            scan.plane = Plane::Dynamic(cPart(), cPart());
            if (pick(0, 5) == 0) scan.plane.ci = 0.0L;  // real C
        }
        return scan;
    }

private:
    // Starts whose orbit leaves the bound at the first step and is back
    // inside at the second: for C near 12, z0 = sqrt(C - sqrt(C)) goes to
    // -sqrt(C) (|z|^2 about 12) and then to 0. Only final escapes allow a
    // test at a block's end, so these must keep the step-by-step test.
    RandomScan comingBack(RandomScan scan)
    {
        const std::complex<long double> c(uniform(10, 13.5L), uniform(-1.5L, 1.5L));
        const std::complex<long double> start = std::sqrt(c - std::sqrt(c));
        const long double span = uniform(0.005L, 0.1L);
        scan.view = {start.real() - span, start.real() + span, start.imag() - span, start.imag() + span};
        scan.plane = Plane::Dynamic(c.real(), c.imag());
        scan.limit = pick(1, 4);
        return scan;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    long double uniform(long double low, long double high)
    {
        return low + (high - low) * static_cast<long double>(std::uniform_real_distribution<double>(0, 1)(random_));
    }
    // A part of C inside the region where an escape is final, on its edge,
    // just beyond it, or where an escaped orbit can come back (10 to 16).
    long double cPart()
    {
        const long double sign = pick(0, 1) == 0 ? -1.0L : 1.0L;
        switch (pick(0, 4)) {
        case 0: return sign * 4.0L;
        case 1: return sign * uniform(4, 6);
        case 2: return sign * uniform(10, 16);
        default: return uniform(-4, 4);
        }
    }

    std::mt19937_64 random_;
};

// Renders scan with the engine and compares it with the literal iteration,
// pixel for pixel and fault for fault; returns the literal image.
literal::Image ExpectLiteral(const RandomScan& scan, Funktionstyp kind, int threads, int& differing)
{
    const Farbeinstellungen settings;
    literal::Image expected =
        literal::Scan(scan.width, scan.height, scan.view.links, scan.view.rechts, scan.view.unten, scan.view.oben,
                      scan.limit, kind, {scan.plane.julia, scan.plane.cr, scan.plane.ci}, settings);
    VectorSurface surface(scan.width, scan.height);
    std::optional<FaultKind> fault;
    try {
        ScanView(surface, scan.view, scan.limit, kind, scan.plane, settings, ScanOptions{threads});
    } catch (const ArithmeticFault& f) {
        fault = f.kind();
    }
    bool same = fault == expected.fault;
    for (std::size_t p = 0; p < expected.pixels.size(); ++p) {
        const TColor want = expected.pixels[p] == literal::Image::kUnset ? VectorSurface::kUnset : expected.pixels[p];
        same = same && surface.pixels[p] == want;
    }
    if (!same && ++differing <= 5)
        ADD_FAILURE() << "kind " << kind << " " << threads << " threads, differs from the literal iteration: "
                      << scan.describe();
    return expected;
}

// Views near the edge of each kind's set, where neighbouring pixels live for
// very different numbers of steps, at limits around the switch point and a
// few blocks beyond it. Larger than the other scans, so that two workers
// share some of them.
class EdgeScans {
public:
    explicit EdgeScans(std::uint64_t seed) : random_(seed) {}

    RandomScan next(Funktionstyp kind)
    {
        RandomScan scan;
        scan.width = pick(8, 30);
        scan.height = pick(4, 20);
        const int shortSteps = quarzblume::detail::kShortSteps;
        const int block = static_cast<int>(quarzblume::detail::kTripleBlockSteps);
        switch (pick(0, 3)) {
        case 0: scan.limit = pick(1, 40); break;
        case 1: scan.limit = shortSteps + pick(-1, 1); break;
        case 2: scan.limit = shortSteps + block * pick(1, 3) + pick(-1, 1); break;
        default: scan.limit = pick(41, 150); break;
        }
        // A point on the edge: half-way between a point that escapes fast and
        // one that does not, found by bisection along a random ray.
        const long double angle = uniform(0, 6.283185307179586L);
        const long double reach = kind == Expo ? 6.0L : 2.5L;
        const std::complex<long double> centre = kind == Expo ? std::complex<long double>(0.5L, 0) : 0;
        const std::complex<long double> ray(cosl(angle), sinl(angle));
        long double inside = 0;
        long double outside = reach;
        const bool julia = pick(0, 1) == 1;
        const std::complex<long double> c = julia ? juliaC(kind) : 0;
        for (int k = 0; k < 40; ++k) {
            const long double middle = (inside + outside) / 2;
            const std::complex<long double> point = centre + middle * ray;
            const literal::OrbitResult o = julia ? literal::Iterate(60, kind, c.real(), c.imag(), point.real(), point.imag())
                                             : literal::Iterate(60, kind, point.real(), point.imag(), 0, 0);
            (o.captive ? inside : outside) = middle;
        }
        const std::complex<long double> edge = centre + inside * ray;
        const long double span = std::pow(10.0L, uniform(-4, -0.5L));
        scan.view = {edge.real() - span, edge.real() + span, edge.imag() - span * 0.75L, edge.imag() + span * 0.75L};
        scan.plane = julia ? Plane::Dynamic(c.real(), c.imag()) : Plane::Parameter();
        return scan;
    }

private:
    // A C whose Julia set has an inside: near the edge of the kind's set.
    std::complex<long double> juliaC(Funktionstyp kind)
    {
        static const std::complex<long double> kC[] = {{0.123L, 0.745L}, {0.75L, 0.1L}, {-0.28L, 0.0L},
                                                       {0.1L, 0.6L},     {1.0L, 0.0L},  {-0.5L, 0.5L}};
        if (kind == Expo) return {uniform(0.6L, 1.2L), uniform(-0.3L, 0.3L)};
        return kC[pick(0, 5)] * (kind == Grad2 ? 1.0L : 0.8L);
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    long double uniform(long double low, long double high)
    {
        return low + (high - low) * static_cast<long double>(std::uniform_real_distribution<double>(0, 1)(random_));
    }

    std::mt19937_64 random_;
};

TEST(FastLoops, ShortOrbitsAndTheSwitchIntoTheLongLoopsMatchTheLiteralIteration)
{
    EdgeScans scans(20261216);
    const int shortSteps = quarzblume::detail::kShortSteps;
    const int block = static_cast<int>(quarzblume::detail::kTripleBlockSteps);
    int differing = 0;
    // How many z^2 pixels escaped after each number of steps: the test must
    // reach the switch and the first blocks' edges, or it proves nothing.
    std::map<std::int32_t, int> escapes;
    for (int i = 0; i < 1800; ++i) {
        const auto kind = static_cast<Funktionstyp>(i < 1200 ? Grad2 : Grad3 + i % 5);
        const RandomScan scan = scans.next(kind);
        const literal::Image expected = ExpectLiteral(scan, kind, i % 3 == 0 ? 2 : 1, differing);
        if (kind != Grad2) continue;
        for (std::size_t p = 0; p < expected.counts.size(); ++p)
            if (expected.counts[p] < scan.limit) ++escapes[expected.counts[p]];
    }
    EXPECT_EQ(differing, 0);
    const std::pair<const char*, int> edges[] = {
        {"the last step before the switch", shortSteps - 1}, {"the switch", shortSteps},
        {"the first block's first step", shortSteps + 1},    {"the first block's last step", shortSteps + block},
        {"the second block's first step", shortSteps + block + 1}, {"the second block's last step", shortSteps + 2 * block},
    };
    for (const auto& [what, count] : edges)
        EXPECT_GE(escapes[count], 50) << "too few orbits escape at " << what << " (step " << count << ")";
}

// The short-orbit loop dropped in the middle of a stream, as the long loops
// drop it when a cancel stops them: every pixel it was handed is finished,
// handed on or given up, exactly once.
TEST(FastLoops, PixelsHeldByTheShortOrbitLoopAreGivenUpWhenItIsDropped)
{
    struct Points {
        std::int64_t handedOut = 0;
        bool next(std::int64_t& index, long double& x, long double& y)
        {
            if (handedOut == 100) return false;
            index = handedOut++;
            // C = -0.25, the cusp: z creeps towards 1/2, every orbit lives
            // past the switch, and no proof ends it before a step.
            x = -0.25L;
            y = 0.0L;
            return true;
        }
        bool cancelled() const { return false; }
    };
    struct Sink {
        std::map<std::int64_t, int> seen;
        void done(std::int64_t index, quarzblume::detail::OrbitFate, std::int32_t) { ++seen[index]; }
        void abandon(std::int64_t index) { ++seen[index]; }
    };
    Points points;
    Sink sink;
    {
        quarzblume::detail::ShortOrbits<Grad2, false, false, Points, Sink> shortOrbits(points, sink, 0, 0, 1000);
        quarzblume::detail::Pixel pixel;
        ASSERT_TRUE(shortOrbits.next(pixel));
        EXPECT_EQ(pixel.count, quarzblume::detail::kShortSteps);
        ++sink.seen[pixel.index];
    }
    ASSERT_GT(points.handedOut, 2) << "the loop should hold pixels when dropped";
    ASSERT_LT(points.handedOut, 100) << "the loop should be dropped in the middle of the stream";
    for (std::int64_t index = 0; index < points.handedOut; ++index)
        EXPECT_EQ(sink.seen[index], 1) << "pixel " << index;
}

// The block loop's assembler keeps the cycle checks' schedule itself; it
// must save when a save is due and set the next one as NextSave does.
TEST(BlockLoop, SavesForTheCycleChecksOnTheOrbitsSchedule)
{
    using quarzblume::detail::NextSave;
    for (const std::int32_t count : {32, 100, 127, 128, 131, 1000, 123457, 1 << 30}) {
        quarzblume::detail::TripleLane lanes[3];
        for (int k = 0; k < 3; ++k) {
            // C at the cusp: z creeps towards its fixed point and repeats no
            // earlier value, so the loop runs its whole budget.
            lanes[k].orbit.start(0.01L * k, 0.0L, quarzblume::detail::ToC<true>(-0.25L),
                                 quarzblume::detail::ToC<true>(1e-9L * k), 2147483647, count + k);
            lanes[k].orbit.nextSave = count + k;  // due at once
            lanes[k].live = true;
        }
        quarzblume::detail::BlockRun run;
        run.budget = 200;
        const long double startX = lanes[1].orbit.x;
        quarzblume::detail::RunTripleBlocks(lanes, run);
        ASSERT_EQ(run.done, 200) << count;
        for (int k = 0; k < 3; ++k) {
            const auto& orbit = lanes[k].orbit;
            const std::int64_t first = count + k;
            // Saved at once, then again at every block start that reached the
            // next save: the last save is at a block start within the run.
            EXPECT_GE(orbit.savedAt, first) << count;
            EXPECT_LE(orbit.savedAt, first + 200) << count;
            EXPECT_EQ(orbit.nextSave, NextSave(orbit.savedAt)) << count << " lane " << k;
            if (NextSave(first) > first + 200) {
                EXPECT_EQ(orbit.savedAt, first) << count << " lane " << k;
                if (k == 1) {
                    EXPECT_EQ(orbit.savedX, startX) << count;
                }
            }
        }
    }
}

TEST(BlockLoop, RandomScansMatchTheLiteralIteration)
{
    RandomScans scans(20261215);
    int differing = 0;
    for (int i = 0; i < 6000; ++i) ExpectLiteral(scans.next(), Grad2, i % 4 == 0 ? 2 : 1, differing);
    EXPECT_EQ(differing, 0);
}

}  // namespace
