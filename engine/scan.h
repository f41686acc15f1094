// SPDX-License-Identifier: GPL-3.0-or-later
// The image scan: spreads a view rectangle over the pixels of a surface,
// runs a kernel for every pixel and sets the pixel to its band colour.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "engine/faults.h"

#include "engine/surface.h"
#include "engine/types.h"

namespace quarzblume {

// Which kernel a scan runs: the parameter plane (the pixel's point is C,
// the orbit starts at 0) or the dynamic plane for one fixed C (the orbit
// starts at the pixel's point).
struct Iteration {
    bool julia = false;
    long double cr = 0.0L;
    long double ci = 0.0L;

    static Iteration ParameterPlane() { return {}; }
    static Iteration DynamicPlane(long double cr, long double ci) { return {true, cr, ci}; }
};

// The coordinates of a scan of a W x H surface: the real part of every
// column and the imaginary part of every row, each the running sum that the
// scan accumulates (x from links by dx along a row, y from unten by dy per
// row, bottom row first), so that every pixel can be computed on its own.
struct ScanGrid {
    std::vector<long double> columns;  // columns[px]
    std::vector<long double> rows;     // rows[py], py = 0 the top row
    // A running sum that overflowed ends the scan in scan order (bottom row
    // first, left to right) before the pixel with this index, with an
    // overflow fault; the pixels before it are still drawn.
    std::optional<std::int64_t> fault;
};

// Computes dx, then dy, then the sums. A zero W or H throws ArithmeticFault
// at once (division by zero, or invalid for 0/0), as does an overflowing
// edge difference. Negative sizes give no pixels.
ScanGrid MakeScanGrid(const Ausschnitt& view, std::int32_t width, std::int32_t height);

// How a scan may use the machine: worker threads, 0 for one per core. With
// 1 the pixels are computed one after another on the caller's thread.
struct ScanOptions {
    int threads = 0;
    // When set and true, the scan stops within a few milliseconds, also in
    // the middle of a pixel's orbit, whatever the limit: another thread may
    // set it at any time.
    const std::atomic<bool>* cancel = nullptr;
    // When set, the scan adds the pixels it finishes (in small batches), so
    // another thread may poll how far it has got.
    std::atomic<std::int64_t>* progress = nullptr;
};

// Where a scan stopped before the end of its range: the first pixel it did
// not compute, because its kernel faulted or because the scan was cancelled
// before it was finished. Every pixel before it is computed.
struct ScanStop {
    std::int64_t pixelIndex;
    bool cancelled;
};

// The colours of the pixels first, first + 1, ... in scan order (index 0 is
// the bottom-left pixel, the bottom row comes first), out.size() of them.
// Computed on the workers, each pixel on its own. Returns where the scan
// stopped short, if it did; the colours from there on may be left as they
// were.
std::optional<ScanStop> ScanColours(const ScanGrid& grid, std::int32_t limit, Funktionstyp kind,
                                    const Iteration& iteration, const Farbeinstellungen& settings, std::int64_t first,
                                    std::span<TColor> out, const ScanOptions& options = {});

// A band of whole rows, counted from the bottom row (row 0) as scan order
// counts them.
struct RowBand {
    std::int64_t firstRow;
    std::int64_t rows;
};

// The one walk over an image in bands: calls band(RowBand) for the rows of
// a height-row image, at most bandRows at a time (at least 1), from the
// bottom row up or from the top row down, until band returns false.
template <typename Band>
void ForEachRowBand(std::int64_t height, std::int64_t bandRows, bool topDown, Band&& band)
{
    bandRows = bandRows < 1 ? 1 : bandRows;
    for (std::int64_t done = 0; done < height;) {
        const std::int64_t rows = bandRows < height - done ? bandRows : height - done;
        if (!band(RowBand{topDown ? height - done - rows : done, rows})) return;
        done += rows;
    }
}

// Thrown by ScanView when a cancel request stopped it.
class ScanCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "scan cancelled"; }
};

// Renders view onto surface, bottom row first, left to right. The pixel
// (px, py) shows links + px*dx, unten + (H - py)*dy, each accumulated by
// repeated 80-bit addition, with dx = (rechts - links) / W and
// dy = (oben - unten) / H.
//
// An arithmetic fault (W or H zero, an overflow in the steps, the running
// sums or a kernel) throws ArithmeticFault; the pixels scanned before it
// keep their new colours and the others are untouched.
//
// The pixels are computed in parallel (options.threads) and set in scan
// order once known; the call returns when the image is complete. A cancel
// request (options.cancel) throws ScanCancelled, the pixels finished before
// the first unfinished one in scan order being set, like a fault's.
void ScanView(PixelSurface& surface, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
              const Iteration& iteration, const Farbeinstellungen& settings, const ScanOptions& options = {});

}  // namespace quarzblume
