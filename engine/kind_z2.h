// SPDX-License-Identifier: GPL-3.0-or-later
// f(z) = z^2. C++ evaluates * and - left to right, which is exactly the
// required grouping: x * x - y * y - cr is ((x * x) - (y * y)) - cr.
#pragma once

#include "engine/kind.h"

namespace quarzblume {

inline constexpr Funktionstyp Grad2{1};

template <>
struct Kind<Grad2> {
    static constexpr std::string_view label = "2.Grades";
    static constexpr std::string_view formula = "z^2";
    static constexpr int degree = 2;
    static constexpr long double escapeBound = 10.0L;
    static constexpr bool trapDiscs = true;
    static constexpr bool deep = true;

    // A template so that the box proofs (box_proof.h) follow the very
    // operations of the step on intervals.
    template <typename Real>
    static void Step(Real& x, Real& y, Real cr, Real ci)
    {
        const Real nx = x * x - y * y - cr;
        const Real ny = x * y + x * y - ci;
        x = nx;
        y = ny;
    }

    // (Z + d)^2 - Z^2 = (2 Z + d) d.
    static void PerturbedStep(long double zx, long double zy, long double& dx, long double& dy)
    {
        const long double sx = zx + zx + dx;
        const long double sy = zy + zy + dy;
        const long double nx = sx * dx - sy * dy;
        dy = sx * dy + sy * dx;
        dx = nx;
    }
};

}  // namespace quarzblume
