// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's machinery between the grid and the loops: workers taking runs
// of pixels from a shared counter, the stream of their points, the sink of
// their colours, the choice of loops. A template over the kinds it knows,
// so that the engine scans its own (scan.cpp) and a test may scan a kind of
// its own the same way. Internal to the engine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/banding.h"
#include "engine/box_scan.h"
#include "engine/fpu_mode.h"
#include "engine/orbit.h"
#include "engine/scan.h"
#include "engine/short_orbits.h"
#include "engine/triple_block.h"
#include "engine/two_orbits.h"
#include "engine/usable_cpus.h"
#include "engine/worker_pool.h"

namespace quarzblume::detail {

// Each file that scans has its own copy, which the compiler may shape to
// that file's one use (the hot loops run measurably faster so).
namespace {

// Pixels are handed out in runs, small enough that the costly rows near the
// set spread over all workers, long enough that taking a run from the shared
// counter costs nothing next to the run's pixels, and a whole number of
// cache lines of colours, so that two workers rarely write to one line.
constexpr std::int64_t kRunLength = 256;
// Each worker counts its finished pixels on its own and adds them to the
// shared count only every so many: a shared add every few pixels costs a
// fifth of the CPU on many cores where orbits are short (the cache line
// of the count bounces between them). The reader sees the count at most a
// batch per worker behind, and whole at the end of a scan.
constexpr std::int64_t kProgressBatch = 4096;

// Lowers an atomic index to value, if value is lower.
inline void LowerTo(std::atomic<std::int64_t>& index, std::int64_t value)
{
    std::int64_t seen = index.load();
    while (value < seen && !index.compare_exchange_weak(seen, value)) {
    }
}

// What the workers share: the next run to hand out, the first fault and the
// first pixel a cancel left unfinished. The run counter has a cache line of
// its own, so that taking a run does not evict what the workers read for
// every pixel.
struct SharedWork {
    std::int64_t first;
    std::int64_t end;
    alignas(64) std::atomic<std::int64_t> nextRun;
    alignas(64) const std::atomic<bool>* cancel;
    std::atomic<std::int64_t>* progress;
    std::atomic<std::int64_t> firstFault{INT64_MAX};
    std::atomic<std::int64_t> firstUnfinished{INT64_MAX};

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// The grid's coordinates split into doubles (see SplitReal), for a
// parameter plane whose every C splits: the loops then load C as two pairs
// of doubles, with no 80-bit load and no split per pixel. Rows from
// firstRow on, as far as the scan's range reaches.
struct SplitGrid {
    std::vector<detail::SplitReal> columns;
    std::vector<detail::SplitReal> rows;
    std::int64_t firstRow = 0;
};

// One worker's stream of pixels, run after run, stopping at a fault found
// anywhere: pixels after it are not needed. Hands out each pixel's index
// and point, as 80-bit reals or split.
class PixelStream {
public:
    PixelStream(SharedWork& work, const ScanGrid& grid, const SplitGrid& split, std::int32_t width)
        : work_(work),
          grid_(grid),
          split_(split),
          width_(width),
          height_(static_cast<std::int32_t>(grid.rows.size()))
    {
    }

    template <typename Real>
    [[gnu::always_inline]] bool next(std::int64_t& index, Real& x, Real& y)
    {
        if (cursor_ >= runEnd_ || cursor_ >= work_.firstFault.load(std::memory_order_relaxed)) [[unlikely]] {
            if (!takeRun()) return false;
        } else if (++column_ == width_) {
            column_ = 0;
            --row_;
        }
        index = cursor_++;
        if constexpr (std::is_same_v<Real, detail::SplitReal>) {
            x = split_.columns[column_];
            y = split_.rows[row_ - split_.firstRow];
        } else {
            x = grid_.columns[column_];
            y = grid_.rows[row_];
        }
        return true;
    }

    bool cancelled() const { return work_.cancelled(); }

