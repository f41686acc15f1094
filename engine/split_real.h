// SPDX-License-Identifier: GPL-3.0-or-later
// C as the loops hold it. Internal to the engine.
#pragma once

#include <cfloat>
#include <cmath>
#include <type_traits>

namespace quarzblume::detail {

// C as two doubles whose sum is exactly the 80-bit value. Rebuilt with one
// addition at each use, it holds no x87 register across the loop, and two
// double loads cost less than one 80-bit load. The value is the same, so
// every step is the same.
struct SplitReal {
    double hi;
    double lo;

    operator long double() const { return static_cast<long double>(hi) + lo; }

    // Whether v splits exactly (not beyond the double range, nor so tiny
    // that the low part would lose bits).
    static bool Exact(long double v)
    {
        const double hi = static_cast<double>(v);
        if (!std::isfinite(hi)) return false;
        const double lo = static_cast<double>(v - hi);
        return static_cast<long double>(hi) + lo == v && (lo == 0.0 || std::fabs(lo) >= DBL_MIN);
    }
    static SplitReal Of(long double v)
    {
        const double hi = static_cast<double>(v);
        return {hi, static_cast<double>(v - hi)};
    }
};

// C as a loop holds it: split into two doubles or as it is.
template <bool kSplitC>
using CValue = std::conditional_t<kSplitC, SplitReal, long double>;

template <bool kSplitC>
inline CValue<kSplitC> ToC(long double v)
{
    if constexpr (kSplitC) return SplitReal::Of(v);
    else return v;
}

}  // namespace quarzblume::detail
