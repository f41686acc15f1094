// SPDX-License-Identifier: GPL-3.0-or-later
// The long loop for every kind: two orbits interleaved, with exact cycle
// detection. (Three z^2 orbits in blocks of steps: triple_block.h.)
// Internal to the engine.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/lane_feed.h"

namespace quarzblume::detail {

// How many steps the two-orbit loop runs between cycle checks. Brent's
// method needs no check at every step: a cycle of period p is still found,
// within at most this many periods.
inline constexpr std::int64_t kCycleCheckEvery = 8;

// Runs a stream of pixels through two interleaved orbits: a single orbit is
// bound by the latency of the x87 unit, and two independent ones overlap.
template <Funktionstyp K, bool kRealC, bool kJulia, bool kSplitC, PixelSource Source, PixelSink Sink>
void RunOrbits(Source& source, Sink& sink, long double cr, long double ci, std::int32_t limit)
{
    using Feed = LaneFeed<K, kRealC, kJulia, kSplitC, Source, Sink>;
    using C = CValue<kSplitC>;
    Feed feed(source, sink, cr, ci, limit);
    typename Feed::Lane a;
    typename Feed::Lane b;
    feed.load(a);
    if (a.live) feed.load(b);
    else b.live = false;
    while (a.live && b.live) {
        // The hot loop keeps both orbits in registers. Each step tests only
        // for an escape (or a fault); the limit bounds the number of steps,
        // and a block of steps ends with the cycle checks, so the loop is
        // left only when something may happen to either orbit.
        long double xa = a.orbit.x, ya = a.orbit.y;
        long double xb = b.orbit.x, yb = b.orbit.y;
        C cra = a.orbit.cr, cia = a.orbit.ci, crb = b.orbit.cr, cib = b.orbit.ci;
        const std::int64_t budget = std::min<std::int64_t>(
            std::min(a.orbit.limit - a.orbit.count, b.orbit.limit - b.orbit.count), kStepsBetweenCancelChecks);
        const std::int64_t untilSave = std::min(a.orbit.nextSave - a.orbit.count, b.orbit.nextSave - b.orbit.count);
        long double ma = 0.0L;
        long double mb = 0.0L;
        std::int64_t done = 0;
        for (;;) {
            const std::int64_t block = std::min(kCycleCheckEvery, budget - done);
            std::int64_t k = 0;
            bool escaped = false;
            for (; k < block; ++k) {
                if constexpr (kSplitC) {
                    // Read C's halves afresh at every step (two cheap double loads)
                    // instead of letting the compiler keep their 80-bit sum.
                    asm("" : "+m"(cra), "+m"(cia), "+m"(crb), "+m"(cib));
                }
                Step<K>(xa, ya, cra, cia);
                Step<K>(xb, yb, crb, cib);
                ma = Square(xa) + Square(ya);
                mb = Square(xb) + Square(yb);
                if (!(ma <= kEscapeLimit<K>) || !(mb <= kEscapeLimit<K>)) [[unlikely]] {
                    escaped = true;
                    ++k;
                    break;
                }
            }
            done += k;
            if (escaped || done == budget || done >= untilSave || xa == a.orbit.savedX || xb == b.orbit.savedX)
                break;
        }
        a.orbit.x = xa;
        a.orbit.y = ya;
        a.orbit.count += static_cast<std::int32_t>(done);
        b.orbit.x = xb;
        b.orbit.y = yb;
        b.orbit.count += static_cast<std::int32_t>(done);
        feed.settle(a, ma);
        feed.settle(b, mb);
        if (feed.stopRequested(done, {&a, &b})) [[unlikely]]
            return;
    }
    // One orbit left: run it alone to its end, then any pixels still queued.
    feed.runAlone(a.live ? a : b);
}

}  // namespace quarzblume::detail
