// SPDX-License-Identifier: GPL-3.0-or-later
// The straightforward scan that the fast one is measured against: one pixel
// after another on one core, one orbit at a time, every captive point
// iterated up to the limit, cos and sin called separately.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/banding.h"
#include "engine/correct_math.h"
#include "engine/scan.h"
#include "engine/step.h"

namespace plain {

using namespace quarzblume;

template <Funktionstyp K>
inline void PlainStep(long double& x, long double& y, long double cr, long double ci)
{
    if constexpr (K == Expo) {
        // cos and sin apart, as written; the one reduction for both is
        // the fast scan's own improvement.
        const long double e = CorrectExp(x);
        const long double nx = e * CorrectCos(y) - cr;
        y = e * CorrectSin(y) - ci;
        x = nx;
    } else {
        detail::Step<K>(x, y, cr, ci);
    }
}

template <Funktionstyp K>
bool Iterate(std::int32_t limit, std::int32_t& count, long double cr, long double ci, long double x, long double y)
{
    if (limit < 1) limit = 1;
    for (count = 1;; ++count) {
        PlainStep<K>(x, y, cr, ci);
        const long double m = x * x + y * y;
        if (!(m <= detail::kEscapeLimit<K>)) {
            if (!(m <= LDBL_MAX)) throw ArithmeticFault(FaultKind::Overflow);
            return count == limit;
        }
        if (count == limit) return true;
    }
}

// Colours in scan order, bottom row first.
inline std::vector<TColor> Scan(std::int32_t width, std::int32_t height, const Ausschnitt& view, std::int32_t limit,
                                Funktionstyp kind, const Plane& plane, const Farbeinstellungen& settings)
{
    const ScanGrid grid = MakeScanGrid(view, width, height);
    std::vector<TColor> out;
    out.reserve(std::size_t(width) * height);
    detail::DispatchKind(kind, [&]<Funktionstyp K>() {
        for (std::int32_t py = height - 1; py >= 0; --py) {
            for (std::int32_t px = 0; px < width; ++px) {
                const long double x = grid.columns[px];
                const long double y = grid.rows[py];
                std::int32_t count = 0;
                const bool captive = plane.julia ? Iterate<K>(limit, count, plane.cr, plane.ci, x, y)
                                                     : Iterate<K>(limit, count, x, y, 0.0L, 0.0L);
                out.push_back(PixelColour(captive, count, limit, settings));
            }
        }
    });
    return out;
}

}  // namespace plain
