// SPDX-License-Identifier: GPL-3.0-or-later
// A proof that an orbit of z <- z^n - C (n = 2..6) stays captive for good,
// from a few of its literal 80-bit points: a chain of discs that the
// rounded step maps into one another and back into the first. Internal to
// the engine.
//
// The argument. Let G be the step as the engine computes it (step.h, every
// operation rounded) and g(z) = z^n - C the exact map, so G = g + e with e
// the rounding error. Take the orbit's points z_0, ..., z_p with
// z_{k+1} = G(z_k), and discs D_k = {|w - z_k| <= r_k}. For w in D_k
//   |G(w) - z_{k+1}| = |G(w) - G(z_k)| <= |g(w) - g(z_k)| + |e(w)| + |e(z_k)|
//   |g(w) - g(z_k)| = |sum_{j>=1} binom(n,j) z_k^(n-j) (w - z_k)^j|
//                  <= (rho + r)^n - rho^n = r * sum_j (rho + r)^j rho^(n-1-j)
// with rho >= |z_k| and r = r_k. So G(D_k) lies in D_{k+1} when r_{k+1} is at
// least that sum plus the two rounding bounds. If moreover
// |z_p - z_0| + r_p <= r_0, then G(D_{p-1}) lies in D_p, inside D_0, and by
// induction every later point of the orbit lies in one of D_0..D_{p-1}. If
// each disc lies within |w| <= 3, every later point has x*x + y*y <= 9, and
// computed with two roundings it stays below 9 * (1 + 2^-62) < 10: the
// orbit never meets the escape test, nor a fault. It is captive.
//
// The rounding bound e. Each part of a step (step.h) is a sum of at most four
// terms, each a product of at most six factors with its exact coefficient,
// less C's part: at most six multiplications and four additions stand
// between the exact value and the computed one, so the error is at most
// gamma_10 = 10u / (1 - 10u), u = 2^-64, times the sum of the terms'
// magnitudes and |C's part|. The terms are some of those of (|x| + |y|)^n
// <= (sqrt(2) |z|)^n, so |e| <= e_re + e_im <= 20.1 u ((1.5 |z|)^n + |cr| +
// |ci|), and 2^-58 = 64 u covers it three times over. Results below the
// normal range add at most 2^-16446 a rounding, which 2^-16000 covers.
//
// The bounds themselves are computed in 80-bit arithmetic from non-negative
// numbers, each after at most a few dozen roundings of a relative 2^-64; one
// factor 1 + 2^-50 on each (kUpward) turns it into an upper bound. Every
// bound is monotone in rho and r, so an upper bound in gives an upper bound
// out.
//
// exp(z) - C is left out: its rounding error is that of the library's expl
// and sincosl, for which no bound is proved here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/types.h"

