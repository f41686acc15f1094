// SPDX-License-Identifier: GPL-3.0-or-later
// The correctly rounded exp, sin and cos: a fast path in 128-bit fixed
// point (integer arithmetic, so nothing here depends on the floating-point
// unit but the last, exact step), a rounding test, and MPFR for the rest.
//
// Fixed point. A number v in "units of 2^-n" stands for v 2^-n. MulHigh
// (a, b) is a b / 2^128 from three 64 x 64-bit products (the product of
// the low halves and the low halves of the cross products left out, each
// below one unit): for a in units 2^-p and b in units 2^-q it is a b in
// units 2^-(p + q - 128), short of the exact product by less than three
// units. MulHigh64(a, b) = floor(a b / 2^64), short by less than one;
// MulHighShort(a, b) of a 128-bit a and a 64-bit b is a b / 2^64, short by
// less than one unit, and after its shift into the units of the 128-bit
// steps by less than two (the steps below count three for it all the same).
//
// The rounding test (RoundFixed). The exact value lies within `bound`
// units of v. Shifting v left by z puts its leading bit at the top: the
// upper 64 bits m are a significand, the lower 64 bits `rest` a fraction
// of its last place, and the bound becomes bound 2^z of those 2^64. The
// reals that round to m (to nearest) are those within half a last place;
// if rest is more than the bound above one half the exact value is
// strictly between m + 1/2 and m + 1 + 2^-62 places and rounds to m + 1,
// if more than the bound below it is strictly between m - 2^-62 and
// m + 1/2 and rounds to m (below a power of two the places halve, which
// the 2^-62 < 1/4 covers). Otherwise the test fails and MPFR decides. The
// exact value is never a halfway point: exp, sin and cos of a nonzero
// 80-bit real are transcendental.
#include "engine/correct_math.h"

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/big_real.h"
#include "engine/correct_math_tables.h"

