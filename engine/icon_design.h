// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon: a small picture of the parameter plane, drawn by the
// engine itself. One design for the window's icon and for the icon files
// that are installed (made by tools/make_icons.cpp at build time).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/scan.h"
#include "engine/types.h"

namespace quarzblume {

inline constexpr Ausschnitt kIconView{-1.1L, 2.1L, -1.6L, 1.6L};
inline constexpr std::int32_t kIconLimit = 40;

// The icon's colours at size x size pixels, row by row from the top.
inline std::vector<TColor> IconPixels(std::int32_t size)
{
    const ScanGrid grid = MakeScanGrid(kIconView, size, size);
    std::vector<TColor> bottomUp(static_cast<std::size_t>(size) * size);
    ScanColours(grid, kIconLimit, Grad2, Iteration::ParameterPlane(), Farbeinstellungen{}, 0, bottomUp);
    std::vector<TColor> topDown(bottomUp.size());
    for (std::int32_t row = 0; row < size; ++row)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * size, size,
                    topDown.begin() + static_cast<std::ptrdiff_t>(size - 1 - row) * size);
    return topDown;
}

}  // namespace quarzblume
