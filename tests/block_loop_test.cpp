// SPDX-License-Identifier: GPL-3.0-or-later
// The z^2 scans that step several orbits in blocks, tested only at a block's
// end, against the literal iteration on thousands of random small scans:
// starts and C far inside, on the edge and outside the region where an
// escape is final, tiny and overflowing coordinates, real C, and limits
// around the block length.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <random>
#include <sstream>

#include "engine/faults.h"
#include "engine/scan.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

using namespace quarzblume;

namespace {

struct RandomScan {
    std::int32_t width, height, limit;
    Ausschnitt view;
    Iteration iteration;

    std::string describe() const
    {
        std::ostringstream out;
        out.precision(21);
        out << width << "x" << height << " limit " << limit << " view " << view.links << " " << view.rechts << " "
            << view.unten << " " << view.oben;
        if (iteration.julia) out << " Julia C " << iteration.cr << " " << iteration.ci;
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
            scan.iteration = Iteration::ParameterPlane();
        } else {
            scan.iteration = Iteration::DynamicPlane(cPart(), cPart());
            if (pick(0, 5) == 0) scan.iteration.ci = 0.0L;  // real C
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
        scan.iteration = Iteration::DynamicPlane(c.real(), c.imag());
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

TEST(BlockLoop, RandomScansMatchTheLiteralIteration)
{
    RandomScans scans(20261215);
    const Farbeinstellungen settings;
    int differing = 0;
    for (int i = 0; i < 6000; ++i) {
        const RandomScan scan = scans.next();
        const literal::Image expected =
            literal::Scan(scan.width, scan.height, scan.view.links, scan.view.rechts, scan.view.unten,
                          scan.view.oben, scan.limit, Grad2, {scan.iteration.julia, scan.iteration.cr, scan.iteration.ci},
                          settings);
        const int threads = i % 4 == 0 ? 2 : 1;
        VectorSurface surface(scan.width, scan.height);
        std::optional<FaultKind> fault;
        try {
            ScanView(surface, scan.view, scan.limit, Grad2, scan.iteration, settings, ScanOptions{threads});
        } catch (const ArithmeticFault& f) {
            fault = f.kind();
        }
        bool same = fault == expected.fault;
        for (std::size_t p = 0; p < expected.pixels.size(); ++p) {
            const TColor want = expected.pixels[p] == literal::Image::kUnset ? VectorSurface::kUnset : expected.pixels[p];
            same = same && surface.pixels[p] == want;
        }
        if (!same && ++differing <= 5) ADD_FAILURE() << "differs from the literal iteration: " << scan.describe();
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
