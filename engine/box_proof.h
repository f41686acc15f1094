// SPDX-License-Identifier: GPL-3.0-or-later
// Proofs about a whole box of pixels at once: the orbit of the box, carried
// out on intervals, settles every pixel inside it without a step of its own.
// Internal to the engine; what it proves equals the literal iteration's
// result for every pixel of the box, bit for bit.
//
// Why an interval orbit may stand for the pixels' rounded orbits: every
// pixel's orbit is the literal one, each step's formula evaluated in one
// fixed order of operations, each rounded to nearest in 80 bits (the loops
// are tested to be bit-identical to that). Rounding to nearest is monotone
// (a <= b gives RN(a) <= RN(b)). So for a in [a.lo, a.hi], b in [b.lo, b.hi]
//   RN(a + b) lies in [RN(a.lo + b.lo), RN(a.hi + b.hi)],
//   RN(a - b) lies in [RN(a.lo - b.hi), RN(a.hi - b.lo)],
//   RN(a * b) lies between the least and the greatest of the four RN of the
//             corner products (the exact product is bilinear, so its least
//             and greatest values over the box are at corners), and
//   RN(a * a), one value times itself, in [RN(least a^2), RN(greatest a^2)].
// Following the kind's Step (the same template, so the same operations in
// the same order) on intervals therefore gives intervals that hold every
// pixel's rounded value after every step, with no widening. An infinite
// bound ends a proof: while every bound is finite, no pixel's value
// overflows (each lies inside its finite interval), so no pixel faults,
// and a fault stays where the pixel loops find it.
//
// The operations are also monotone in their intervals (inside smaller
// intervals they give intervals inside the larger ones' results), which
// gives the proof of captivity below.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/banding.h"
#include "engine/orbit.h"
#include "engine/step.h"

