// SPDX-License-Identifier: GPL-3.0-or-later
// A proof that an orbit of z <- z^n - C (n = 2..6) stays captive for good,
// from a few of its literal 80-bit points: a chain of discs that the
// rounded step maps into one another and back into the first. Internal to
// the engine.
//
// The argument. Let G be the step as the engine computes it (step.h, every
// operation rounded) and g(z) = z^n - C the exact map, so G = g + e with e
// the rounding error. Take centres q_0, ..., q_p with q_{k+1} = G(q_k), and
// discs D_k = {|w - q_k| <= r_k}. For w in D_k
//   |G(w) - q_{k+1}| = |G(w) - G(q_k)| <= |g(w) - g(q_k)| + |e(w)| + |e(q_k)|
//   |g(w) - g(q_k)| = |sum_{j>=1} binom(n,j) q_k^(n-j) (w - q_k)^j|
//                  <= (rho + r)^n - rho^n = r * sum_j (rho + r)^j rho^(n-1-j)
// with rho >= |q_k| and r = r_k. So G(D_k) lies in D_{k+1} when r_{k+1} is at
// least that sum plus the two rounding bounds. If moreover
// |q_p - q_0| + r_p <= r_0, then G(D_{p-1}) lies in D_p, inside D_0, and by
// induction every later point of an orbit that is once in D_0 lies in one of
// D_0..D_{p-1}. If each disc lies within |w| <= 3, every such point has
// x*x + y*y <= 9, and computed with two roundings it stays below
// 9 * (1 + 2^-62) < 10: the orbit never meets the escape test, nor a fault.
// It is captive. The centres are the orbit's own points, or an attracting
// cycle's points found near the orbit by Newton's method and then stepped
// with G; how they were found matters for nothing but whether the discs
// close.
//
// The rounding bound e. Each part of a step of z^n - C (kind_z2.h, ...) is
// a signed sum of at most t = n / 2 + 1 terms, each an exact coefficient
// times n factors x or y multiplied left to right (at most n
// multiplications), less C's part (t additions in all): at most m = n + t
// roundings stand between the exact value and the computed one, so the
// error is at most gamma_m = m u / (1 - m u), u = 2^-64, times the sum of
// the terms' magnitudes and |C's part|. The terms are some of those of
// (|x| + |y|)^n <= (sqrt(2) |z|)^n, so |e| <= e_re + e_im <= 2 gamma_m
// ((1.5 |z|)^n + |cr| + |ci|), and 2^-58 = 64 u covers it while m <= 31:
// for every degree up to kMostTrapDegree (m <= 25), three times over up to
// z^6 (m = 10). Results below the normal range add at most 2^-16446 a
// rounding, which 2^-16000 covers.
//
// The bounds themselves are computed in 80-bit arithmetic from non-negative
// numbers, each after at most a few hundred roundings of a relative 2^-64; one
// factor 1 + 2^-50 on each (kUpward) turns it into an upper bound. Every
// bound is monotone in rho and r, so an upper bound in gives an upper bound
// out.
//
// A kind's row says whether this proof covers it (HasTrapProof); exp(z) - C
// is left out: its discs would need a bound of exp, sin and cos over a
// disc, which is not proved here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/step.h"
#include "engine/types.h"

