// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's box phase: before the pixel loops, tiles of the range's whole
// rows are tried as boxes (box_proof.h), each split in four where no proof
// settles it, down to boxes too small to pay; the pixels of every proved
// box get their colour and a mark, and the pixel loops pass over the marked
// ones. Internal to the engine (included by scan_loops.h).
//
// Why the bytes stay the same: a proved pixel's colour is the one its own
// orbit gives, and no proved pixel faults (box_proof.h), so the first fault
// in scan order is the first among the pixels the loops still compute, as
// before; the pixels after it are never drawn either way.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/banding.h"
#include "engine/box_proof.h"
#include "engine/picture.h"
#include "engine/scan.h"
#include "engine/types.h"

namespace quarzblume::detail {
namespace {

// Tiles are this many pixels square: few enough that the workers share
// them evenly, wide enough that two workers' tiles side by side rarely
// write to one cache line of the marks (a byte a pixel) or of the colours.
// At 32 they did: on 15 threads an 8000x6000 print at limit 200 took 6 %
// more CPU and time than with 64, the same on one thread.
constexpr std::int32_t kBoxTile = 64;
// Boxes are split down to this side; a smaller box's proof would cost about
// as much as its pixels' orbits.
constexpr std::int32_t kLeastBoxSide = 8;
// A box's orbit runs at most one step for each of its pixels (an interval
// step of z^2 costs about 30 ns, a dozen of a pixel's), up to kMostBoxSteps:
// one that settles does so within a few hundred (escaping ones escape with
// their pixels; captive ones shrink into themselves), and one that wanders
// on would cost more than its pixels. (Two interval steps and four disc
// steps a pixel took the rabbit's Julia set at limit 1000 14 % more CPU
// than the loops alone, one each 10 %; elsewhere they were even.)
constexpr std::int32_t kBoxStepsPerPixel = 1;
constexpr std::int32_t kDiscStepsPerPixel = 1;
constexpr std::int64_t kMostBoxSteps = 4000;

constexpr std::int32_t StepsFor(std::int64_t pixels, std::int32_t perPixel)
{
    return static_cast<std::int32_t>(std::min(kMostBoxSteps, pixels * perPixel));
}

// A box whose intervals stayed this many steps within the bound without
// settling is tried with discs (box_proof.h): it lies near a component's
// edge, where its pixels' orbits are long.
constexpr std::int32_t kStepsWorthDiscs = 12;
// Below these sizes the pixel loops alone are quicker. So they are on the
// dynamic plane at low limits: where the boxes prove mostly escaping
// pixels, the loops take a few nanoseconds for each, less than the boxes
// that fail along the contour lines cost (on the start-up view at limit 40,
// C = 0.123 + 0.745i and -0.6 + 0.25i took 30 % more CPU with boxes,
// C = 0.5 and 0.3 - 0.2i 26 % less; at limit 200 and 1400 x 1050 the first
// took 7 % less).
constexpr std::int64_t kLeastBoxImageWidth = 4 * kBoxTile;
constexpr std::int64_t kLeastBoxPixels = std::int64_t{1} << 16;
constexpr std::int32_t kLeastDynamicBoxLimit = 200;

// Whether the kind with this code has box proofs.
template <typename Kinds>
bool KindHasBoxProof(Funktionstyp kind)
{
    return DispatchKind<Kinds>(kind, []<Funktionstyp K>() { return HasBoxProof<K>; });
}

// What the box phase's workers share: the next tile, and the marks.
struct BoxWork {
    std::int64_t first;       // the range's first pixel, as SharedWork's
    std::int64_t firstRow;    // the first whole scan row of the range
    std::int64_t rows;        // whole scan rows from there on, none past a fault of the grid
    std::int64_t tileColumns;
    std::int64_t tiles;
    std::span<std::uint8_t> proved;  // 1 for a pixel the box phase coloured, by index - first
    alignas(64) std::atomic<std::int64_t> nextTile{0};
};

// The tiles of a range of pixels [first, end) of a width-wide image: its
// whole scan rows, before any fault of the running sums.
inline void LayTiles(BoxWork& work, const ScanGrid& grid, std::int64_t end)
{
    const auto width = static_cast<std::int64_t>(grid.columns.size());
    if (grid.fault) end = std::min(end, *grid.fault);
    work.firstRow = (work.first + width - 1) / width;
    work.rows = std::max<std::int64_t>(0, end / width - work.firstRow);
    work.tileColumns = (width + kBoxTile - 1) / kBoxTile;
    work.tiles = work.tileColumns * ((work.rows + kBoxTile - 1) / kBoxTile);
}

// One worker's share of the box phase: tile after tile, until none is left
// or a cancel request stops it (the pixel loops then stop at once too).
template <Funktionstyp K>
    requires HasBoxProof<K>
class BoxWorker {
public:
    BoxWorker(BoxWork& work, const std::atomic<bool>* cancel, std::atomic<std::int64_t>* progress,
              const Picture& picture, const ScanGrid& grid, std::span<TColor> out, const ColourBands& bands)
        : work_(work), cancel_(cancel), progress_(progress), picture_(picture), grid_(grid), out_(out), bands_(bands)
    {
    }

