// The image scan: spreads a view rectangle over the pixels of a surface,
// runs a kernel for every pixel and sets the pixel to its band colour.
#pragma once

#include <atomic>
#include <cstdint>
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
    // first, left to right) before the pixel with this index; the pixels
    // before it are still drawn.
    struct Fault {
        std::int64_t pixelIndex;
        FaultKind kind;
    };
    std::optional<Fault> fault;
};

// Computes dx, then dy, then the sums. A zero W or H throws ArithmeticFault
// at once (division by zero, or invalid for 0/0), as does an overflowing
// edge difference. Negative sizes give no pixels.
ScanGrid MakeScanGrid(const Ausschnitt& view, std::int32_t width, std::int32_t height);

// How a scan may use the machine: worker threads, 0 for one per core. With
// 1 the pixels are computed one after another on the caller's thread.
struct ScanOptions {
    int threads = 0;
    // When set and true, the workers stop handing out pixels; the colours
    // computed so far are then incomplete. Polled every few dozen pixels.
    const std::atomic<bool>* cancel = nullptr;
};

// The colours of the pixels first, first + 1, ... in scan order (index 0 is
// the bottom-left pixel, the bottom row comes first), out.size() of them.
// Computed on the workers, each pixel on its own. Returns the scan-order
// index of the first pixel in that range whose kernel faulted; every pixel
// before it is computed, the ones after it may be left as they were.
std::optional<std::int64_t> ScanColours(const ScanGrid& grid, std::int32_t limit, Funktionstyp kind,
                                        const Iteration& iteration, const Farbeinstellungen& settings,
                                        std::int64_t first, std::span<TColor> out, const ScanOptions& options = {});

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
// order once known; the call returns when the image is complete.
void ScanView(PixelSurface& surface, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
              const Iteration& iteration, const Farbeinstellungen& settings, const ScanOptions& options = {});

}  // namespace quarzblume