namespace quarzblume::detail {

// The highest degree the rounding bound above holds for.
inline constexpr int kMostTrapDegree = 16;

// Whether the proof covers this kind: its row says so, and then it must be
// a polynomial the argument above holds for, or nothing compiles.
template <Funktionstyp K>
constexpr bool HasTrapProof()
{
    if constexpr (Kind<K>::trapDiscs) {
        static_assert(Kind<K>::degree >= 2 && Kind<K>::degree <= kMostTrapDegree,
                      "the trapping discs' rounding bound holds for z^2 to z^16");
        static_assert(Kind<K>::escapeBound >= 10.0L, "captive discs lie within |z| <= 3, below the escape bound");
        return true;
    } else {
        return false;
    }
}

template <Funktionstyp K>
inline constexpr int kDegree = Kind<K>::degree;

// The longest stretch of an orbit the proof looks at, and so the longest
// cycle it finds.
inline constexpr int kMaxTrapPeriod = 128;
// Every disc lies within this modulus (see above).
inline constexpr long double kTrapBound = 3.0L;
inline constexpr long double kUpward = 1.0L + 0x1p-50L;

// The points z_0, ..., z_length of an orbit, each the rounded step of the
// one before.
struct OrbitStretch {
    int length = 0;
    long double x[kMaxTrapPeriod + 1];
    long double y[kMaxTrapPeriod + 1];
};

// A proved chain: discs of these radii around the centres q_0, ..., q_period,
// each centre the rounded step of the one before; the disc around q_period
// lies inside the first.
struct TrapChain {
    int period = 0;
    long double x[kMaxTrapPeriod + 1];
    long double y[kMaxTrapPeriod + 1];
    long double radius[kMaxTrapPeriod + 1];
};

// An upper bound of the step's rounding error for |z| <= rho; cSum is
// |cr| + |ci|. `scale` is 1; the tests shrink it to show that it matters.
template <Funktionstyp K>
long double StepRoundingBound(long double rho, long double cSum, long double scale)
{
    long double power = 1.5L * rho;
    const long double base = power;
    for (int i = 1; i < kDegree<K>; ++i) power *= base;
    return ((0x1p-58L * (power + cSum) + 0x1p-16000L) * scale) * kUpward;
}

// An upper bound of |g(w) - g(z)| for |z| <= rho and |w - z| <= r.
template <Funktionstyp K>
long double SpreadBound(long double rho, long double r)
{
    const long double outer = (rho + r) * kUpward;
    long double sum = 0.0L;
    long double outerPower = 1.0L;  // outer^j
    for (int j = 0; j < kDegree<K>; ++j) {
        long double rhoPower = 1.0L;  // rho^(n-1-j)
        for (int i = 0; i < kDegree<K> - 1 - j; ++i) rhoPower *= rho;
        sum += outerPower * rhoPower;
        outerPower *= outer;
    }
    return (r * sum) * kUpward;
}

// An upper bound of |z|.
inline long double Modulus(long double x, long double y)
{
    return sqrtl(x * x + y * y) * kUpward;
}

// The stretch's first `period` points as the chain needs them: upper
// bounds of their moduli and of the rounding error of a step from each.
struct ChainPoints {
    long double rho[kMaxTrapPeriod];
    long double rounding[kMaxTrapPeriod];
};

// Follows radius r0 around the first `period` points; false when a disc
// reaches beyond kTrapBound.
template <Funktionstyp K>
bool FollowChain(const ChainPoints& points, int period, long double r0, long double cSum, long double scale,
                 TrapChain& chain)
{
    chain.period = period;
    chain.radius[0] = r0;
    for (int k = 0; k < period; ++k) {
        const long double rho = points.rho[k];
        const long double r = chain.radius[k];
        const long double reach = (rho + r) * kUpward;
        if (!(reach <= kTrapBound)) return false;
        chain.radius[k + 1] =
            ((SpreadBound<K>(rho, r) + StepRoundingBound<K>(reach, cSum, scale)) + points.rounding[k]) * kUpward;
    }
    return true;
}

// What a look at a stretch found: a proof, an orbit that seems to settle on
// an attracting cycle but is not close enough yet, or neither.
enum class TrapVerdict : std::uint8_t { Proved, Settling, Wandering };

// What the search for a cycle near an orbit's point found.
enum class CycleSearch : std::uint8_t { Found, TooFar, NoAttractingCycle };

// A point of the attracting cycle of period `period` near (x, y), by
// Newton's method on g^period(q) - q in plain 80-bit arithmetic. Only a
// guide for the centres: the chain built around them is the proof. The
// first correction is about the point's distance from the cycle: TooFar
// when it exceeds `farthest`. NoAttractingCycle when the method does not
// settle or heads for a repelling cycle.
template <Funktionstyp K>
CycleSearch NearbyCyclePoint(long double& x, long double& y, int period, long double cr, long double ci,
                             long double farthest)
{
    long double qx = x, qy = y;
    long double firstCorrection = 0.0L;  // squared
    for (int iteration = 0; iteration < 16; ++iteration) {
        // w = g^period(q) and its derivative s, in real arithmetic.
        long double wx = qx, wy = qy, sx = 1.0L, sy = 0.0L;
        for (int k = 0; k < period; ++k) {
            long double px = wx, py = wy;  // w^(n-1)
            for (int i = 2; i < kDegree<K>; ++i) {
                const long double t = px * wx - py * wy;
                py = px * wy + py * wx;
                px = t;
            }
            const long double t = kDegree<K> * (sx * px - sy * py);
            sy = kDegree<K> * (sx * py + sy * px);
            sx = t;
            const long double nx = px * wx - py * wy - cr;
            wy = px * wy + py * wx - ci;
            wx = nx;
        }
        // correction = (w - q) / (s - 1)
        const long double fx = wx - qx, fy = wy - qy, dx = sx - 1.0L, dy = sy;
        const long double d = dx * dx + dy * dy;
        const long double cx = (fx * dx + fy * dy) / d, cy = (fy * dx - fx * dy) / d;
        qx -= cx;
        qy -= cy;
        const long double size = qx * qx + qy * qy;
        if (!(size <= kTrapBound * kTrapBound)) return CycleSearch::NoAttractingCycle;
        const long double squaredCorrection = cx * cx + cy * cy;
        if (iteration == 0) {
            if (squaredCorrection > farthest * farthest) return CycleSearch::TooFar;
            firstCorrection = squaredCorrection;
        } else if (sx * sx + sy * sy > 1.25L) {
            return CycleSearch::NoAttractingCycle;  // closing in on a repelling cycle
        }
        // Newton's method doubles the correct digits each time: once a
        // correction is 2^-12 of the first (about the orbit's distance) or
        // 2^-36 of the point, the point is as close as the discs need.
        if (squaredCorrection <= std::max(0x1p-24L * firstCorrection, 0x1p-72L * size) + 0x1p-16000L) {
            x = qx;
            y = qy;
            return CycleSearch::Found;
        }
    }
    return CycleSearch::NoAttractingCycle;
}

// The cycle's multiplier squared, |(z^n)'|^2 = n^2 |z|^(2(n-1)) along the
// points, in plain arithmetic: a guide, not part of the proof.
template <Funktionstyp K>
long double SquaredMultiplier(const long double* x, const long double* y, int period)
{
    long double product = 1.0L;
    for (int k = 0; k < period; ++k) {
        const long double squaredModulus = x[k] * x[k] + y[k] * y[k];
        long double factor = kDegree<K> * kDegree<K>;
        for (int i = 1; i < kDegree<K>; ++i) factor *= squaredModulus;
        product *= factor;
    }
    return product;
}

// Tries discs around the centres chain.x/y[0..period], each the rounded
// step of the one before, for an orbit that is `apart` or less from the
// first: Proved when they close, Settling when not (yet), Wandering when
// the centres' cycle repels. The caller has the centres' squared multiplier
// (SquaredMultiplier) and squaredMiss, dx * dx + dy * dy of the difference
// between the last centre and the first.
template <Funktionstyp K>
TrapVerdict CloseChain(int period, long double squaredMultiplier, long double squaredMiss, long double apart,
                       long double cr, long double ci, long double scale, TrapChain& chain)
{
    if (!(squaredMultiplier < 1.0L)) return TrapVerdict::Wandering;
    const long double multiplier = sqrtl(squaredMultiplier);
    // A disc much wider than 1 - multiplier does not contract: a later look
    // tries again.
    if (apart > 1.0L - multiplier) return TrapVerdict::Settling;
    // How far the centres miss closing the cycle: Modulus of the difference,
    // and kUpward once more as the difference itself is rounded once. The
    // discs must be narrower than about 1 - multiplier to contract and take
    // in the miss with that share of their radius: a wider miss cannot
    // close yet.
    const long double miss = sqrtl(squaredMiss) * kUpward * kUpward;
    if (miss > (1.0L - multiplier) * (1.0L - multiplier)) return TrapVerdict::Settling;
    ChainPoints points;
    for (int k = 0; k < period; ++k) points.rho[k] = Modulus(chain.x[k], chain.y[k]);
    const long double cSum = (fabsl(cr) + fabsl(ci)) * kUpward;
    long double roundings = 0.0L;
    for (int k = 0; k < period; ++k) {
        points.rounding[k] = StepRoundingBound<K>(points.rho[k], cSum, scale);
        roundings += points.rounding[k];
    }
    // A disc of radius r returns with about multiplier * r, the miss and two
    // roundings a step on top: the first radius must be above (miss + two
    // roundings) / (1 - multiplier), twice that here, and at least the
    // orbit's distance; the wider the discs, the less they contract.
    const long double r0 = std::max(2.0L * (miss + 2.0L * roundings) / (1.0L - multiplier), apart * (1.0L + 0x1p-10L));
    if (FollowChain<K>(points, period, r0, cSum, scale, chain) && (miss + chain.radius[period]) * kUpward <= r0)
        return TrapVerdict::Proved;
    return TrapVerdict::Settling;
}

// Tries the chain around the attracting cycle of this period near the
// orbit's newest point of z_0's phase, which must lie in the first disc:
// Wandering when there is no such cycle close by, Settling when the orbit
// is not close enough to it yet. squaredMultiplier is the cycle's as the
// orbit's points show it.
template <Funktionstyp K>
TrapVerdict TrapAroundCycle(const OrbitStretch& orbit, int period, long double squaredMultiplier, long double cr,
                            long double ci, long double scale, TrapChain& chain)
{
    const int newest = orbit.length - orbit.length % period;
    chain.x[0] = orbit.x[newest];
    chain.y[0] = orbit.y[newest];
    // The discs need the orbit within about 1 - multiplier, which is about
    // (1 - squaredMultiplier) / 2; four times that leaves room for the
    // estimates.
    switch (NearbyCyclePoint<K>(chain.x[0], chain.y[0], period, cr, ci, 2.0L * (1.0L - squaredMultiplier))) {
    case CycleSearch::Found: break;
    case CycleSearch::TooFar:  // maybe not this period's cycle: let the next try
    case CycleSearch::NoAttractingCycle: return TrapVerdict::Wandering;
    }
    for (int k = 0; k < period; ++k) {
        chain.x[k + 1] = chain.x[k];
        chain.y[k + 1] = chain.y[k];
        Step<K>(chain.x[k + 1], chain.y[k + 1], cr, ci);
    }
    const long double apart = Modulus(orbit.x[newest] - chain.x[0], orbit.y[newest] - chain.y[0]) * kUpward;
    const long double dx = chain.x[period] - chain.x[0], dy = chain.y[period] - chain.y[0];
    return CloseChain<K>(period, SquaredMultiplier<K>(chain.x, chain.y, period), dx * dx + dy * dy, apart, cr, ci,
                         scale, chain);
}

// Looks for a chain that proves the orbit through the stretch captive. The
// orbit returns closest to z_0 after some steps; its cycle's period divides
// them (an orbit that turns about a fixed point by a third returns after
// three). Unless the orbit's own points close the discs, for each
// divisor, shortest first, NearbyCyclePoint looks for an attracting cycle
// of that period near the orbit; the first one found is followed with the
// rounded step for the centres. Proved, with the chain, when it holds.
template <Funktionstyp K>
TrapVerdict FindTrapChain(const OrbitStretch& orbit, long double cr, long double ci, long double scale, TrapChain& chain)
{
    int returns = 0;
    long double closest = 0.0L;
    for (int k = 1; k <= orbit.length; ++k) {
        const long double dx = orbit.x[k] - orbit.x[0];
        const long double dy = orbit.y[k] - orbit.y[0];
        const long double squared = dx * dx + dy * dy;
        if (returns == 0 || squared < closest) {
            returns = k;
            closest = squared;
        }
    }
    if (returns == 0) return TrapVerdict::Wandering;
    // The orbit's own points along a return: whether it seems to settle.
    const long double squaredMultiplier = SquaredMultiplier<K>(orbit.x, orbit.y, returns);
    if (!(squaredMultiplier < 1.0L)) return TrapVerdict::Wandering;
    // An orbit at distance d from the cycle returns within about 2d of z_0,
    // and the discs need d well below 1 - multiplier, about (1 -
    // squaredMultiplier) / 2: while the return is wider than that, wait.
    // (Wider returns were proved in about one look of twenty; waiting for
    // the next save costs less than the search.)
    const long double settled = (1.0L - squaredMultiplier) * (1.0L - squaredMultiplier);
    if (closest > settled / 4.0L) return TrapVerdict::Settling;
    // The orbit's own points are centres too, z_0 the point in the first
    // disc: no search, and the discs close once the return misses by well
    // under (1 - multiplier)^2. Tried first, as it costs less.
    std::copy_n(orbit.x, returns + 1, chain.x);
    std::copy_n(orbit.y, returns + 1, chain.y);
    if (CloseChain<K>(returns, squaredMultiplier, closest, 0.0L, cr, ci, scale, chain) == TrapVerdict::Proved)
        return TrapVerdict::Proved;
    for (int period = 1; period <= returns; ++period) {
        if (returns % period != 0) continue;
        // Near an attracting cycle of this period the orbit's points show
        // its multiplier too; a repelling one is not worth Newton's method.
        const long double shown =
            period < returns ? SquaredMultiplier<K>(orbit.x, orbit.y, period) : squaredMultiplier;
        if (!(shown < 1.0L)) continue;
        const TrapVerdict verdict = TrapAroundCycle<K>(orbit, period, shown, cr, ci, scale, chain);
        if (verdict != TrapVerdict::Wandering) return verdict;
    }
    return TrapVerdict::Settling;
}

// The same argument with discs around chosen centres q_0, ..., q_{p-1} in
// place of an orbit's points: for w in D_k,
//   |G(w) - q_{k+1}| <= |g(q_k) - q_{k+1}| + |g(w) - g(q_k)| + |e(w)|,
// one rounding bound only, and the first term bounded from its computed
// value (the step's operations and one more subtraction: gamma_6 times the
// terms' magnitudes, well inside 2^-58 times them). Every orbit that is in
// D_0 before some step stays in the discs. For z^2 on the parameter plane
// the orbit starts at 0.
struct Centres {
    int period = 0;
    long double x[2], y[2];
};

// An upper bound of |g(q) - next| for z^2.
inline long double Grad2Miss(long double qx, long double qy, long double nextX, long double nextY, long double cr,
                             long double ci)
{
    const long double ex = qx * qx - qy * qy - cr - nextX;
    const long double ey = qx * qy + qx * qy - ci - nextY;
    const long double size = qx * qx + qy * qy + fabsl(qx * qy) * 2.0L + fabsl(cr) + fabsl(ci) + fabsl(nextX) +
                             fabsl(nextY);
    return ((fabsl(ex) + fabsl(ey)) + 0x1p-58L * size + 0x1p-16000L) * kUpward;
}

// The centres as FollowChain takes them: for each, an upper bound of its
// modulus, and in place of an orbit point's rounding, the link's miss of the
// exact step, |g(q_k) - q_{k+1}|, which includes it (the last link's next
// centre is the first).
inline ChainPoints Grad2CentrePoints(const Centres& centres, long double cr, long double ci)
{
    ChainPoints points;
    for (int k = 0; k < centres.period; ++k) {
        const int next = (k + 1) % centres.period;
        points.rho[k] = Modulus(centres.x[k], centres.y[k]);
        points.rounding[k] = Grad2Miss(centres.x[k], centres.y[k], centres.x[next], centres.y[next], cr, ci);
    }
    return points;
}

// Whether discs around the centres, the first of radius r0, map into one
// another under the rounded z^2 step.
inline bool Grad2CentresTrap(const ChainPoints& points, int period, long double r0, long double cr, long double ci)
{
    TrapChain chain;
    return FollowChain<Grad2>(points, period, r0, (fabsl(cr) + fabsl(ci)) * kUpward, 1.0L, chain) &&
           chain.radius[period] <= r0;
}

// Whether (x, y) lies in the disc of radius r around (qx, qy): the squared
// distance, rounded three times, times kUpward, against r * r, rounded
// once, over kUpward.
inline bool InDisc(long double x, long double y, long double qx, long double qy, long double r)
{
    const long double dx = x - qx, dy = y - qy;
    return (dx * dx + dy * dy) * kUpward <= (r * r) / kUpward;
}

// How many literal steps of the orbit of 0 the test before any step may
// run to bring it into the first disc, and up to which multiplier it tries:
// from 0.92 on it takes more, and the loops' own proof does as well.
inline constexpr int kStepsIntoMainComponentDisc = 32;
inline constexpr long double kMainComponentWalk = 0.92L;

// Whether the orbit of 0 under z <- z^2 - C is captive for good because C
// lies inside the main cardioid (an attracting fixed point) or the disc of
// period 2 around C = 1, where nearCardioid says which: the proof behind
// ProvedInMainComponents. The discs around the cycle, of radius (1 -
// multiplier) / 2 or wide enough to hold 0, are proved to map into one
// another; then either 0 lies in the first, or the literal orbit of 0,
// each step tested, comes into it within kStepsIntoMainComponentDisc
// steps. Either way it never leaves the discs.
[[gnu::noinline]] inline bool ProvedInMainComponent(long double cr, long double ci, bool nearCardioid)
{
    // The square root of a + ib with a non-negative real part.
    const auto root = [](long double a, long double b) {
        const long double r = sqrtl(a * a + b * b);
        return std::pair{sqrtl((r + a) / 2.0L), copysignl(sqrtl((r - a) / 2.0L), b)};
    };
    Centres centres;
    long double multiplier;
    if (nearCardioid) {
        // q*q - q - C = 0, the root with |2q| < 1: q = (1 - sqrt(1 + 4C)) / 2.
        const auto [sx, sy] = root(1.0L + 4.0L * cr, 4.0L * ci);
        centres = {1, {(1.0L - sx) / 2.0L, 0.0L}, {-sy / 2.0L, 0.0L}};
        multiplier = 2.0L * sqrtl(centres.x[0] * centres.x[0] + centres.y[0] * centres.y[0]);
    } else {
        // The 2-cycle: q*q + q + 1 - C = 0, q = (-1 +- sqrt(4C - 3)) / 2;
        // with Re sqrt >= 0, -1 + sqrt is the root nearer 0, taken first.
        const auto [sx, sy] = root(4.0L * cr - 3.0L, 4.0L * ci);
        centres = {2, {(-1.0L + sx) / 2.0L, (-1.0L - sx) / 2.0L}, {sy / 2.0L, -sy / 2.0L}};
        multiplier = 4.0L * sqrtl((cr - 1.0L) * (cr - 1.0L) + ci * ci);
    }
    if (!(multiplier < 1.0L)) return false;
    const ChainPoints points = Grad2CentrePoints(centres, cr, ci);
    const long double toStart = points.rho[0];
    const long double widest = (1.0L - multiplier) / 2.0L;
    // 0 in the first disc.
    if (Grad2CentresTrap(points, centres.period, std::max(widest, toStart), cr, ci)) return true;
    if (widest > toStart) return Grad2CentresTrap(points, centres.period, toStart, cr, ci);
    // 0 outside it: its orbit comes in soon enough only if the multiplier
    // is well below 1.
    if (!(multiplier <= kMainComponentWalk) || !Grad2CentresTrap(points, centres.period, widest, cr, ci))
        return false;
    long double x = 0.0L, y = 0.0L;
    for (int step = 0; step < kStepsIntoMainComponentDisc; ++step) {
        Step<Grad2>(x, y, cr, ci);
        if (!(x * x + y * y <= kEscapeLimit<Grad2>)) return false;  // the loops will see why
        if (InDisc(x, y, centres.x[0], centres.y[0], widest)) return true;
    }
    return false;
}

// Whether the orbit of 0 under z <- z^2 - C is captive for good because C
// lies inside one of the two largest components, far enough from their
// edges: a test before any step, on every pixel of the parameter plane.
// Most points are turned away by a squared distance or two, inline; the
// rest go to the proof. (Within the main cardioid |C| <= 0.75; a
// multiplier of 0.92 is reached at |C| = 0.67 at most.)
inline bool ProvedInMainComponents(long double cr, long double ci)
{
    const long double ci2 = ci * ci;
    if (ci2 > 0.45L) return false;  // most rows of the start-up view
    const bool nearCardioid = cr * cr + ci2 <= 0.45L;
    if (!nearCardioid && !((cr - 1.0L) * (cr - 1.0L) + ci2 < 0.0625L)) return false;
    return ProvedInMainComponent(cr, ci, nearCardioid);
}

}  // namespace quarzblume::detail