namespace quarzblume::detail {

// Whether the proof covers this kind.
constexpr bool HasTrapProof(Funktionstyp kind)
{
    return kind != Expo;
}

constexpr int Degree(Funktionstyp kind)
{
    return kind == Grad2 ? 2 : kind == Grad3 ? 3 : kind == Grad4 ? 4 : kind == Grad5 ? 5 : 6;
}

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

// A proved chain: discs around the stretch's first `period` points, of
// these radii; radius[period] is the disc around z_period inside the first.
struct TrapChain {
    int period = 0;
    long double radius[kMaxTrapPeriod + 1];
};

// An upper bound of the step's rounding error for |z| <= rho; cSum is
// |cr| + |ci|. `scale` is 1; the tests shrink it to show that it matters.
template <Funktionstyp K>
long double StepRoundingBound(long double rho, long double cSum, long double scale)
{
    long double power = 1.5L * rho;
    const long double base = power;
    for (int i = 1; i < Degree(K); ++i) power *= base;
    return ((0x1p-58L * (power + cSum) + 0x1p-16000L) * scale) * kUpward;
}

// An upper bound of |g(w) - g(z)| for |z| <= rho and |w - z| <= r.
template <Funktionstyp K>
long double SpreadBound(long double rho, long double r)
{
    const long double outer = (rho + r) * kUpward;
    long double sum = 0.0L;
    long double outerPower = 1.0L;  // outer^j
    for (int j = 0; j < Degree(K); ++j) {
        long double rhoPower = 1.0L;  // rho^(n-1-j)
        for (int i = 0; i < Degree(K) - 1 - j; ++i) rhoPower *= rho;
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

// Looks for a chain that proves the orbit through the stretch captive: the
// period is the return closest to z_0, the first radius is found from the
// cycle's multiplier. Proved, with the chain, when it holds.
template <Funktionstyp K>
TrapVerdict FindTrapChain(const OrbitStretch& orbit, long double cr, long double ci, long double scale, TrapChain& chain)
{
    int period = 0;
    long double closest = 0.0L;
    for (int k = 1; k <= orbit.length; ++k) {
        const long double dx = orbit.x[k] - orbit.x[0];
        const long double dy = orbit.y[k] - orbit.y[0];
        const long double squared = dx * dx + dy * dy;
        if (period == 0 || squared < closest) {
            period = k;
            closest = squared;
        }
    }
    if (period == 0) return TrapVerdict::Wandering;
    // The cycle's multiplier, |(z^n)'| = n |z|^(n-1) along it, from the
    // squared moduli: only a guide for the first radius, the chain below is
    // the proof.
    long double squaredMultiplier = 1.0L;
    for (int k = 0; k < period; ++k) {
        const long double squaredModulus = orbit.x[k] * orbit.x[k] + orbit.y[k] * orbit.y[k];
        long double factor = Degree(K) * Degree(K);
        for (int i = 1; i < Degree(K); ++i) factor *= squaredModulus;
        squaredMultiplier *= factor;
    }
    if (!(squaredMultiplier < 1.0L)) return TrapVerdict::Wandering;
    const long double multiplier = sqrtl(squaredMultiplier);
    const long double distance = sqrtl(closest) * kUpward;
    // Far from the cycle yet: the disc needed, about distance / (1 -
    // multiplier), would be too wide for the squares to stay small; a later
    // look tries again.
    if (distance > (1.0L - multiplier) * (1.0L - multiplier)) return TrapVerdict::Settling;
    ChainPoints points;
    for (int k = 0; k < period; ++k) points.rho[k] = Modulus(orbit.x[k], orbit.y[k]);
    const long double cSum = (fabsl(cr) + fabsl(ci)) * kUpward;
    long double roundings = 0.0L;
    for (int k = 0; k < period; ++k) {
        points.rounding[k] = StepRoundingBound<K>(points.rho[k], cSum, scale);
        roundings += points.rounding[k];
    }
    // A disc of radius r returns with about multiplier * r, the distance and
    // two roundings a step on top.
    const long double unavoidable = distance + 2.0L * roundings;
    for (const long double margin : {2.0L, 8.0L}) {
        const long double r0 = margin * unavoidable / (1.0L - multiplier);
        if (FollowChain<K>(points, period, r0, cSum, scale, chain) &&
            (distance + chain.radius[period]) * kUpward <= r0)
            return TrapVerdict::Proved;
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

// Whether discs around the centres, the first of radius r0, hold 0 and map
// into one another under the rounded z^2 step.
inline bool Grad2CentresTrap(const Centres& centres, long double r0, long double cr, long double ci)
{
    const long double cSum = (fabsl(cr) + fabsl(ci)) * kUpward;
    if (!(Modulus(centres.x[0], centres.y[0]) <= r0)) return false;
    long double r = r0;
    for (int k = 0; k < centres.period; ++k) {
        const int next = (k + 1) % centres.period;
        const long double rho = Modulus(centres.x[k], centres.y[k]);
        const long double reach = (rho + r) * kUpward;
        if (!(reach <= kTrapBound)) return false;
        r = ((Grad2Miss(centres.x[k], centres.y[k], centres.x[next], centres.y[next], cr, ci) +
              SpreadBound<Grad2>(rho, r)) +
             StepRoundingBound<Grad2>(reach, cSum, 1.0L)) *
            kUpward;
    }
    return r <= r0;
}

// Whether the orbit of 0 under z <- z^2 - C is captive for good because C
// lies well inside the main cardioid (an attracting fixed point with
// multiplier below 2/3) or the disc of period 2 around C = 1: a test before
// any step. Most points are turned away by two squared distances.
[[gnu::noinline]] inline bool ProvedInMainComponents(long double cr, long double ci)
{
    const long double fromOne = (cr - 1.0L) * (cr - 1.0L) + ci * ci;
    const bool nearCardioid = cr * cr + ci * ci <= 0.2L;
    if (!nearCardioid && !(fromOne < 0.0625L)) return false;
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
        multiplier = 4.0L * sqrtl(fromOne);
    }
    if (!(multiplier < 1.0L)) return false;
    const long double toStart = Modulus(centres.x[0], centres.y[0]);
    const long double widest = (1.0L - multiplier) / 2.0L;
    if (Grad2CentresTrap(centres, std::max(widest, toStart), cr, ci)) return true;
    return widest > toStart && Grad2CentresTrap(centres, toStart, cr, ci);
}

}  // namespace quarzblume::detail
