// SPDX-License-Identifier: GPL-3.0-or-later
// The first steps of every orbit, each step tested. Internal to the engine.
//
// In the images people make most, most pixels leave the bound within a few
// steps, and what costs there is everything around the steps: handing out
// the pixel, setting up the orbit, entering and leaving loops, and above all
// moving 80-bit values through memory (on x87 an 80-bit load or store costs
// several times an arithmetic step). So every orbit starts here, in one loop
// that holds two orbits in registers from their first step, tests every
// step as the literal iteration does, and loads a finished lane's next pixel
// straight from the grid into its registers. An orbit still running after
// kShortSteps steps is handed on, as a Pixel with the state it has reached,
// to the long loops (two_orbits.h, triple_block.h), which resume it there.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "engine/lane_feed.h"

namespace quarzblume::detail {

// The switch point, found by measurement (see the README's speed section):
// long enough that the quick escapes never enter the long loops, short
// enough that a long orbit soon reaches their cheaper steps.
inline constexpr std::int32_t kShortSteps = 20;
// The long loops' cycle checks take their first save at kFirstSave steps, so
// an orbit handed on before then needs no saved values: its checks start
// where a fresh orbit's do.
static_assert(kShortSteps < kFirstSave);

// Where the short-orbit loop's pixels come from: next() hands out a pixel's
// index and point, as Real (false when there is none); cancelled() says
// whether to stop.
template <typename S, typename Real>
concept PointSource = requires(S source, std::int64_t& index, Real& x, Real& y) {
    { source.next(index, x, y) } -> std::same_as<bool>;
    { source.cancelled() } -> std::same_as<bool>;
};

// A PixelSource for the long loops. Its next() runs the points' pixels
// through their first steps, reports the pixels that end there to the sink,
// and returns the next one that lives on: index, point (on the parameter
// plane, where the point is C) and the orbit after kShortSteps steps. The
// points come as 80-bit reals on the dynamic plane, where they are z, and as
// the loop holds C on the parameter plane.
template <Funktionstyp K, bool kJulia, bool kSplitC, typename Points, PixelSink Sink>
    requires PointSource<Points, std::conditional_t<kJulia, long double, CValue<kSplitC>>>
class ShortOrbits {
public:
    using C = CValue<kSplitC>;
    static constexpr bool kTestFirst = K == Grad2;

    ShortOrbits(Points& points, Sink& sink, long double cr, long double ci, std::int32_t limit)
        : points_(points),
          sink_(sink),
          cr_(ToC<kSplitC>(cr)),
          ci_(ToC<kSplitC>(ci)),
          limit_(RunLimit(limit)),
          stop_(std::min(limit_, kShortSteps))
    {
    }

    // Pixels still held here when the long loops stop (a cancel) were never
    // finished.
    ~ShortOrbits() { abandonHeld(); }

    ShortOrbits(const ShortOrbits&) = delete;
    ShortOrbits& operator=(const ShortOrbits&) = delete;

    bool next(Pixel& pixel)
    {
        if (taken_ == queued_ && !fill()) return false;
        pixel = queue_[taken_++];
        return true;
    }

    bool cancelled() const { return points_.cancelled(); }

private:
    // Survivors are handed on in batches, so that the loop is left (and its
    // lanes stored) once per batch, not once per survivor.
    static constexpr int kBatch = 8;

    // A lane's orbit between two runs of the loop; in registers while it
    // runs. For z^2 it holds an orbit that has taken at least one step,
    // untested.
    struct ParkedOrbit {
        std::int64_t index;
        long double x, y;
        C cr, ci;
        std::int32_t count;
    };

    bool fill()
    {
        queued_ = taken_ = 0;
        if (!started_) {
            started_ = true;
            while (live_ < 2 && load(lanes_[live_].index, lanes_[live_].x, lanes_[live_].y, lanes_[live_].cr,
                                     lanes_[live_].ci, lanes_[live_].count))
                ++live_;
            if (live_ < 2 && points_.cancelled()) abandonHeld();
        }
        while (queued_ == 0 && live_ > 0) {
            if (live_ == 2) runTwo();
            else finishLast();
        }
        return queued_ > 0;
    }

    // Loads the next pixel into a lane's values; false when there is none.
    // On the parameter plane the points come as the loop holds C.
    [[gnu::always_inline]] bool load(std::int64_t& index, long double& x, long double& y, C& cr, C& ci,
                                     std::int32_t& count)
    {
        if constexpr (kJulia) {
            if (!points_.next(index, x, y)) return false;
            cr = cr_;
            ci = ci_;
        } else {
            if (!points_.next(index, cr, ci)) return false;
            x = 0.0L;
            y = 0.0L;
        }
        count = 0;
        if constexpr (kTestFirst) {
            // The loop tests before it steps; the first step has no test before it.
            Step<K>(x, y, cr, ci);
            count = 1;
        }
        return true;
    }

