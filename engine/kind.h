// SPDX-License-Identifier: GPL-3.0-or-later
// What a kind of z <- f(z) - C is. Each kind is one specialisation of
// Kind<code> in a header of its own (kind_z2.h, ..., kind_exp.h), and
// kinds.h lists them once; everything else takes the set from that list.
//
// A kind's row holds
//   code         the integer it travels as (recipes, --kind, the window);
//                its header names it: inline constexpr Funktionstyp Grad2{1}
//   label        its German name, as lists of places show it ("2.Grades")
//   formula      f(z) in plain text ("z^2")
//   degree       n for z^n; 0 where f is no polynomial
//   escapeBound  an orbit has escaped once x*x + y*y exceeds it
//   trapDiscs    whether the trapping-disc proof of captivity covers it
//                (trap_disc.h, which refuses to compile for a kind that
//                claims it outside the proof's argument)
//   deep         whether the deep road (deep_scan.h) can draw it, with
//   PerturbedStep(zx, zy, dx, dy)  the difference d of two orbits one step
//                on, f(Z + d) - f(Z), for an orbit Z of the deep road's
//                reference (perturbation.h)
//   Step(x, y, cr, ci)  one step, every operation rounded in the one order
//                the kind's header gives: every rounding is part of the
//                result, so nothing there may be rewritten into powers,
//                Horner forms or complex products.
// z^2 has more proofs and loops of its own (the real-C cycle proof, its two
// largest components, the three-orbit blocks); they name Grad2 where they
// are chosen.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/types.h"

namespace quarzblume {

// No general definition: a code without a row has no kind.
template <Funktionstyp K>
struct Kind;

// A set of kinds by their codes: the engine's own (kinds.h), or a larger
// one that the tests build with a kind of their own.
template <Funktionstyp... Codes>
struct KindList {
    static constexpr int count = sizeof...(Codes);
    static constexpr Funktionstyp codes[] = {Codes...};
    static constexpr Funktionstyp first = codes[0];

    static constexpr bool Has(std::int32_t code) { return ((code == static_cast<std::int32_t>(Codes)) || ...); }

    template <Funktionstyp... More>
    using With = KindList<Codes..., More...>;

    // Calls fn.template operator()<K>() for the kind whose code is `code`:
    // the one place where a runtime code becomes a compile-time kind, so
    // each kind gets its own loops. Calls otherwise() for a code that is none.
    template <typename Fn, typename Otherwise>
    static decltype(auto) Dispatch(Funktionstyp code, Fn&& fn, Otherwise&& otherwise)
    {
        return DispatchFrom<Codes...>(code, fn, otherwise);
    }

private:
    template <Funktionstyp First, Funktionstyp... Rest, typename Fn, typename Otherwise>
    static decltype(auto) DispatchFrom(Funktionstyp code, Fn& fn, Otherwise& otherwise)
    {
        if (code == First) return fn.template operator()<First>();
        if constexpr (sizeof...(Rest) > 0) return DispatchFrom<Rest...>(code, fn, otherwise);
        else return otherwise();
    }
};

}  // namespace quarzblume
