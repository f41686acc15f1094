// SPDX-License-Identifier: GPL-3.0-or-later
// Captive pixels proved by trapping discs, against the literal iteration:
// near the boundaries of components, where the proof works hardest, near
// parabolic points and on cycles of many periods, for every kind it covers
// and on both planes; and the discs it proves, sampled under the rounded
// step, with and without the rounding bound.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/orbit.h"
#include "engine/scan_loops.h"
#include "engine/scan.h"
#include "engine/trap_disc.h"
#include "tests/kind_z7.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

namespace {

using namespace quarzblume;
using namespace quarzblume::detail;
using Complex = std::complex<long double>;

// Every kind whose row claims the proof, the tests' own among them.
const std::vector<Funktionstyp> kProvedKinds = [] {
    std::vector<Funktionstyp> kinds;
    for (Funktionstyp kind : TestKinds::codes)
        if (FactsOf<TestKinds>(kind)->trapDiscs) kinds.push_back(kind);
    return kinds;
}();

// C whose map z^n - C has a fixed point of this multiplier (modulus and
// angle): n q^(n-1) = multiplier, C = q^n - q.
Complex CWithFixedPoint(Funktionstyp kind, long double modulus, long double angle)
{
    const int n = FactsOf<TestKinds>(kind)->degree;
    const Complex q = std::pow(std::polar(modulus, angle) / static_cast<long double>(n), 1.0L / (n - 1));
    return std::pow(q, n) - q;
}

// Runs the engine's orbit (with its cycle checks and proofs) and the literal
// iteration; true when the engine proved the orbit captive before the limit.
bool ExpectSameOutcome(Funktionstyp kind, long double cr, long double ci, long double x, long double y,
                       std::int32_t limit, const std::string& what)
{
    OrbitFate outcome = OrbitFate::Running;
    std::int32_t stoppedAt = 0, count = 0;
    DispatchKind<TestKinds>(kind, [&]<Funktionstyp K>() {
        DispatchRealC<K>(ci, [&]<bool kRealC>() {
            Orbit<K, kRealC> orbit;
            orbit.start(x, y, cr, ci, limit);
            while ((outcome = orbit.advance()) == OrbitFate::Running) {
            }
            stoppedAt = orbit.count;
            count = FinalCount(outcome, orbit.count, orbit.limit);
        });
    });
    const literal::OrbitResult expected = literal::Iterate(limit, kind, cr, ci, x, y);
    EXPECT_EQ(outcome == OrbitFate::Captive, expected.captive) << what;
    EXPECT_EQ(count, expected.count) << what;
    return outcome == OrbitFate::Captive && stoppedAt < limit;
}

// Points all over both planes where orbits settle on attracting cycles
// slowly: C near the boundary of the main component (multipliers from 0.9
// to 1 - 10^-6), at parabolic points, and just across the boundary into
// the components of period 2 to 20 that sit on it.
TEST(TrapProof, AgreesWithTheLiteralIterationNearComponentBoundaries)
{
    constexpr std::int32_t kLimit = 6000;
    std::mt19937_64 random(34);
    std::uniform_real_distribution<long double> unit(-1.0L, 1.0L);
    const long double tau = 2.0L * std::numbers::pi_v<long double>;
    for (Funktionstyp kind : kProvedKinds) {
        int points = 0, provedEarly = 0;
        const auto check = [&](Complex c, long double x, long double y, const std::string& what) {
            ++points;
            provedEarly += ExpectSameOutcome(kind, c.real(), c.imag(), x, y, kLimit,
                                             "kind " + std::to_string(kind) + ", " + what);
        };
        // The main component's boundary from inside, and its parabolic points.
        for (long double modulus : {0.9L, 0.99L, 0.999L, 1.0L - 1e-4L, 1.0L - 1e-5L, 1.0L - 1e-6L, 1.0L}) {
            for (int a = 0; a < 24; ++a) {
                const long double angle = modulus == 1.0L ? tau * a / 24 : tau * (a + unit(random) / 2) / 24;
                const Complex c = CWithFixedPoint(kind, modulus, angle);
                const std::string at = "multiplier " + std::to_string(double(modulus)) + " at " +
                                       std::to_string(double(angle));
                check(c, 0, 0, "parameter plane, " + at);
                // Dynamic plane: starts around the set's middle.
                for (int s = 0; s < 6; ++s) check(c, unit(random) * 0.8L, unit(random) * 0.8L, "dynamic plane, " + at);
            }
        }
        // Across the boundary at angles 2 pi k / q: into the component of
        // period q attached there (a parabolic point at offset 0).
        for (int q = 2; q <= 20; ++q) {
            for (long double beyond : {0.0L, 1e-4L, 1e-3L, 1e-2L}) {
                const Complex c = CWithFixedPoint(kind, 1.0L + beyond, tau / q);
                const std::string at = "period " + std::to_string(q) + ", " + std::to_string(double(beyond)) + " out";
                check(c, 0, 0, "parameter plane, " + at);
                for (int s = 0; s < 4; ++s) check(c, unit(random) * 0.5L, unit(random) * 0.5L, "dynamic plane, " + at);
            }
        }
        std::cout << "kind " << kind << ": " << points << " orbits, " << provedEarly << " proved captive early\n";
        EXPECT_GT(provedEarly, points / 4) << "kind " << kind << ": the proof should end many of these orbits";
    }
}

// Images around the main components' boundaries, by every loop of the scan
// (the short orbits with the test before any step, the block loop, the
// two-orbit loop), against the literal scan.
TEST(TrapProof, ScansNearTheBoundariesMatchTheLiteralScan)
{
    struct Case {
        const char* what;
        Ausschnitt view;
        Funktionstyp kind;
        Plane plane;
    };
    const Case cases[] = {
        {"z^2, the cardioid's edge and the disc of period 2", {-0.8L, 1.3L, -0.9L, 0.9L}, Grad2,
         Plane::Parameter()},
        {"z^2, the cusp", {-0.32L, -0.18L, -0.05L, 0.05L}, Grad2, Plane::Parameter()},
        {"z^2, the period-3 component's root", {0.08L, 0.17L, -0.68L, -0.6L}, Grad2, Plane::Parameter()},
        {"z^2, a Julia set near a parabolic C", {-1.5L, 1.5L, -1.1L, 1.1L}, Grad2,
         Plane::Dynamic(0.1226L, -0.7449L)},
        {"z^3 parameter plane", {-1.2L, 1.2L, -0.9L, 0.9L}, Grad3, Plane::Parameter()},
        {"z^4 Julia set", {-1.3L, 1.3L, -1, 1}, Grad4, Plane::Dynamic(-0.6L, 0.3L)},
        {"z^5 parameter plane", {-1.1L, 1.1L, -0.85L, 0.85L}, Grad5, Plane::Parameter()},
        {"z^6 Julia set", {-1.2L, 1.2L, -0.9L, 0.9L}, Grad6, Plane::Dynamic(0.55L, 0.4L)},
        {"z^7 parameter plane", {-1.1L, 1.1L, -0.85L, 0.85L}, Grad7, Plane::Parameter()},
    };
    for (const Case& c : cases) {
        const literal::Image expected =
            literal::Scan(64, 48, c.view.links, c.view.rechts, c.view.unten, c.view.oben, 4000, c.kind,
                          {c.plane.julia, c.plane.cr, c.plane.ci}, {});
        for (int threads : {1, 2}) {
            VectorSurface surface(64, 48);
            ScanViewOf<TestKinds>(surface, c.view, 4000, c.kind, c.plane, {}, ScanOptions{threads});
            std::size_t differing = 0;
            for (std::size_t i = 0; i < expected.pixels.size(); ++i) differing += surface.pixels[i] != expected.pixels[i];
            EXPECT_EQ(differing, 0u) << c.what << ", " << threads << " threads";
        }
    }
}

// The smallest |G(w) - centre| <= radius check that sampled points can fail:
// how many points of each proved disc, on its rim and inside, the rounded
// step carries outside the next disc.
template <Funktionstyp K>
int StrayImages(const TrapChain& chain, long double cr, long double ci)
{
    int stray = 0;
    for (int k = 0; k < chain.period; ++k) {
        const long double r = chain.radius[k];
        for (int s = 0; s < 720; ++s) {
            const long double angle = std::numbers::pi_v<long double> * s / 360;
            for (const long double part : {1.0L, 0.999L, 0.5L}) {
                long double x = chain.x[k] + part * r * cosl(angle);
                long double y = chain.y[k] + part * r * sinl(angle);
                if (hypotl(x - chain.x[k], y - chain.y[k]) > r) continue;  // rounded out of the disc
                Step<K>(x, y, cr, ci);
                stray += hypotl(x - chain.x[k + 1], y - chain.y[k + 1]) > chain.radius[k + 1];
            }
        }
    }
    return stray;
}

// An orbit a few roundings from its attracting fixed point (multiplier 1/2),
// not yet repeating bit for bit: the discs proved with the rounding bound
// hold every sampled point; proved without it, they are too tight and the
// rounded step carries some sampled points out. So the bound is needed, and
// it is large enough where the samples can tell.
TEST(TrapProof, TheRoundingBoundIsWhatKeepsTheDiscsClosed)
{
    for (Funktionstyp kind : kProvedKinds) {
        const Complex c = CWithFixedPoint(kind, 0.5L, 0.7L);
        DispatchKind<TestKinds>(kind, [&]<Funktionstyp K>() {
            long double x = 0.05L, y = 0.02L;
            OrbitStretch orbit;
            bool near = false;
            for (int step = 0; step < 10000 && !near; ++step) {
                orbit.x[0] = x;
                orbit.y[0] = y;
                Step<K>(x, y, c.real(), c.imag());
                const long double gap = hypotl(x - orbit.x[0], y - orbit.y[0]);
                near = gap > 0 && gap < 1e-17L;
            }
            ASSERT_TRUE(near) << "kind " << K << ": no orbit close to its fixed point";
            orbit.x[1] = x;
            orbit.y[1] = y;
            for (int k = 2; k <= 8; ++k) {
                orbit.x[k] = orbit.x[k - 1];
                orbit.y[k] = orbit.y[k - 1];
                Step<K>(orbit.x[k], orbit.y[k], c.real(), c.imag());
            }
            orbit.length = 8;
            TrapChain chain;
            ASSERT_EQ(FindTrapChain<K>(orbit, c.real(), c.imag(), 1.0L, chain), TrapVerdict::Proved) << "kind " << K;
            EXPECT_EQ(StrayImages<K>(chain, c.real(), c.imag()), 0) << "kind " << K;
            ASSERT_EQ(FindTrapChain<K>(orbit, c.real(), c.imag(), 0.0L, chain), TrapVerdict::Proved) << "kind " << K;
            EXPECT_GT(StrayImages<K>(chain, c.real(), c.imag()), 0)
                << "kind " << K << ": discs without the rounding bound held every sample";
        });
    }
}

// Orbits that settle slowly, turning about their fixed point: each is
// looked at, a dozen steps at a time, until a chain is proved. The proved
// discs hold a point of the orbit (of the first disc's phase) and map into
// one another under the rounded step; some are around the cycle that
// Newton's method found, not the orbit's own points, and some have a
// period below the orbit's closest return (a turn by a third returns after
// three steps, the cycle is a fixed point).
TEST(TrapProof, DiscsAroundTheCycleFoundHoldTheOrbitAndOneAnother)
{
    const long double tau = 2.0L * std::numbers::pi_v<long double>;
    for (Funktionstyp kind : kProvedKinds) {
        int aroundFound = 0, belowReturn = 0;
        for (const auto& [modulus, turn] : {std::pair{0.9L, 1.0L / 3}, {0.99L, 0.3L}, {0.95L, 0.0L}, {0.999L, 0.4L}}) {
            const Complex c = CWithFixedPoint(kind, modulus, tau * turn);
            DispatchKind<TestKinds>(kind, [&]<Funktionstyp K>() {
                long double x = 0.01L, y = -0.02L;
                for (int look = 0; look < 20000; ++look) {
                    OrbitStretch orbit;
                    orbit.length = 12;
                    orbit.x[0] = x;
                    orbit.y[0] = y;
                    for (int k = 1; k <= orbit.length; ++k) {
                        Step<K>(x, y, c.real(), c.imag());
                        orbit.x[k] = x;
                        orbit.y[k] = y;
                    }
                    TrapChain chain;
                    if (FindTrapChain<K>(orbit, c.real(), c.imag(), 1.0L, chain) != TrapVerdict::Proved) continue;
                    const std::string what = "kind " + std::to_string(K) + ", multiplier " +
                                             std::to_string(double(modulus)) + ", look " + std::to_string(look);
                    bool held = false;
                    for (int k = 0; k <= orbit.length; k += chain.period)
                        held |= hypotl(orbit.x[k] - chain.x[0], orbit.y[k] - chain.y[0]) <= chain.radius[0];
                    EXPECT_TRUE(held) << what << ": no point of the orbit in the first disc";
                    EXPECT_EQ(StrayImages<K>(chain, c.real(), c.imag()), 0) << what;
                    aroundFound += chain.x[0] != orbit.x[0] || chain.y[0] != orbit.y[0];
                    int returns = 1;
                    for (int k = 2; k <= orbit.length; ++k)
                        if (hypotl(orbit.x[k] - orbit.x[0], orbit.y[k] - orbit.y[0]) <
                            hypotl(orbit.x[returns] - orbit.x[0], orbit.y[returns] - orbit.y[0]))
                            returns = k;
                    belowReturn += chain.period < returns;
                    return;
                }
                ADD_FAILURE() << "kind " << K << ", multiplier " << double(modulus) << ": never proved";
            });
        }
        EXPECT_GT(aroundFound, 0) << "kind " << kind << ": every chain was around the orbit's own points";
        EXPECT_GT(belowReturn, 0) << "kind " << kind << ": no chain of a period below the return";
    }
}

// Inside z^2's main cardioid and period-2 disc, away from their edges, the
// orbit of 0 is proved captive before any step; near their edges, outside
// them and at the cusp it is not, and where it is, the literal orbit never
// escapes.
TEST(TrapProof, TheMainComponentsAreRecognisedBeforeAnyStep)
{
    int proved = 0, tried = 0;
    for (long double cr = -0.8L; cr <= 1.3L; cr += 0.0137L) {
        for (long double ci = -0.9L; ci <= 0.9L; ci += 0.0131L) {
            ++tried;
            if (!ProvedInMainComponents(cr, ci)) continue;
            ++proved;
            const literal::OrbitResult literal = literal::Iterate(3000, Grad2, cr, ci, 0, 0);
            EXPECT_TRUE(literal.captive) << double(cr) << " " << double(ci);
        }
    }
    EXPECT_GT(proved, tried / 20) << "the large components should be recognised";
    // Where 0 lies outside the discs around the fixed point but its orbit
    // comes into them within a few dozen steps.
    for (int a = 0; a < 24; ++a) {
        const Complex c = CWithFixedPoint(Grad2, 0.85L, 2.0L * std::numbers::pi_v<long double> * a / 24);
        EXPECT_TRUE(ProvedInMainComponents(c.real(), c.imag())) << double(c.real()) << " " << double(c.imag());
    }
    for (const Complex c : {Complex(-0.25L, 0), Complex(0.75L, 0), Complex(1.25L, 0), Complex(2, 0), Complex(0, 1)})
        EXPECT_FALSE(ProvedInMainComponents(c.real(), c.imag())) << double(c.real()) << " " << double(c.imag());
}

}  // namespace