namespace quarzblume {

namespace detail {

namespace {

__extension__ typedef unsigned __int128 U128;
using U64 = std::uint64_t;

constexpr U128 Make(U64 high, U64 low) { return (U128(high) << 64) | low; }
constexpr U128 Make(const FixedEntry& e) { return Make(e.high, e.low); }
constexpr U64 High(U128 v) { return static_cast<U64>(v >> 64); }
constexpr U64 Low(U128 v) { return static_cast<U64>(v); }

[[gnu::always_inline]] inline U128 MulHigh(U128 a, U128 b)
{
    const U128 hh = U128(High(a)) * High(b);
    const U128 hl = U128(High(a)) * Low(b);
    const U128 lh = U128(Low(a)) * High(b);
    return hh + (hl >> 64) + (lh >> 64);
}

[[gnu::always_inline]] inline U64 MulHigh64(U64 a, U64 b) { return High(U128(a) * b); }

// a b / 2^64 for a 64-bit b, short by less than one unit: two products.
[[gnu::always_inline]] inline U128 MulHighShort(U128 a, U64 b) { return U128(High(a)) * b + High(U128(Low(a)) * b); }

// MulHigh(a, a) from two products (the cross product counted twice), short
// by less than three units as MulHigh is.
[[gnu::always_inline]] inline U128 Square(U128 a) { return U128(High(a)) * High(a) + 2 * (U128(High(a)) * Low(a) >> 64); }

// A 256-bit product, least significant word first, with zero words above
// so that any 128 bits from bit 0 to bit 320 can be read.
struct Wide {
    U64 word[7];
};

// m times a 192-bit constant (most significant word first).
[[gnu::always_inline]] inline Wide WideProduct(U64 m, const U64 (&c)[3])
{
    const U128 t0 = U128(m) * c[2];
    const U128 t1 = U128(m) * c[1];
    const U128 t2 = U128(m) * c[0];
    Wide p{};
    p.word[0] = Low(t0);
    U128 carry = (t0 >> 64) + Low(t1);
    p.word[1] = Low(carry);
    carry = (carry >> 64) + (t1 >> 64) + Low(t2);
    p.word[2] = Low(carry);
    carry = (carry >> 64) + (t2 >> 64);
    p.word[3] = Low(carry);
    return p;
}

// Bits [at, at + 64) of p.
[[gnu::always_inline]] inline U64 Bits64(const Wide& p, int at)
{
    const int i = at / 64;
    const int shift = at % 64;
    return shift == 0 ? p.word[i] : (p.word[i] >> shift) | (p.word[i + 1] << (64 - shift));
}

[[gnu::always_inline]] inline U128 Bits128(const Wide& p, int at) { return Make(Bits64(p, at + 64), Bits64(p, at)); }

// An 80-bit real's magnitude as m 2^(e - 63), m with its leading bit set
// (for normal numbers), and its sign.
struct Parts {
    U64 significand;
    int exponent;
    bool negative;
};

[[gnu::always_inline]] inline Parts PartsOf(long double v)
{
    U64 significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return {significand, (signExponent & 0x7fff) - 16383, (signExponent & 0x8000) != 0};
}

// 2^n, n = -64..63, by doubling: exact.
struct SmallPowersOfTwo {
    long double value[128];
    constexpr SmallPowersOfTwo() : value()
    {
        long double p = 1.0L;
        for (int n = 0; n < 64; ++n) p /= 2;
        for (long double& v : value) {
            v = p;
            p *= 2;
        }
    }
};
constexpr SmallPowersOfTwo kSmallPowersOfTwo;

// 2^n for a normal power of two; the table for the orbits' usual ones
// spares a stall on reading a number just written in parts.
[[gnu::always_inline]] inline long double PowerOfTwo(int n)
{
    if (n >= -64 && n < 64) return kSmallPowersOfTwo.value[n + 64];
    long double v = 0;
    const U64 significand = U64{1} << 63;
    const auto signExponent = static_cast<std::uint16_t>(n + 16383);
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
    return v;
}

[[gnu::always_inline]] inline int LeadingZeros(U128 v)
{
    return High(v) != 0 ? __builtin_clzll(High(v)) : 64 + __builtin_clzll(Low(v));
}

// The test above; on success `out` is the correctly rounded value. The
// result must be a normal number (the fast paths' are).
[[gnu::always_inline]] inline bool RoundFixed(U128 v, int exponent, U64 bound, bool negative, long double& out)
{
    if (v == 0) return false;
    int z = LeadingZeros(v);
    if (z > 57) return false;  // bound 2^z (bound <= 16) must stay below 2^62
    const U128 w = v << z;
    const U64 widened = bound << z;
    U64 m = High(w);
    const U64 rest = Low(w);
    constexpr U64 kHalf = U64{1} << 63;
    if (rest > kHalf) {
        if (rest - kHalf <= widened) return false;
        if (++m == 0) {  // up to the next power of two
            m = kHalf;
            --z;
        }
    } else if (kHalf - rest <= widened) {
        return false;
    }
    // v 2^exponent rounds to m 2^(64 + exponent - z); m 2^-64 is exact.
    const long double magnitude = static_cast<long double>(m) * 0x1p-64L * PowerOfTwo(128 + exponent - z);
    out = negative ? -magnitude : magnitude;
    return true;
}

// ---- exp ----------------------------------------------------------------
//
// Reduction. |x| = m 2^(e - 63), -66 <= e <= 13. With the 192-bit
// constant kExpScale = 16384/ln2 2^177 (rounded; relative error below
// 2^-191), P = m kExpScale is |x| 16384/ln2 in units of 2^(e - 240), wrong
// by less than 2^-170. Its bits from 240 - e up are the integer part K
// (below 2^29), the 128 bits below that the fraction F in units of 2^-128
// (the bits below F dropped: less than a unit). For x < 0, x 16384/ln2 =
// -(K + 1) + (1 - F 2^-128): k = -K - 1 and F becomes its complement ~F
// (short of 2^128 - F by one, the same error the other way). So x = (k +
// phi) ln2/16384 with phi = F 2^-128 within 1.01 units of 2^-128, and
//   exp(x) = 2^(k >> 14) 2^(((k >> 7) & 127)/128) 2^((k & 127)/16384) exp(r)
// with r = phi ln2/16384 < 2^-14.5. r = MulHigh(F, ln2/16384 2^128) is in
// units of 2^-128, within 3 + 0.1 + 0.5 (the constant's rounding) = 3.6
// units.
//
// Kernel. exp(r) = sum r^n/n!, n = 0..7 (the rest < 2^-131), by Horner's
// rule from the top: a_7 = 1/7!, a_n = 1/n! + r a_{n+1}, exp(r) = a_0.
// a_7..a_5 are 64-bit, in units of 2^-70, with r's upper 64 bits (units
// 2^-64, short by less than one): each a_n is within 2 units (2^-69), and
// the error reaches exp(r) times r^5 < 2^-72: below 2^-141. a_4..a_0 are
// 128-bit in units of 2^-127: each step adds less than 3 units (MulHigh),
// r's error times a_{n+1} (3.6 units of 2^-128 times 1.0001: 1.8 units),
// the coefficient's rounding (half a unit) and the previous error times
// r (< 2^-14.5): a_0 = exp(r) within 5.4 units of 2^-127.
// The two table entries are within half a unit of 2^-127 each; their
// MulHigh, in units of 2^-126, within 3 + 0.5 + 0.5 (halved, times
// entries below 2) = 4 units; with a_0, MulHigh again in units of 2^-125:
// within 3 + (4 units of 2^-126 times a_0 < 1.0001, halved: 2) + (5.4
// units of 2^-127 times T < 2, a quarter: 2.7) = 7.7 units. The bound
// claims 16 units of 2^-125 (relatively 2^-121), so that anything
// overlooked is covered.
constexpr long double kExpFastReach = 11300.0L;  // 2^(k >> 14) stays normal
constexpr long double kExpOfTinyIsOne = 0x1p-66L;
constexpr U64 kExpScale[3] = {0xb8aa3b295c17f0bbu, 0xbe87fed0691d3e88u, 0xeb577aa8dd695a59u};
constexpr U128 kLn2Over16384 = Make(0x0002c5c85fdf473du, 0xe6af278ece600fccu);
// 1/n! in units of 2^-70, n = 5..7.
constexpr U64 kExpSmall[3] = {0x8888888888888889u, 0x16c16c16c16c16c1u, 0x0340340340340340u};
// 1/n! in units of 2^-127, n = 0..4.
constexpr U128 kInverseFactorial[5] = {
    Make(0x8000000000000000u, 0x0000000000000000u), Make(0x8000000000000000u, 0x0000000000000000u),
    Make(0x4000000000000000u, 0x0000000000000000u), Make(0x1555555555555555u, 0x5555555555555555u),
    Make(0x0555555555555555u, 0x5555555555555555u),
};
constexpr U64 kExpBound = 16;

// ---- sin and cos -------------------------------------------------------
//
// Reduction. |y| = m 2^(e - 63), -40 <= e <= 15 (2^-40 <= |y| < 2^16).
// With kTrigScale = 256/pi 2^185 (rounded, relative error < 2^-190),
// P = m kTrigScale is |y| 256/pi in units of 2^(e - 248), wrong by less
// than 2^-170: the integer part K (below 2^23) from bit 248 - e, the
// fraction F (units 2^-128) below it, short by less than a unit. With
// q = (K >> 7) & 3, j = K & 127, a = j pi/256 and r = F 2^-128 pi/256 <
// 2^-6.35: |y| = q pi/2 + a + r (mod 2 pi), 0 <= a + r < pi/2.
// r = MulHigh(F, pi/256 2^128), units 2^-128, within 3 + 0.1 + 0.5 = 3.6
// units; s = r^2 = MulHigh(r, r), units 2^-128, within 3 + 2 r 3.6 = 3.1
// units.
//
// Kernels, by Horner's rule in s with every partial sum positive:
//   sin r = r b_0, b_6 = 1/13!, b_i = 1/(2i+1)! - s b_{i+1} (the rest of
//   the series < 2^-135);
//   cos r = d_0, d_7 = 1/14!, d_i = 1/(2i)! - s d_{i+1} (rest < 2^-146).
// b_6..b_4 are 64-bit in units of 2^-82, d_7..d_4 in units of 2^-79, with
// s's upper 64 bits: each within 2 units, reaching the result times
// s^4 r < 2^-57 (sin) or s^4 < 2^-50.8 (cos): below 2^-127. The rest are
// 128-bit in units of 2^-127: each step less than 3 units (MulHigh), s's
// error times the partial sum (1.6 units at most), the coefficient's
// rounding (half a unit) and the previous error times s < 2^-12.7: b_0 and
// d_0 = cos r within 5.1 units; sin r = MulHigh(r, b_0) within 3 + (3.6
// units of 2^-128, halved) + 5.1 r: 4.9 units of 2^-127.
//   sin(a + r) = sin a cos r + cos a sin r, cos(a + r) = cos a cos r -
//   sin a sin r, each a MulHigh of table entries (within half a unit of
//   2^-127) and the kernels, in units of 2^-126: two products of less than
//   3 units each, the kernels' errors times entries <= 1 and halved (2.6 +
//   2.5), the entries' errors times kernels <= 1 and halved (0.25 + 0.25):
//   11.6 units. The bound claims 16 units of 2^-126. Near the multiples of
//   pi/2 one of the two is small and the absolute bound large relatively:
//   the test then needs more leading bits than there are and fails (MPFR).
// The quadrant q and the sign of y then swap and negate the two exactly.
constexpr long double kTrigFastReach = 65536.0L;
// Below this, sin y = y and cos y = 1 exactly rounded: y^3/6 and y^2/2
// are below a quarter of the last place of y and of 1.
constexpr long double kTrigTiny = 0x1p-40L;
constexpr U64 kTrigScale[3] = {0xa2f9836e4e441529u, 0xfc2757d1f534ddc0u, 0xdb6295993c439042u};
constexpr U128 kPiOver256 = Make(0x03243f6a8885a308u, 0xd313198a2e037073u);
// 1/13!, 1/11!, 1/9! in units of 2^-82.
constexpr U64 kSineSmall[3] = {0x0002c248c2750da1u, 0x01ae64567f544e39u, 0xb8ef1d2ab6399c7du};
// 1/14!, 1/12!, 1/10!, 1/8! in units of 2^-79.
constexpr U64 kCosineSmall[4] = {0x0000064e5d2a301fu, 0x00047bb63bfe3626u, 0x024fc9f6ef13eb8eu,
                                 0xd00d00d00d00d00du};
// 1/7!, 1/5!, 1/3!, 1 and 1/6!, 1/4!, 1/2!, 1 in units of 2^-127.
constexpr U128 kSineBig[4] = {Make(0x0006806806806806u, 0x8068068068068068u),
                              Make(0x0111111111111111u, 0x1111111111111111u),
                              Make(0x1555555555555555u, 0x5555555555555555u),
                              Make(0x8000000000000000u, 0x0000000000000000u)};
constexpr U128 kCosineBig[4] = {Make(0x002d82d82d82d82du, 0x82d82d82d82d82d8u),
                                Make(0x0555555555555555u, 0x5555555555555555u),
                                Make(0x4000000000000000u, 0x0000000000000000u),
                                Make(0x8000000000000000u, 0x0000000000000000u)};
constexpr U64 kTrigBound = 16;

struct FixedResult {
    U128 v;
    int exponent;
    U64 bound;
    bool negative;
    bool taken;
};

[[gnu::always_inline]] inline FixedResult ExpKernel(long double x)
{
    const long double ax = std::fabs(x);
    if (!(ax <= kExpFastReach) || !(ax > kExpOfTinyIsOne)) return {0, 0, 0, false, false};
    const Parts parts = PartsOf(x);
    const Wide p = WideProduct(parts.significand, kExpScale);
    const int at = 112 - parts.exponent;
    U128 f = Bits128(p, at);
    auto k = static_cast<std::int64_t>(Bits64(p, at + 128));
    if (parts.negative) {
        f = ~f;
        k = -k - 1;
    }
    const U128 table = MulHigh(Make(kPowersOfTwo128[(k >> 7) & 127]), Make(kPowersOfTwo16384[k & 127]));
    const U128 r = MulHigh(f, kLn2Over16384);
    const U64 r64 = High(r);
    U64 small = kExpSmall[2];
    small = kExpSmall[1] + MulHigh64(r64, small);
    small = kExpSmall[0] + MulHigh64(r64, small);
    U128 a = kInverseFactorial[4] + (MulHighShort(r, small) >> 7);
#pragma GCC unroll 4
    for (int n = 3; n >= 0; --n) a = kInverseFactorial[n] + MulHigh(r, a);
    return {MulHigh(table, a), -125 + static_cast<int>(k >> 14), kExpBound, false, true};
}

[[gnu::always_inline]] inline void SinCosKernel(long double y, FixedResult& sine, FixedResult& cosine)
{
    const long double ay = std::fabs(y);
    if (!(ay < kTrigFastReach) || !(ay >= kTrigTiny)) {
        sine = cosine = {0, 0, 0, false, false};
        return;
    }
    const Parts parts = PartsOf(y);
    const Wide p = WideProduct(parts.significand, kTrigScale);
    const int at = 120 - parts.exponent;
    const U128 f = Bits128(p, at);
    const U64 k = Bits64(p, at + 128);
    const U128 r = MulHigh(f, kPiOver256);
    const U128 s = Square(r);
    const U64 s64 = High(s);
    // The two series step by step side by side, so that their products
    // overlap.
    U64 b = kSineSmall[0];
    U64 d = kCosineSmall[0];
    d = kCosineSmall[1] - MulHigh64(s64, d);
#pragma GCC unroll 4
    for (int i = 1; i < 3; ++i) {
        b = kSineSmall[i] - MulHigh64(s64, b);
        d = kCosineSmall[i + 1] - MulHigh64(s64, d);
    }
    U128 sineSum = kSineBig[0] - (MulHighShort(s, b) >> 19);
    U128 cosR = kCosineBig[0] - (MulHighShort(s, d) >> 16);
#pragma GCC unroll 4
    for (int i = 1; i < 4; ++i) {
        sineSum = kSineBig[i] - MulHigh(s, sineSum);
        cosR = kCosineBig[i] - MulHigh(s, cosR);
    }
    const U128 sinR = MulHigh(r, sineSum);
    const SineCosineEntry& e = kSinesCosines256[k & 127];
    const U128 sinA = Make(e.sine);
    const U128 cosA = Make(e.cosine);
    const U128 sinSum = MulHigh(sinA, cosR) + MulHigh(cosA, sinR);
    const U128 cosPlus = MulHigh(cosA, cosR);
    const U128 cosMinus = MulHigh(sinA, sinR);
    // Below the bound of 0 the difference would not be sure of its sign:
    // 0 fails the rounding test.
    const U128 cosSum = cosPlus > cosMinus ? cosPlus - cosMinus : 0;
    const int quadrant = static_cast<int>((k >> 7) & 3);
    const bool swap = (quadrant & 1) != 0;
    const bool sineNegative = (quadrant >= 2) != parts.negative;
    const bool cosineNegative = quadrant == 1 || quadrant == 2;
    sine = {swap ? cosSum : sinSum, -126, kTrigBound, sineNegative, true};
    cosine = {swap ? sinSum : cosSum, -126, kTrigBound, cosineNegative, true};
}

FixedValue Opened(const FixedResult& r)
{
    return {High(r.v), Low(r.v), r.exponent, r.bound, r.negative, r.taken};
}

}  // namespace

FixedValue FastExp(long double x) { return Opened(ExpKernel(x)); }

void FastSinCos(long double y, FixedValue& sine, FixedValue& cosine)
{
    FixedResult s;
    FixedResult c;
    SinCosKernel(y, s, c);
    sine = Opened(s);
    cosine = Opened(c);
}

}  // namespace detail

namespace {

// MPFR's exponent range set to the 80-bit format's for one computation
// (MPFR keeps it per thread), and put back after.
class ExtendedRange {
public:
    ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax())
    {
        // The least subnormal is 2^-16445 = 0.1b x 2^-16444; the greatest
        // finite number is below 2^16384.
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~ExtendedRange()
    {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    ExtendedRange(const ExtendedRange&) = delete;
    ExtendedRange& operator=(const ExtendedRange&) = delete;

private:
    mpfr_exp_t emin_, emax_;
};

// One 64-bit MPFR number, freed with its scope.
struct Number {
    Number() { mpfr_init2(v, 64); }
    ~Number() { mpfr_clear(v); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_t v;
};

long double Rounded(mpfr_t value, int ternary)
{
    ternary = mpfr_check_range(value, ternary, MPFR_RNDN);
    mpfr_subnormalize(value, ternary, MPFR_RNDN);
    return mpfr_get_ld(value, MPFR_RNDN);
}

long double SlowExp(long double x)
{
    const ThreadCacheFreed freed;
    Number a;
    Number result;
    mpfr_set_ld(a.v, x, MPFR_RNDN);
    const ExtendedRange range;
    return Rounded(result.v, mpfr_exp(result.v, a.v, MPFR_RNDN));
}

void SlowSinCos(long double y, long double& sine, long double& cosine)
{
    const ThreadCacheFreed freed;
    Number a;
    Number s;
    Number c;
    mpfr_set_ld(a.v, y, MPFR_RNDN);
    const ExtendedRange range;
    // mpfr_sin_cos's ternary value packs both, 0, 1 or 2 for exact, above
    // or below: the sine's in the low two bits.
    const int both = mpfr_sin_cos(s.v, c.v, a.v, MPFR_RNDN);
    auto ternary = [](int code) { return code == 2 ? -1 : code; };
    sine = Rounded(s.v, ternary(both & 3));
    cosine = Rounded(c.v, ternary(both >> 2));
}

// An overflow that raises the flag as the C library's does.
long double Overflowed()
{
    volatile long double huge = 0x1p16383L;
    return huge * huge;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline long double FinishedExp(long double x, const detail::FixedResult& fast)
{
    long double out;
    if (fast.taken && detail::RoundFixed(fast.v, fast.exponent, fast.bound, fast.negative, out)) return out;
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return x > 0 ? x : 0.0L;
    if (std::fabs(x) <= detail::kExpOfTinyIsOne) return 1.0L;  // 1 + x within a quarter of a place
    const long double value = SlowExp(x);
    if (std::isinf(value)) return Overflowed();
    return value;
}

[[gnu::always_inline]] inline void FinishedSinCos(long double y, const detail::FixedResult& s,
                                                  const detail::FixedResult& c, long double& sine, long double& cosine)
{
    const bool sineSure = s.taken && detail::RoundFixed(s.v, s.exponent, s.bound, s.negative, sine);
    const bool cosineSure = c.taken && detail::RoundFixed(c.v, c.exponent, c.bound, c.negative, cosine);
    if (sineSure && cosineSure) return;
    if (!std::isfinite(y)) {
        sine = cosine = y - y;  // NaN, invalid for an infinity
        return;
    }
    if (std::fabs(y) < detail::kTrigTiny) {
        sine = y;
        cosine = 1.0L;
        return;
    }
    long double slowSine;
    long double slowCosine;
    SlowSinCos(y, slowSine, slowCosine);
    if (!sineSure) sine = slowSine;
    if (!cosineSure) cosine = slowCosine;
}

}  // namespace

long double CorrectExp(long double x) { return FinishedExp(x, detail::ExpKernel(x)); }

void CorrectSinCos(long double y, long double& sine, long double& cosine)
{
    detail::FixedResult s;
    detail::FixedResult c;
    detail::SinCosKernel(y, s, c);
    FinishedSinCos(y, s, c, sine, cosine);
}

void CorrectExpSinCos(long double x, long double y, long double& exponential, long double& sine, long double& cosine)
{
    // Both kernels first, so that the processor runs their two chains of
    // products side by side.
    const detail::FixedResult e = detail::ExpKernel(x);
    detail::FixedResult s;
    detail::FixedResult c;
    detail::SinCosKernel(y, s, c);
    exponential = FinishedExp(x, e);
    FinishedSinCos(y, s, c, sine, cosine);
}

long double CorrectSin(long double y)
{
    long double s;
    long double c;
    CorrectSinCos(y, s, c);
    return s;
}

long double CorrectCos(long double y)
{
    long double s;
    long double c;
    CorrectSinCos(y, s, c);
    return c;
}

}  // namespace quarzblume
