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

    static void Step(long double& x, long double& y, long double cr, long double ci)
    {
        const long double nx = x * x - y * y - cr;
        const long double ny = x * y + x * y - ci;
        x = nx;
        y = ny;
    }
};

}  // namespace quarzblume
