// SPDX-License-Identifier: GPL-3.0-or-later
// A kind that only the tests know, f(z) = z^7, written as any new kind would
// be: its header, and a list that names it. The engine's loops, proofs and
// scan run it as their own; the literal reference has its own z^7.
#pragma once

#include "engine/kind.h"
#include "engine/kinds.h"
#include "engine/perturbation.h"

namespace quarzblume {

inline constexpr Funktionstyp Grad7{7};

template <>
struct Kind<Grad7> {
    static constexpr std::string_view label = "7.Grades";
    static constexpr std::string_view formula = "z^7";
    static constexpr int degree = 7;
    static constexpr long double escapeBound = 10.0L;
    static constexpr bool trapDiscs = true;
    static constexpr bool deep = true;

    static void Step(long double& x, long double& y, long double cr, long double ci)
    {
        const long double nx = x * x * x * x * x * x * x - 21.0L * x * x * x * x * x * y * y +
                               35.0L * x * x * x * y * y * y * y - 7.0L * x * y * y * y * y * y * y - cr;
        const long double ny = 7.0L * x * x * x * x * x * x * y - 35.0L * x * x * x * x * y * y * y +
                               21.0L * x * x * y * y * y * y * y - y * y * y * y * y * y * y - ci;
        x = nx;
        y = ny;
    }

    static void PerturbedStep(long double zx, long double zy, long double& dx, long double& dy)
    {
        PowerDifference<7>(zx, zy, dx, dy);
    }
};

// The engine's kinds and the tests' own.
using TestKinds = AllKinds::With<Grad7>;

}  // namespace quarzblume