    void run()
    {
        const auto width = static_cast<std::int64_t>(grid_.columns.size());
        for (;;) {
            if (cancel_ && cancel_->load(std::memory_order_relaxed)) break;
            const std::int64_t tile = work_.nextTile.fetch_add(1, std::memory_order_relaxed);
            if (tile >= work_.tiles) break;
            const std::int64_t column = tile % work_.tileColumns * kBoxTile;
            const std::int64_t row = work_.firstRow + tile / work_.tileColumns * kBoxTile;
            prove(column, std::min(column + kBoxTile, width), row,
                  std::min(row + kBoxTile, work_.firstRow + work_.rows));
        }
        if (progress_ && provedPixels_ > 0) progress_->fetch_add(provedPixels_, std::memory_order_relaxed);
    }

private:
    // The smallest and the largest of a run of grid values: its ends, the
    // running sums being monotone (x + dx rounded to nearest never passes
    // back over x).
    static Interval Span(long double a, long double b) { return a < b ? Interval{a, b} : Interval{b, a}; }

    // Columns [c0, c1), scan rows [s0, s1) (scan row s is the grid's row
    // height - 1 - s).
    void prove(std::int64_t c0, std::int64_t c1, std::int64_t s0, std::int64_t s1)
    {
        const auto height = static_cast<std::int64_t>(grid_.rows.size());
        const Interval xs = Span(grid_.columns[c0], grid_.columns[c1 - 1]);
        const Interval ys = Span(grid_.rows[height - s0 - 1], grid_.rows[height - s1]);
        const Plane& plane = picture_.plane;
        const PixelBox box = plane.julia ? PixelBox{xs, ys, {plane.cr, plane.cr}, {plane.ci, plane.ci}}
                                         : PixelBox{{0.0L, 0.0L}, {0.0L, 0.0L}, xs, ys};
        BoxSteps steps;
        const std::int64_t pixels = (c1 - c0) * (s1 - s0);
        std::optional<BoxFate> fate = FollowBox<K>(box, picture_.limit, StepsFor(pixels, kBoxStepsPerPixel), &steps);
        if constexpr (Kind<K>::trapDiscs) {
            if (!fate && steps.within >= kStepsWorthDiscs &&
                ProvedCaptiveByDiscs<K>(box, picture_.limit, StepsFor(pixels, kDiscStepsPerPixel)))
                fate = BoxFate{true, 0, 0};
        }
        if (const std::optional<TColor> colour = fate ? OneColour(*fate, bands_) : std::nullopt) {
            const auto width = static_cast<std::int64_t>(grid_.columns.size());
            for (std::int64_t s = s0; s < s1; ++s) {
                const std::int64_t from = s * width + c0 - work_.first;
                std::fill_n(out_.begin() + from, c1 - c0, *colour);
                std::fill_n(work_.proved.begin() + from, c1 - c0, std::uint8_t{1});
            }
            provedPixels_ += (c1 - c0) * (s1 - s0);
            return;
        }
        const bool splitColumns = c1 - c0 > kLeastBoxSide, splitRows = s1 - s0 > kLeastBoxSide;
        if (!splitColumns && !splitRows) return;  // left to the pixel loops
        const std::int64_t cm = splitColumns ? (c0 + c1) / 2 : c1;
        const std::int64_t sm = splitRows ? (s0 + s1) / 2 : s1;
        prove(c0, cm, s0, sm);
        if (splitColumns) prove(cm, c1, s0, sm);
        if (splitRows) {
            prove(c0, cm, sm, s1);
            if (splitColumns) prove(cm, c1, sm, s1);
        }
    }

    BoxWork& work_;
    const std::atomic<bool>* cancel_;
    std::atomic<std::int64_t>* progress_;
    const Picture& picture_;
    const ScanGrid& grid_;
    std::span<TColor> out_;
    const ColourBands& bands_;
    std::int64_t provedPixels_ = 0;
};

// The pixel loops' stream without the pixels the box phase coloured: a
// stretch of them is passed over at once, not pixel by pixel.
template <typename Stream>
class SkipProved {
public:
    SkipProved(Stream& stream, const std::uint8_t* proved, std::int64_t first)
        : stream_(stream), proved_(proved), first_(first)
    {
    }

    template <typename Real>
    bool next(std::int64_t& index, Real& x, Real& y)
    {
        while (stream_.next(index, x, y)) {
            if (!proved_[index - first_]) return true;
            stream_.passOver(proved_, first_);
        }
        return false;
    }

    bool cancelled() const { return stream_.cancelled(); }

private:
    Stream& stream_;
    const std::uint8_t* proved_;
    std::int64_t first_;
};

}  // namespace
}  // namespace quarzblume::detail