namespace quarzblume::detail {

// The values some pixels take, each rounded as its own orbit rounds it.
struct Interval {
    long double lo, hi;
};

inline bool IsFiniteInterval(const Interval& a)
{
    return -LDBL_MAX <= a.lo && a.hi <= LDBL_MAX;  // false for NaN too
}

[[gnu::always_inline]] inline Interval operator+(const Interval& a, const Interval& b)
{
    return {a.lo + b.lo, a.hi + b.hi};
}

[[gnu::always_inline]] inline Interval operator-(const Interval& a, const Interval& b)
{
    return {a.lo - b.hi, a.hi - b.lo};
}

// The least and the greatest of four rounded products. A NaN among them
// (0 times an infinite bound) makes both bounds NaN, so that it cannot hide
// behind a comparison; an infinite bound stays infinite, being the least or
// the greatest of any set of products that holds it.
[[gnu::always_inline]] inline Interval Hull(long double p, long double q, long double r, long double s)
{
    if (p != p || q != q || r != r || s != s) [[unlikely]]
        return {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::quiet_NaN()};
    const long double lo1 = p < q ? p : q, hi1 = p < q ? q : p;
    const long double lo2 = r < s ? r : s, hi2 = r < s ? s : r;
    return {lo1 < lo2 ? lo1 : lo2, hi1 < hi2 ? hi2 : hi1};
}

// a * a, where both operands are one variable: every pixel multiplies its
// value by itself, so the product is never negative.
[[gnu::always_inline]] inline Interval Squared(const Interval& a)
{
    const long double lo = a.lo * a.lo, hi = a.hi * a.hi;
    if (a.lo >= 0.0L) return {lo, hi};
    if (a.hi <= 0.0L) return {hi, lo};
    return {0.0L, lo < hi ? hi : lo};
}

// The steps write x * x for one variable times itself; two different
// variables (or temporaries) are independent.
[[gnu::always_inline]] inline Interval operator*(const Interval& a, const Interval& b)
{
    if (&a == &b) return Squared(a);
    return Hull(a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi);
}

// A constant of the formula times an interval.
[[gnu::always_inline]] inline Interval operator*(long double c, const Interval& b)
{
    const long double p = c * b.lo, q = c * b.hi;
    return p < q ? Interval{p, q} : Interval{q, p};
}

// The kinds whose Step is a template that intervals can follow (every
// polynomial kind; exp(z) is not).
template <Funktionstyp K>
concept HasBoxProof = requires(Interval& v) { Kind<K>::Step(v, v, v, v); };

// From this count on the box is widened where it is saved: before it,
// most escaping boxes have escaped, with the tightest intervals.
inline constexpr std::int32_t kFirstWidening = 8;

// The interval an eighth of its width wider on either side, and by a few
// units in the last place of its bounds (so that a point grows too).
// Rounding to nearest keeps lo - d <= lo and hi + d >= hi.
inline Interval Widened(const Interval& a)
{
    const long double d = (a.hi - a.lo) / 8.0L + (fabsl(a.lo) + fabsl(a.hi)) * 0x1p-56L + LDBL_MIN;
    return {a.lo - d, a.hi + d};
}

// What a box's orbit proved of every pixel in it: each one escapes with a
// count in [least, most], or (captive) may also be captive; least == 0
// when none escapes.
struct BoxFate {
    bool captive = false;
    std::int32_t least = 0;
    std::int32_t most = 0;
};

// The box of pixels: the start of their orbits and their C, each an
// interval that holds every pixel's (on the parameter plane the start is 0
// and C the box of the grid's columns and rows; on the dynamic plane the
// start is the box and C one point).
struct PixelBox {
    Interval x, y, cr, ci;
};

// Follows the box's orbit for at most maxSteps steps, under the escape test
// and the count rules of TestAfterStep and RunLimit: a pixel stops at the
// first count whose x*x + y*y exceeds the escape bound, escaped, or at the
// limit, captive. Nothing when the steps do not settle every pixel: some
// bound infinite, or pixels escaping over more counts than the orbit
// could follow, or no proof within maxSteps.
//
// Captive without reaching the limit: when the box after step k lies
// inside the box after an earlier step j (both parts' intervals), and no
// pixel has come near the bound yet, then by the operations' monotony
// every later box lies inside one of the boxes after steps j .. k - 1,
// each finite and within the bound: no pixel ever escapes or faults, and
// every one runs to the limit. The boxes compared with are saved at counts
// 1, 2, 4, 8, ... (Brent's schedule), so that cycles of any period show.
//
// steps, when given, tells the steps run, and those with every pixel
// within the bound: a box that stays near the set for long without
// settling is worth the discs' proof below.
struct BoxSteps {
    std::int32_t run = 0;
    std::int32_t within = 0;
};

template <Funktionstyp K>
    requires HasBoxProof<K>
std::optional<BoxFate> FollowBox(PixelBox box, std::int32_t itermax, std::int32_t maxSteps, BoxSteps* steps = nullptr)
{
    const std::int32_t limit = RunLimit(itermax);
    const long double bound = kEscapeLimit<K>;
    Interval x = box.x, y = box.y;
    Interval savedX = x, savedY = y;
    std::int32_t nextSave = 1;
    std::int32_t least = 0;
    BoxSteps unused;
    BoxSteps& told = steps ? *steps : unused;
    for (std::int32_t count = 1; count <= maxSteps; ++count) {
        told.run = count;
        Kind<K>::Step(x, y, box.cr, box.ci);
        const Interval m = x * x + y * y;
        if (!(IsFiniteInterval(x) && IsFiniteInterval(y) && IsFiniteInterval(m))) return std::nullopt;
        if (count == limit) return BoxFate{true, least, least == 0 ? 0 : count - 1};
        if (m.lo > bound) return BoxFate{false, least == 0 ? count : least, count};
        if (m.hi > bound) {
            if (least == 0) least = count;
            continue;
        }
        if (least != 0) continue;
        told.within = count;
        if (savedX.lo <= x.lo && x.hi <= savedX.hi && savedY.lo <= y.lo && y.hi <= savedY.hi && count > 1)
            return BoxFate{true, 0, 0};
        if (count == nextSave) {
            // The box just reached starts afresh a little wider: the boxes
            // of a captive orbit grow from a point towards the limit they
            // settle on, and would lie inside an earlier one only once they
            // were equal to the last bit; a wider box's orbit shrinks into
            // it. Every pixel's value lies in the wider box too, so what
            // follows holds for them as well.
            if (count >= kFirstWidening) {
                x = Widened(x);
                y = Widened(y);
            }
            savedX = x;
            savedY = y;
            nextSave *= 2;
        }
    }
    return std::nullopt;
}

// The discs' proof of captivity, for boxes near the edges of components,
// where the intervals' corners lose too much: a box's values are held in
// one disc, around a centre whose orbit is computed as any pixel's, of a
// radius bounded from above. Every pixel's rounded step differs from the
// centre's by at most
//   |f(z) - f(c)|      <= sum over j of binom(n, j) |c|^(n-j) r^j, for z^n
//                         and |z - c| <= r,
//   |C - C_c|          <= the box's reach around its C (0 on the dynamic
//                         plane),
//   the two roundings: each part of the step is a sum of terms with
//                         coefficients up to binom(n, j) and at most 2n + 2
//                         roundings deep, so its error is at most
//                         (2n + 3) 2^-64 times the sum of the terms' moduli,
//                         (|x| + |y|)^n + |C| <= (2R)^n + 2|C|, R >= |z|,
//                         plus far less than LDBL_MIN for results below
//                         the normal range;
// so the next disc's radius is their sum, every one of these bounds
// computed upwards (each product or sum of positive values rounded is off
// by 2^-64 at most, which the factor kUp covers many times). A pixel
// within a disc stays under the escape bound when (|c| + r)^2 is, with
// room for the test's two roundings. The proof is the boxes' one above:
// a disc inside an earlier saved one (the distance of the centres plus the
// radius at most that radius), each disc being the next of the one before
// whatever pixels it holds, holds every later step; the saved discs grow
// by a quarter (and a little more, so that a point grows too).
inline constexpr long double kUp = 1.0L + 0x1p-50L;

// The larger distance of a's bounds from m, upwards.
inline long double Reach(const Interval& a, long double m)
{
    const long double below = m - a.lo, above = a.hi - m;
    return (below < above ? above : below) * kUp;
}

// sqrt(a^2 + b^2), upwards.
inline long double ModulusUp(long double a, long double b)
{
    return sqrtl((a * a + b * b) * kUp) * kUp;
}

// (For the kinds that claim the trapping discs: z^n, whose bounds these are.)
template <Funktionstyp K>
    requires(HasBoxProof<K> && Kind<K>::trapDiscs)
bool ProvedCaptiveByDiscs(const PixelBox& box, std::int32_t itermax, std::int32_t maxSteps,
                          std::int32_t* stepsRun = nullptr)
{
    constexpr int n = Kind<K>::degree;
    static_assert(n >= 2, "the discs' bounds are those of z^n");
    const std::int32_t limit = RunLimit(itermax);
    const auto middle = [](const Interval& a) { return a.lo + (a.hi - a.lo) / 2.0L; };
    long double cx = middle(box.x), cy = middle(box.y);
    const long double ccr = middle(box.cr), cci = middle(box.ci);
    long double r = ModulusUp(Reach(box.x, cx), Reach(box.y, cy));
    const long double reachOfC = ModulusUp(Reach(box.cr, ccr), Reach(box.ci, cci));
    const long double largestC = (std::max(fabsl(box.cr.lo), fabsl(box.cr.hi)) +
                                  std::max(fabsl(box.ci.lo), fabsl(box.ci.hi))) * kUp;
    constexpr long double kRounding = (2 * n + 3) * 0x1p-64L * kUp;
    long double savedX = cx, savedY = cy, savedR = -1.0L;
    std::int32_t nextSave = 1;
    for (std::int32_t count = 1; count <= maxSteps; ++count) {
        if (stepsRun) *stepsRun = count;
        const long double rho = ModulusUp(cx, cy);
        const long double R = (rho + r) * kUp;
        // sum of binom(n, j) rho^(n-j) r^j over j = 1 .. n, and (2R)^n
        long double spread = 0.0L, twiceRPower = 1.0L;
        long double binomial = 1.0L, rPower = 1.0L;
        for (int j = 1; j <= n; ++j) {
            binomial = binomial * (n - j + 1) / j;
            rPower *= r;
            long double rhoPower = 1.0L;
            for (int i = 0; i < n - j; ++i) rhoPower *= rho;
            spread += binomial * rhoPower * rPower;
            twiceRPower *= 2.0L * R;
        }
        const long double rounding = kRounding * (twiceRPower + 2.0L * largestC) + LDBL_MIN;
        r = (spread + reachOfC + 2.0L * rounding) * kUp * kUp;
        Kind<K>::Step(cx, cy, ccr, cci);
        const long double reach = (ModulusUp(cx, cy) + r) * kUp;
        if (!(reach * reach * kUp * kUp <= kEscapeLimit<K>)) return false;  // NaN and infinities too
        if (count == limit) return true;
        if (savedR >= 0.0L && (ModulusUp(cx - savedX, cy - savedY) * kUp + r) * kUp <= savedR) return true;
        if (count == nextSave) {
            if (count >= kFirstWidening) r = (r * 1.25L + reach * 0x1p-56L + LDBL_MIN) * kUp;
            savedX = cx;
            savedY = cy;
            savedR = r;
            nextSave *= 2;
        }
    }
    return false;
}

// The one colour of every pixel of a box of this fate, if the bands give
// all its counts (and black, for a captive one) one colour.
inline std::optional<TColor> OneColour(const BoxFate& fate, const ColourBands& bands)
{
    std::optional<TColor> colour;
    if (fate.captive) colour = bands.colour(true, 0);
    for (std::int32_t count = fate.least; fate.least != 0 && count <= fate.most; ++count) {
        const TColor c = bands.colour(false, count);
        if (colour && *colour != c) return std::nullopt;
        colour = c;
    }
    return colour;
}

}  // namespace quarzblume::detail
