// SPDX-License-Identifier: GPL-3.0-or-later
// One step z <- f(z) - C of each kind, shared by every loop that iterates.
// Internal to the engine.
//
// C++ evaluates * and - left to right, which is exactly the required
// grouping: 6*x*x*y*y is (((6*x)*x)*y)*y and a - b + c - cr is
// ((a - b) + c) - cr. Nothing here may be rewritten into powers, Horner
// forms or complex products: every rounding is part of the result.
#pragma once

#include <cmath>

#include "engine/types.h"

namespace quarzblume::detail {

template <Funktionstyp K>
inline void Step(long double& x, long double& y, long double cr, long double ci)
{
    long double nx;
    long double ny;
    if constexpr (K == Grad2) {
        nx = x * x - y * y - cr;
        ny = x * y + x * y - ci;
    } else if constexpr (K == Grad3) {
        nx = x * x * x - 3.0L * x * y * y - cr;
        ny = 3.0L * x * x * y - y * y * y - ci;
    } else if constexpr (K == Grad4) {
        nx = x * x * x * x - 6.0L * x * x * y * y + y * y * y * y - cr;
        ny = 4.0L * x * x * x * y - 4.0L * y * y * y * x - ci;
    } else if constexpr (K == Grad5) {
        nx = x * x * x * x * x - 10.0L * x * x * x * y * y + 5.0L * x * y * y * y * y - cr;
        ny = 5.0L * x * x * x * x * y - 10.0L * x * x * y * y * y + y * y * y * y * y - ci;
    } else if constexpr (K == Grad6) {
        nx = x * x * x * x * x * x - 15.0L * x * x * x * x * y * y + 15.0L * x * x * y * y * y * y -
             y * y * y * y * y * y - cr;
        ny = 6.0L * x * x * x * x * x * y - 20.0L * x * x * x * y * y * y + 6.0L * x * y * y * y * y * y -
             ci;
    } else {
        static_assert(K == Expo);
        // exp(x) once for both parts gives the same values as twice.
        const long double e = expl(x);
        long double s;
        long double c;
        sincosl(y, &s, &c);
        nx = e * c - cr;
        ny = e * s - ci;
    }
    x = nx;
    y = ny;
}

template <Funktionstyp K>
inline constexpr long double kEscapeLimit = K == Expo ? 200.0L : 10.0L;

[[noreturn]] void ThrowInvalidKind(Funktionstyp typ);

// Calls fn.template operator()<K>() for the kind code: the one place where a
// runtime code becomes a compile-time kind, so each kind gets its own loop.
template <typename Fn>
decltype(auto) DispatchKind(Funktionstyp typ, Fn&& fn)
{
    switch (typ) {
    case Grad2: return fn.template operator()<Grad2>();
    case Grad3: return fn.template operator()<Grad3>();
    case Grad4: return fn.template operator()<Grad4>();
    case Grad5: return fn.template operator()<Grad5>();
    case Grad6: return fn.template operator()<Grad6>();
    case Expo: return fn.template operator()<Expo>();
    }
    ThrowInvalidKind(typ);
}

}  // namespace quarzblume::detail
