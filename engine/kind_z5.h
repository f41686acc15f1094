// SPDX-License-Identifier: GPL-3.0-or-later
// f(z) = z^5, in the grouping of kind_z2.h: * and - left to right, so
// 10.0L * x * x * y * y is (((10.0L * x) * x) * y) * y.
#pragma once

#include "engine/kind.h"
#include "engine/perturbation.h"

namespace quarzblume {

inline constexpr Funktionstyp Grad5{4};

template <>
struct Kind<Grad5> {
    static constexpr std::string_view label = "5.Grades";
    static constexpr std::string_view formula = "z^5";
    static constexpr int degree = 5;
    static constexpr long double escapeBound = 10.0L;
    static constexpr bool trapDiscs = true;
    static constexpr bool deep = true;

    // A template so that the box proofs (box_proof.h) follow the very
    // operations of the step on intervals.
    template <typename Real>
    static void Step(Real& x, Real& y, Real cr, Real ci)
    {
        const Real nx =
            x * x * x * x * x - 10.0L * x * x * x * y * y + 5.0L * x * y * y * y * y - cr;
        const Real ny =
            5.0L * x * x * x * x * y - 10.0L * x * x * y * y * y + y * y * y * y * y - ci;
        x = nx;
        y = ny;
    }

    static void PerturbedStep(long double zx, long double zy, long double& dx, long double& dy)
    {
        PowerDifference<5>(zx, zy, dx, dy);
    }
};

}  // namespace quarzblume