    // A lane's orbit ended, or reached the switch point, at its last step,
    // whose squared modulus is m: report it or queue it, and load the next
    // pixel. False when there is none.
    [[gnu::always_inline]] bool settle(std::int64_t& index, long double& x, long double& y, C& cr, C& ci,
                                       std::int32_t& count, long double m)
    {
        const OrbitFate outcome = TestAfterStep<K>(m, count, limit_);
        if (outcome == OrbitFate::Running) {
            Pixel& p = queue_[queued_++];
            p.index = index;
            if constexpr (!kJulia) {
                p.x = cr;
                p.y = ci;
            }
            p.zx = x;
            p.zy = y;
            p.count = count;
        } else {
            sink_.done(index, outcome, FinalCount(outcome, count, limit_));
        }
        return load(index, x, y, cr, ci, count);
    }

    // One lane's turn in the loop: a step and its test. Returns true when the
    // lane was settled (its orbit ended or reached the switch point).
    //
    // The step of z^2 forms x*x and y*y, the very products of the escape test
    // of the z it starts from. So for z^2 the loop tests z first with the
    // step's own squares and then completes the step (z's first step is
    // taken when its pixel is loaded): two multiplications fewer per step,
    // every value the same. Any other kind steps first and then tests. The
    // squared modulus is formed again when a lane ends, as the loop formed
    // it: the loop keeps only the test's result, which frees x87 registers.
    [[gnu::always_inline]] bool turn(std::int64_t& index, long double& x, long double& y, C& cr, C& ci,
                                     std::int32_t& count, bool& live)
    {
        if constexpr (kSplitC) {
            // C's halves read afresh at every step (two cheap double loads),
            // not kept as 80-bit sums in registers.
            asm("" : "+m"(cr), "+m"(ci));
        }
        if constexpr (kTestFirst) {
            const long double xx = x * x;
            const long double yy = y * y;
            if (!(xx + yy <= kEscapeLimit<K>) | (count == stop_)) [[unlikely]] {
                live = settle(index, x, y, cr, ci, count, xx + yy);
                return true;
            }
            const long double nx = (xx - yy) - cr;
            y = (x * y + x * y) - ci;
            x = nx;
            ++count;
            return false;
        } else {
            Step<K>(x, y, cr, ci);
            if (!(Square(x) + Square(y) <= kEscapeLimit<K>) | (++count == stop_)) [[unlikely]] {
                live = settle(index, x, y, cr, ci, count, Square(x) + Square(y));
                return true;
            }
            return false;
        }
    }

    // Two orbits side by side, each lane reloaded as its orbit ends, until a
    // batch of survivors is queued or the points run out.
    void runTwo()
    {
        std::int64_t ia = lanes_[0].index, ib = lanes_[1].index;
        long double xa = lanes_[0].x, ya = lanes_[0].y;
        long double xb = lanes_[1].x, yb = lanes_[1].y;
        C cra = lanes_[0].cr, cia = lanes_[0].ci, crb = lanes_[1].cr, cib = lanes_[1].ci;
        std::int32_t na = lanes_[0].count, nb = lanes_[1].count;
        bool aLive = true;
        bool bLive = true;
        for (;;) {
            const bool aSettled = turn(ia, xa, ya, cra, cia, na, aLive);
            const bool bSettled = turn(ib, xb, yb, crb, cib, nb, bLive);
            if (aSettled | bSettled) [[unlikely]] {
                if (!aLive || !bLive || queued_ >= kBatch) break;
            }
        }
        if (aLive && bLive) {
            lanes_[0] = ParkedOrbit{ia, xa, ya, cra, cia, na};
            lanes_[1] = ParkedOrbit{ib, xb, yb, crb, cib, nb};
            return;
        }
        // The points have run out, or a cancel stopped them.
        live_ = int(aLive) + int(bLive);
        if (live_ == 1)
            lanes_[0] = aLive ? ParkedOrbit{ia, xa, ya, cra, cia, na} : ParkedOrbit{ib, xb, yb, crb, cib, nb};
        if (points_.cancelled()) abandonHeld();
    }

    // The last orbit, alone, once the points have run out.
    void finishLast()
    {
        ParkedOrbit& a = lanes_[0];
        bool live = true;
        while (!turn(a.index, a.x, a.y, a.cr, a.ci, a.count, live)) {
        }
        live_ = 0;  // the settled lane loaded nothing: the points have run out
    }

    // Gives up every pixel held here, in the lanes and in the queue: after a
    // cancel at once, and whatever is left when the loop is dropped.
    void abandonHeld()
    {
        for (int k = 0; k < live_; ++k) sink_.abandon(lanes_[k].index);
        for (int k = taken_; k < queued_; ++k) sink_.abandon(queue_[k].index);
        live_ = 0;
        taken_ = queued_ = 0;
    }

    Points& points_;
    Sink& sink_;
    C cr_, ci_;  // the dynamic plane's C
    std::int32_t limit_;
    std::int32_t stop_;  // the count at which a lane's orbit leaves this loop
    bool started_ = false;
    int live_ = 0;  // lanes_[0 .. live_) hold pixels
    ParkedOrbit lanes_[2];
    int queued_ = 0;  // queue_[taken_ .. queued_) waits for the long loops
    int taken_ = 0;
    Pixel queue_[kBatch + 1];
};

}  // namespace quarzblume::detail
