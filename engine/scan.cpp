#include "engine/scan.h"

#include <algorithm>
#include <cfloat>

#include "engine/banding.h"
#include "engine/kernels.h"

namespace quarzblume {

namespace {

bool IsFinite(long double value)
{
    return value >= -LDBL_MAX && value <= LDBL_MAX;
}

// Overflowing edge differences, 0/0 and x/0 are the faults of the steps.
long double StepWidth(long double low, long double high, std::int32_t count)
{
    const long double span = high - low;
    if (!IsFinite(span)) throw ArithmeticFault(FaultKind::Overflow);
    if (count == 0) throw ArithmeticFault(span == 0.0L ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
    return span / static_cast<long double>(count);
}

}  // namespace

ScanGrid MakeScanGrid(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    const long double dx = StepWidth(view.links, view.rechts, width);
    const long double dy = StepWidth(view.unten, view.oben, height);
    const std::size_t w = std::max(width, 0);
    const std::size_t h = std::max(height, 0);

    ScanGrid grid;
    auto faultBefore = [&grid](std::int64_t pixelIndex) {
        if (!grid.fault || pixelIndex < grid.fault->pixelIndex)
            grid.fault = ScanGrid::Fault{pixelIndex, FaultKind::Overflow};
    };

    // y gains dy before each row, bottom row first.
    grid.rows.assign(h, 0.0L);
    long double y = view.unten;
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
    long double x = view.links;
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

void ScanView(PixelSurface& surface, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
              const Iteration& iteration, const Farbeinstellungen& settings)
{
    RequireValidKind(kind);
    const std::int32_t width = surface.width();
    const std::int32_t height = surface.height();
    const ScanGrid grid = MakeScanGrid(view, width, height);
    if (width <= 0 || height <= 0) {
        if (grid.fault) throw ArithmeticFault(grid.fault->kind);
        return;
    }

    const std::int64_t end = grid.fault ? grid.fault->pixelIndex : std::int64_t{width} * height;
    std::int64_t index = 0;
    for (std::int32_t py = height - 1; py >= 0 && index < end; --py) {
        const long double y = grid.rows[py];
        for (std::int32_t px = 0; px < width && index < end; ++px, ++index) {
            const long double x = grid.columns[px];
            std::int32_t count = 0;
            const bool captive = iteration.julia
                                     ? IterateJulia(limit, kind, count, iteration.cr, iteration.ci, x, y)
                                     : IterateMandel(limit, kind, count, x, y);
            surface.setPixel(px, py, PixelColour(captive, count, limit, settings));
        }
    }
    if (grid.fault) throw ArithmeticFault(grid.fault->kind);
}

}  // namespace quarzblume
