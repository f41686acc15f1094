// SPDX-License-Identifier: GPL-3.0-or-later
// f(z) = z^3, in the grouping of kind_z2.h: * and - left to right, so
// 3.0L * x * x * y * y is (((3.0L * x) * x) * y) * y.
#pragma once

#include "engine/kind.h"
#include "engine/perturbation.h"

namespace quarzblume {

inline constexpr Funktionstyp Grad3{2};

template <>
struct Kind<Grad3> {
    static constexpr std::string_view label = "3.Grades";
    static constexpr std::string_view formula = "z^3";
    static constexpr int degree = 3;
    static constexpr long double escapeBound = 10.0L;
    static constexpr bool trapDiscs = true;
    static constexpr bool deep = true;

    // A template so that the box proofs (box_proof.h) follow the very
    // operations of the step on intervals.
    template <typename Real>
    static void Step(Real& x, Real& y, Real cr, Real ci)
    {
        const Real nx =
            x * x * x - 3.0L * x * y * y - cr;
        const Real ny =
            3.0L * x * x * y - y * y * y - ci;
        x = nx;
        y = ny;
    }

    static void PerturbedStep(long double zx, long double zy, long double& dx, long double& dy)
    {
        PowerDifference<3>(zx, zy, dx, dy);
    }
};

}  // namespace quarzblume
