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
// The picture sits in a square with rounded corners: their radius, as a
// part of the side.
inline constexpr double kIconCornerRadius = 3.0 / 16.0;

// The icon's colours at size x size pixels, row by row from the top.
inline std::vector<TColor> IconPixels(std::int32_t size)
{
    const ScanGrid grid = MakeScanGrid(kIconView, size, size);
    std::vector<TColor> bottomUp(static_cast<std::size_t>(size) * size);
    ScanColours(Picture{Plane::Parameter(), Grad2, kIconView, kIconLimit, size, size, {}}, grid, 0, bottomUp);
    std::vector<TColor> topDown(bottomUp.size());
    for (std::int32_t row = 0; row < size; ++row)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * size, size,
                    topDown.begin() + static_cast<std::ptrdiff_t>(size - 1 - row) * size);
    return topDown;
}

// How much of each pixel the rounded square covers (0 to 255), row by row
// from the top: 4 x 4 samples a pixel, so the corners are smooth.
inline std::vector<std::uint8_t> IconCoverage(std::int32_t size)
{
    const double radius = kIconCornerRadius * size;
    const auto inside = [&](double x, double y) {
        // The distance to the nearest corner's centre, where that counts.
        const double cx = std::clamp(x, radius, size - radius);
        const double cy = std::clamp(y, radius, size - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(size) * size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            coverage[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>((hits * 255 + 8) / 16);
        }
    return coverage;
}

// The icon at size x size pixels, row by row from the top, as 0xAARRGGBB:
// the picture's colours, the rounded square's coverage as their alpha.
inline std::vector<std::uint32_t> IconArgb(std::int32_t size)
{
    const std::vector<TColor> pixels = IconPixels(size);
    const std::vector<std::uint8_t> coverage = IconCoverage(size);
    std::vector<std::uint32_t> argb(pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const TColor c = pixels[i];  // 0x00BBGGRR
        argb[i] = std::uint32_t{coverage[i]} << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
    return argb;
}

}  // namespace quarzblume