    // Passes over the pixels of the current run from the next one on that
    // are marked in proved (by index - first), so that next() hands out
    // the first unmarked one, or takes a new run.
    [[gnu::noinline]] void passOver(const std::uint8_t* proved, std::int64_t first)
    {
        std::int64_t at = cursor_;
        while (at < runEnd_ && proved[at - first]) ++at;
        if (at == cursor_) return;
        cursor_ = at;
        column_ = static_cast<std::int32_t>((at - 1) % width_);
        row_ = height_ - 1 - static_cast<std::int32_t>((at - 1) / width_);
    }

private:
    [[gnu::noinline]] bool takeRun()
    {
        if (work_.cancelled()) return false;
        cursor_ = work_.nextRun.fetch_add(kRunLength, std::memory_order_relaxed);
        runEnd_ = std::min(cursor_ + kRunLength, work_.end);
        if (cursor_ >= runEnd_ || cursor_ >= work_.firstFault.load(std::memory_order_relaxed)) return false;
        column_ = static_cast<std::int32_t>(cursor_ % width_);
        row_ = height_ - 1 - static_cast<std::int32_t>(cursor_ / width_);
        return true;
    }

    SharedWork& work_;
    const ScanGrid& grid_;
    const SplitGrid& split_;
    std::int32_t width_;
    std::int32_t height_;
    std::int64_t cursor_ = 0;
    std::int64_t runEnd_ = 0;
    std::int32_t column_ = 0;  // of the pixel at cursor_ - 1
    std::int32_t row_ = 0;
};

class ColourSink {
public:
    ColourSink(SharedWork& work, std::span<TColor> out, const ColourBands& bands) : work_(work), out_(out), bands_(bands)
    {
    }
    ~ColourSink() { report(); }

    [[gnu::always_inline]] void done(std::int64_t index, detail::OrbitFate outcome, std::int32_t count)
    {
        if (outcome == detail::OrbitFate::Fault) [[unlikely]] {
            LowerTo(work_.firstFault, index);
            return;
        }
        out_[index - work_.first] = bands_.colour(outcome == detail::OrbitFate::Captive, count);
        if (work_.progress && ++unreported_ == kProgressBatch) report();
    }

    void abandon(std::int64_t index) { LowerTo(work_.firstUnfinished, index); }

private:
    void report()
    {
        if (work_.progress && unreported_ > 0) work_.progress->fetch_add(unreported_, std::memory_order_relaxed);
        unreported_ = 0;
    }

