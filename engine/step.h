// SPDX-License-Identifier: GPL-3.0-or-later
// One step z <- f(z) - C of each kind, shared by every loop that iterates,
// and the one place where a kind's code becomes the kind's own loops.
// Internal to the engine; the steps themselves are the kinds' rows
// (kinds.h).
#pragma once

#include "engine/kinds.h"

namespace quarzblume::detail {

template <Funktionstyp K>
inline void Step(long double& x, long double& y, long double cr, long double ci)
{
    Kind<K>::Step(x, y, cr, ci);
}

template <Funktionstyp K>
inline constexpr long double kEscapeLimit = Kind<K>::escapeBound;

[[noreturn]] void ThrowInvalidKind(Funktionstyp typ);

// Calls fn.template operator()<K>() for the kind code, one of Kinds (the
// engine's own unless a test brings a kind of its own); throws
// std::invalid_argument for a code that is none of them.
template <typename Kinds = AllKinds, typename Fn>
decltype(auto) DispatchKind(Funktionstyp typ, Fn&& fn)
{
    using Result = decltype(fn.template operator()<Kinds::first>());
    return Kinds::Dispatch(typ, fn, [typ]() -> Result { ThrowInvalidKind(typ); });
}

}  // namespace quarzblume::detail
