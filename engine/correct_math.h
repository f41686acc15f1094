// SPDX-License-Identifier: GPL-3.0-or-later
// exp, sin and cos of 80-bit reals, correctly rounded: each returns the
// 80-bit real nearest the exact value (ties to even), so the exponential
// kind draws the same image on every machine and C library. A fast path
// computes the value in 128-bit fixed point to within a proved bound of
// about 2^-121 and keeps its rounding when the bound cannot straddle a
// rounding boundary; the rare rest, and arguments out of the fast path's
// range, go to MPFR.
//
// Special values as the C library gives them: exp overflows to +inf
// (raising the overflow flag) from the same argument on, underflows
// through the subnormals to +0, exp(-inf) = 0, exp(+inf) = +inf; sin and
// cos of an infinity are NaN (raising invalid); a NaN gives a NaN.
// Needs the x87 unit in extended precision, rounding to nearest
// (fpu_mode.h), as every result of the engine does.
#pragma once

#include <cstdint>

namespace quarzblume {

long double CorrectExp(long double x);
long double CorrectSin(long double y);
long double CorrectCos(long double y);
// sin and cos of one argument, sharing its reduction.
void CorrectSinCos(long double y, long double& sine, long double& cosine);
// exp(x) and sin and cos of y at once, the exponential kind's step: the
// same values as apart, computed side by side.
void CorrectExpSinCos(long double x, long double y, long double& exponential, long double& sine, long double& cosine);

namespace detail {

// A fast path's value, +-v 2^exponent with v = high 2^64 + low, and a
// bound: the exact value is within bound 2^exponent of it. `taken` is
// false where the fast path does not apply (then the rest means nothing).
// Open for the tests of the bounds.
struct FixedValue {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    int exponent = 0;
    std::uint64_t bound = 0;
    bool negative = false;
    bool taken = false;
};

FixedValue FastExp(long double x);
// The sine and the cosine of y.
void FastSinCos(long double y, FixedValue& sine, FixedValue& cosine);

}  // namespace detail

}  // namespace quarzblume