    SharedWork& work_;
    std::span<TColor> out_;
    const ColourBands& bands_;
    std::int64_t unreported_ = 0;
};

inline int WorkerCount(const ScanOptions& options, std::int64_t pixels)
{
    int threads = options.threads > 0 ? options.threads : UsableCpus();
    threads = std::max(threads, 1);
    return static_cast<int>(std::min<std::int64_t>(threads, (pixels + kRunLength - 1) / kRunLength));
}



// Which loops a scan's pixels run: C held as two doubles when every C of
// them splits exactly (split then holds the grid so split, for the
// parameter plane), and three z^2 orbits in blocks of steps when every C
// part lies in [-4, 4], which keeps escapes final. A real C on the dynamic
// plane keeps the two-orbit loop, whose cycle proof its captive orbits need.
struct LoopChoice {
    bool splitC = false;
    bool triples = false;
    // z^2's parameter plane, at a limit where the proof before any step
    // pays, in a view that meets the two largest components: elsewhere
    // every pixel would be turned away, at a cost of 1 to 2 %.
    bool mainComponentsFirst = false;
    // Boxes of pixels proved at once first (box_scan.h): for the kinds
    // that have box proofs, on images large enough to pay.
    bool boxes = false;
};

template <typename Kinds>
LoopChoice ChooseLoops(const Picture& picture, const ScanGrid& grid, const SharedWork& work, SplitGrid& split)
{
    const Plane& plane = picture.plane;
    const auto width = static_cast<std::int64_t>(grid.columns.size());
    const auto height = static_cast<std::int64_t>(grid.rows.size());
    const std::int64_t topRow = height - 1 - (work.end - 1) / width;
    const std::int64_t bottomRow = height - 1 - work.first / width;
    // Whether test holds for both parts of every C of these pixels: the one
    // C of the dynamic plane, or the columns and the rows that the range
    // touches.
    const auto everyC = [&](bool (*test)(long double)) {
        if (plane.julia) return test(plane.cr) && test(plane.ci);
        return std::all_of(grid.columns.begin(), grid.columns.end(), test) &&
               std::all_of(grid.rows.begin() + topRow, grid.rows.begin() + bottomRow + 1, test);
    };
    LoopChoice choice;
    choice.splitC = everyC(detail::SplitReal::Exact);
    choice.triples = picture.kind == Grad2 && choice.splitC && everyC(detail::KeepsEscapesFinal) &&
                     !(plane.julia && detail::UsesRealCProof(picture.kind, plane.ci));
    if (picture.kind == Grad2 && !plane.julia && detail::TriesProofBeforeAnyStep(detail::RunLimit(picture.limit))) {
        // The box of the range's C against the discs that hold every C
        // ProvedInMainComponents can prove: |C|^2 <= 0.45, |C - 1| < 1/4.
        const auto [left, right] = std::minmax_element(grid.columns.begin(), grid.columns.end());
        const auto [low, high] = std::minmax_element(grid.rows.begin() + topRow, grid.rows.begin() + bottomRow + 1);
        const auto nearest = [](long double at, long double from, long double to) {
            return std::clamp(at, from, to);
        };
        const long double y = nearest(0.0L, *low, *high);
        const long double x0 = nearest(0.0L, *left, *right);
        const long double x1 = nearest(1.0L, *left, *right) - 1.0L;
        choice.mainComponentsFirst = x0 * x0 + y * y <= 0.45L || x1 * x1 + y * y < 0.0625L;
    }
    choice.boxes = width >= kLeastBoxImageWidth && work.end - work.first >= kLeastBoxPixels &&
                   (!plane.julia || RunLimit(picture.limit) >= kLeastDynamicBoxLimit) &&
                   KindHasBoxProof<Kinds>(picture.kind);
    if (choice.splitC && !plane.julia) {
        split.columns.reserve(grid.columns.size());
        for (const long double x : grid.columns) split.columns.push_back(detail::SplitReal::Of(x));
        split.firstRow = topRow;
        for (std::int64_t row = topRow; row <= bottomRow; ++row) split.rows.push_back(detail::SplitReal::Of(grid.rows[row]));
    }
    return choice;
}

// z^2's parameter plane at limits where proofs pay: pixels well inside the
// two largest components are proved captive before any step and go straight
// to the sink; the others go on to the loops. (A stream of its own, so that
// the loops of every other image stay exactly as they are.)
template <typename Stream, typename Sink>
class MainComponentsFirst {
public:
    MainComponentsFirst(Stream& stream, Sink& sink, std::int32_t limit) : stream_(stream), sink_(sink), limit_(limit) {}

    template <typename Real>
    bool next(std::int64_t& index, Real& x, Real& y)
    {
        while (stream_.next(index, x, y)) {
            if (!detail::ProvedInMainComponents(x, y)) return true;
            sink_.done(index, detail::OrbitFate::Captive, detail::FinalCount(detail::OrbitFate::Captive, 0, limit_));
        }
        return false;
    }

