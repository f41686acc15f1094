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
#include "engine/kinds.h"
#include "engine/picture.h"
#include "engine/surface.h"
#include "engine/types.h"

namespace quarzblume {

class WorkerPool;

// The coordinates of a scan of a W x H surface: the real part of every
// column and the imaginary part of every row, each the running sum that the
// scan accumulates (x from links by dx along a row, y from unten by dy per
// row, bottom row first), so that every pixel can be computed on its own.
struct ScanGrid {
    std::vector<Coordinate> columns;  // columns[px]
    std::vector<Coordinate> rows;     // rows[py], py = 0 the top row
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
    // When set, the workers are this pool's threads (and the caller's),
    // kept for a whole render; else they are started for the scan.
    WorkerPool* pool = nullptr;
};

// Where a scan stopped before the end of its range: the first pixel it did
// not compute, because its kernel faulted or because the scan was cancelled
// before it was finished. Every pixel before it is computed.
struct ScanStop {
    std::int64_t pixelIndex;
    bool cancelled;
};

// The colours of picture's pixels first, first + 1, ... in scan order
// (index 0 is the bottom-left pixel, the bottom row comes first),
// out.size() of them, on grid = MakeScanGrid(picture.view, picture.width,
// picture.height), made once for every part of the picture. Computed on the
// workers, each pixel on its own. Returns where the scan stopped short, if
// it did; the colours from there on may be left as they were.
std::optional<ScanStop> ScanColours(const Picture& picture, const ScanGrid& grid, std::int64_t first,
                                    std::span<TColor> out, const ScanOptions& options = {});

// A part of an image: a run of whole rows, counted from the bottom row
// (row 0) as scan order counts them.
struct RowRange {
    std::int64_t firstRow;
    std::int64_t rows;
};

// The one walk over an image in parts: calls part(RowRange) for the rows of
// a height-row image, at most partRows at a time (at least 1), from the
// bottom row up or from the top row down, until part returns false.
template <typename Part>
void ForEachPart(std::int64_t height, std::int64_t partRows, bool topDown, Part&& part)
{
    partRows = partRows < 1 ? 1 : partRows;
    for (std::int64_t done = 0; done < height;) {
        const std::int64_t rows = partRows < height - done ? partRows : height - done;
        if (!part(RowRange{topDown ? height - done - rows : done, rows})) return;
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
              const Plane& plane, const Farbeinstellungen& settings, const ScanOptions& options = {});

}  // namespace quarzblume
