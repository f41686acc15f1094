// SPDX-License-Identifier: GPL-3.0-or-later
// exp, sin and cos correctly rounded to the 80-bit format straight from
// MPFR, the tests' reference for the engine's own (correct_math.h): 64
// bits, MPFR's exponent range set to the format's, subnormals made as the
// format makes them. The floating-point flags come out as the C library's
// functions leave them (overflow of exp, invalid for sin and cos of an
// infinity), whatever MPFR's own arithmetic does to them.
#pragma once

#include <mpfr.h>

#include <cfenv>
#include <cmath>

namespace reference {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

inline long double Rounded(MpfrFunction f, long double x)
{
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    mpfr_t a;
    mpfr_t r;
    mpfr_init2(a, 64);
    mpfr_init2(r, 64);
    mpfr_set_ld(a, x, MPFR_RNDN);
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-16444);  // the least subnormal, 2^-16445, is 0.1b x 2^-16444
    mpfr_set_emax(16384);
    int ternary = f(r, a, MPFR_RNDN);
    ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    const long double value = mpfr_get_ld(r, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_clear(a);
    mpfr_clear(r);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (std::isinf(value) && std::isfinite(x)) std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
    if (std::isnan(value) && std::isinf(x)) std::feraiseexcept(FE_INVALID);
    return value;
}

inline long double Exp(long double x) { return Rounded(mpfr_exp, x); }
inline long double Sin(long double y) { return Rounded(mpfr_sin, y); }
inline long double Cos(long double y) { return Rounded(mpfr_cos, y); }

}  // namespace reference
