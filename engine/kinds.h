// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind there is: the one list that the recipe, the window's boxes,
// the renderers, the tests and the benchmarks take the set and its count
// from. Adding a kind: its header (see kind.h), an include and an entry
// here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/kind.h"
#include "engine/kind_exp.h"
#include "engine/kind_z2.h"
#include "engine/kind_z3.h"
#include "engine/kind_z4.h"
#include "engine/kind_z5.h"
#include "engine/kind_z6.h"

namespace quarzblume {

// In the order of their codes, from 1.
using AllKinds = KindList<Grad2, Grad3, Grad4, Grad5, Grad6, Expo>;

inline constexpr int kKindCount = AllKinds::count;
static_assert([] {
    for (int i = 0; i < kKindCount; ++i)
        if (AllKinds::codes[i] != i + 1) return false;
    return true;
}(), "the kinds' codes run from 1, in the list's order");

// Whether the code is a kind's: 1 to kKindCount.
constexpr bool IsKind(std::int32_t code)
{
    return AllKinds::Has(code);
}

// What the rows say of a kind, for those that choose kinds by their codes.
struct KindFacts {
    std::string_view label;
    std::string_view formula;
    int degree = 0;
    bool trapDiscs = false;
    bool deep = false;  // whether the deep road can draw it
};

// Nothing for a code that is no kind's.
template <typename Kinds = AllKinds>
constexpr std::optional<KindFacts> FactsOf(Funktionstyp code)
{
    return Kinds::Dispatch(
        code, []<Funktionstyp K>() -> std::optional<KindFacts> {
            return KindFacts{Kind<K>::label, Kind<K>::formula, Kind<K>::degree, Kind<K>::trapDiscs, Kind<K>::deep};
        },
        []() -> std::optional<KindFacts> { return std::nullopt; });
}

}  // namespace quarzblume
