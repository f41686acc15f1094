// SPDX-License-Identifier: GPL-3.0-or-later
// f(z) = exp(z) = e^x (cos y + i sin y), with the engine's own correctly
// rounded exp, sin and cos (correct_math.h): the same values on every
// machine and C library.
#pragma once

#include "engine/correct_math.h"
#include "engine/kind.h"

namespace quarzblume {

inline constexpr Funktionstyp Expo{6};

template <>
struct Kind<Expo> {
    static constexpr std::string_view label = "Exponential";
    static constexpr std::string_view formula = "exp(z)";
    static constexpr int degree = 0;
    static constexpr long double escapeBound = 200.0L;
    // The trapping discs would need their own argument for the rounding
    // of exp, sin and cos through a disc, which nothing here proves yet.
    static constexpr bool trapDiscs = false;
    // The deep road would need exp(Z) expm1(d) with bounds on both; not yet.
    static constexpr bool deep = false;

    static void Step(long double& x, long double& y, long double cr, long double ci)
    {
        // exp(x) once for both parts gives the same values as twice; exp(x)
        // and sin and cos of y are computed side by side.
        long double e;
        long double s;
        long double c;
        CorrectExpSinCos(x, y, e, s, c);
        const long double nx = e * c - cr;
        const long double ny = e * s - ci;
        x = nx;
        y = ny;
    }
};

}  // namespace quarzblume
