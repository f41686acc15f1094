// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan.h"

#include <algorithm>

#include "engine/fpu_mode.h"
#include "engine/scan_loops.h"

namespace quarzblume {

namespace {

// Overflowing edge differences, 0/0 and x/0 are the faults of the steps.
Coordinate StepWidth(Coordinate low, Coordinate high, std::int32_t count)
{
    const Coordinate span = RequireFinite(high - low);
    if (count == 0) throw ArithmeticFault(span == 0.0L ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
    return span / static_cast<Coordinate>(count);
}

}  // namespace

ScanGrid MakeScanGrid(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    EnsureExtendedPrecision();  // a scan's first arithmetic; the workers see to their own
    const Coordinate dx = StepWidth(view.links, view.rechts, width);
    const Coordinate dy = StepWidth(view.unten, view.oben, height);
    const std::size_t w = std::max(width, 0);
    const std::size_t h = std::max(height, 0);

    ScanGrid grid;
    auto faultBefore = [&grid](std::int64_t pixelIndex) {
        if (!grid.fault || pixelIndex < *grid.fault) grid.fault = pixelIndex;
    };

    // y gains dy before each row, bottom row first.
    grid.rows.assign(h, 0.0L);
    Coordinate y = view.unten;
    for (std::size_t r = 0; r < h; ++r) {
        y = y + dy;
        if (!IsFinite(y)) {
            faultBefore(static_cast<std::int64_t>(r * w));
            break;
        }
        grid.rows[h - 1 - r] = y;
    }

    // x gains dx after every pixel, the last of a row included, so an
    // overflow there strikes right after that pixel of the bottom row.
    grid.columns.assign(w, 0.0L);
    Coordinate x = view.links;
    for (std::size_t j = 0; j < w; ++j) {
        grid.columns[j] = x;
        x = x + dx;
        if (!IsFinite(x)) {
            if (h > 0) faultBefore(static_cast<std::int64_t>(j + 1));
            break;
        }
    }
    return grid;
}


std::optional<ScanStop> ScanColours(const Picture& picture, const ScanGrid& grid, std::int64_t first,
                                    std::span<TColor> out, const ScanOptions& options)
{
    return detail::ScanColoursOf<AllKinds>(picture, grid, first, out, options);
}

void ScanView(PixelSurface& surface, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
              const Plane& plane, const Farbeinstellungen& settings, const ScanOptions& options)
{
    detail::ScanViewOf<AllKinds>(surface, view, limit, kind, plane, settings, options);
}

}  // namespace quarzblume
