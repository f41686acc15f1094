// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: a kind that claims the trapping-disc proof where its
// rounding argument does not hold (here a degree above the highest it
// covers) stops the build, where a default would have let it run unsound.
#include "engine/orbit.h"

namespace quarzblume {

inline constexpr Funktionstyp Grad17{17};

template <>
struct Kind<Grad17> {
    static constexpr std::string_view label = "17.Grades";
    static constexpr std::string_view formula = "z^17";
    static constexpr int degree = 17;
    static constexpr long double escapeBound = 10.0L;
    static constexpr bool trapDiscs = true;

    static void Step(long double& x, long double& y, long double cr, long double ci)
    {
        x = x - cr;
        y = y - ci;
    }
};

template struct detail::Orbit<Grad17, false>;

}  // namespace quarzblume