    bool cancelled() const { return stream_.cancelled(); }

private:
    Stream& stream_;
    Sink& sink_;
    std::int32_t limit_;
};

// One worker's share: pixels run by run through the loops chosen.
template <typename Kinds>
void RunWorker(const Picture& picture, const ScanGrid& grid, const SplitGrid& split, LoopChoice loops,
               SharedWork& work, std::span<TColor> out, const ColourBands& bands, const std::uint8_t* proved)
{
    EnsureExtendedPrecision();  // every worker computes in the program's one mode
    const std::int32_t limit = picture.limit;
    PixelStream stream(work, grid, split, static_cast<std::int32_t>(grid.columns.size()));
    ColourSink sink(work, out, bands);
    detail::DispatchKind<Kinds>(picture.kind, [&]<Funktionstyp K>() {
        const long double cr = picture.plane.cr;
        const long double ci = picture.plane.ci;
        // Every orbit runs its first steps in the short-orbit loop; the
        // ones that live on continue in the long loops.
        const auto runFrom = [&]<bool kJulia, bool kSplit, typename Points>(Points& points) {
            detail::ShortOrbits<K, kJulia, kSplit, Points, ColourSink> shortOrbits(points, sink, cr, ci, limit);
            if constexpr (K == Grad2 && kSplit) {
                if (loops.triples) return detail::RunOrbitTriples<kJulia>(shortOrbits, sink, cr, ci, limit);
            }
            if constexpr (kJulia) {
                detail::DispatchRealC<K>(ci, [&]<bool kRealC>() {
                    detail::RunOrbits<K, kRealC, true, kSplit>(shortOrbits, sink, cr, ci, limit);
                });
            } else {
                detail::RunOrbits<K, false, false, kSplit>(shortOrbits, sink, cr, ci, limit);
            }
        };
        const auto runOn = [&]<bool kJulia, bool kSplit, typename Stream>(Stream& pixels) {
            if constexpr (K == Grad2 && !kJulia) {
                if (loops.mainComponentsFirst) {
                    MainComponentsFirst<Stream, ColourSink> points(pixels, sink, detail::RunLimit(limit));
                    return runFrom.template operator()<kJulia, kSplit>(points);
                }
            }
            return runFrom.template operator()<kJulia, kSplit>(pixels);
        };
        const auto run = [&]<bool kJulia, bool kSplit>() {
            if constexpr (HasBoxProof<K>) {
                if (proved) {
                    SkipProved<PixelStream> unproved(stream, proved, work.first);
                    return runOn.template operator()<kJulia, kSplit>(unproved);
                }
            }
            return runOn.template operator()<kJulia, kSplit>(stream);
        };
        if (picture.plane.julia) {
            if (loops.splitC) run.template operator()<true, true>();
            else run.template operator()<true, false>();
        } else {
            if (loops.splitC) run.template operator()<false, true>();
            else run.template operator()<false, false>();
        }
    });
}

// One worker's share of the box phase.
template <typename Kinds>
void RunBoxWorker(const Picture& picture, const ScanGrid& grid, BoxWork& boxes, const SharedWork& work,
                  std::span<TColor> out, const ColourBands& bands)
{
    EnsureExtendedPrecision();  // the intervals round as the pixels' orbits do
    detail::DispatchKind<Kinds>(picture.kind, [&]<Funktionstyp K>() {
        if constexpr (HasBoxProof<K>) BoxWorker<K>(boxes, work.cancel, work.progress, picture, grid, out, bands).run();
    });
}

// Runs worker on this thread and workers - 1 more (the pool's, else as
// many as the system starts), and waits for all.
template <typename Worker>
void OnWorkers(int workers, const Worker& worker, WorkerPool* pool)
{
    if (pool) {
        pool->run(workers, worker);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    try {
        for (int i = 1; i < workers; ++i) threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // The system would start no more threads: fewer workers do the work.
    }
    worker();
    for (std::thread& thread : threads) thread.join();
}

// ScanColours (scan.h) for the kinds of Kinds; throws std::invalid_argument
// for a picture of another kind.
template <typename Kinds>
std::optional<ScanStop> ScanColoursOf(const Picture& picture, const ScanGrid& grid, std::int64_t first,
                                      std::span<TColor> out, const ScanOptions& options)
{
    DispatchKind<Kinds>(picture.kind, []<Funktionstyp>() {});
    SharedWork work{first, first + static_cast<std::int64_t>(out.size()), first, options.cancel, options.progress};
    if (out.empty() || grid.columns.empty()) return std::nullopt;

    SplitGrid split;
    const LoopChoice loops = ChooseLoops<Kinds>(picture, grid, work, split);
    const ColourBands bands(picture.limit, picture.settings);
    const int workers = WorkerCount(options, static_cast<std::int64_t>(out.size()));
    std::vector<std::uint8_t> proved;
    if (loops.boxes) {
        proved.assign(out.size(), 0);
        BoxWork boxes{first, 0, 0, 0, 0, proved};
        LayTiles(boxes, grid, work.end);
        OnWorkers(workers, [&] { RunBoxWorker<Kinds>(picture, grid, boxes, work, out, bands); }, options.pool);
    }
    OnWorkers(workers,
              [&] { RunWorker<Kinds>(picture, grid, split, loops, work, out, bands, proved.empty() ? nullptr : proved.data()); },
              options.pool);

    // Pixels never handed out are unfinished too (a cancel stopped the
    // workers, or a fault made them needless).
    const std::int64_t fault = work.firstFault.load();
    const std::int64_t unfinished = std::min(work.firstUnfinished.load(), work.nextRun.load());
    if (fault < work.end && fault <= unfinished) return ScanStop{fault, false};
    if (unfinished < work.end) return ScanStop{unfinished, true};
    return std::nullopt;
}

// A scan computes at most this many pixels before setting them, so memory
// stays bounded on very large surfaces.
inline constexpr std::int64_t kPartPixels = std::int64_t{1} << 22;

// ScanView (scan.h) for the kinds of Kinds.
template <typename Kinds>
void ScanViewOf(PixelSurface& surface, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
                const Plane& plane, const Farbeinstellungen& settings, const ScanOptions& options)
{
    DispatchKind<Kinds>(kind, []<Funktionstyp>() {});
    const std::int32_t width = surface.width();
    const std::int32_t height = surface.height();
    const ScanGrid grid = MakeScanGrid(view, width, height);
    if (width <= 0 || height <= 0) {
        if (grid.fault) throw ArithmeticFault(FaultKind::Overflow);
        return;
    }

    // Pixels past a fault of the running sums are never drawn.
    const std::int64_t end = grid.fault ? *grid.fault : std::int64_t{width} * height;
    const std::int64_t partRows = std::max<std::int64_t>(1, kPartPixels / width);
    std::vector<TColor> colours(static_cast<std::size_t>(std::min(end, partRows * width)));
    const Picture picture{plane, kind, view, limit, width, height, settings};
    std::optional<ScanStop> stop;
    ForEachPart(height, partRows, false, [&](const RowRange& rows) {
        const std::int64_t first = rows.firstRow * width;
        const std::int64_t count = std::min(rows.rows * width, end - first);
        if (count <= 0) return false;
        const std::span<TColor> part(colours.data(), static_cast<std::size_t>(count));
        stop = ScanColoursOf<Kinds>(picture, grid, first, part, options);
        const std::int64_t drawn = stop ? stop->pixelIndex - first : count;
        for (std::int64_t i = 0; i < drawn; ++i) {
            const std::int64_t index = first + i;
            surface.setPixel(static_cast<std::int32_t>(index % width), height - 1 - static_cast<std::int32_t>(index / width),
                             colours[static_cast<std::size_t>(i)]);
        }
        return !stop;
    });
    if (stop && stop->cancelled) throw ScanCancelled();
    if (stop || grid.fault) throw ArithmeticFault(FaultKind::Overflow);
}

}  // namespace
}  // namespace quarzblume::detail
