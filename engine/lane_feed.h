// SPDX-License-Identifier: GPL-3.0-or-later
// What every long loop does around its steps: the pixels it is fed and
// hands on, its lanes, the tests after a step, and the looks at a cancel
// request. Internal to the engine.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>

#include "engine/orbit.h"

namespace quarzblume::detail {

// The most loop steps between two looks at a cancel request: a few
// milliseconds even for the exponential kind, and rare enough to cost
// nothing measurable.
inline constexpr std::int64_t kStepsBetweenCancelChecks = std::int64_t{1} << 14;

// A pixel as the long loops are fed it.
struct Pixel {
    std::int64_t index;
    long double x, y;  // the pixel's point: the start z, or C on the parameter plane
    // The orbit as it stands after `count` steps. The image's stream hands
    // out points only; the short-orbit loop (short_orbits.h) fills these in
    // for the orbits it hands on to the long loops.
    long double zx, zy;
    std::int32_t count;
};

// Where a loop's pixels come from: next() hands out the next pixel (false
// when there is none), cancelled() says whether to stop.
template <typename S>
concept PixelSource = requires(S source, Pixel& pixel) {
    { source.next(pixel) } -> std::same_as<bool>;
    { source.cancelled() } -> std::same_as<bool>;
};

// Where a loop's pixels go: done() takes a finished pixel with its outcome
// and count, abandon() one that a cancel left unfinished.
template <typename S>
concept PixelSink = requires(S sink, std::int64_t index, OrbitFate outcome, std::int32_t count) {
    sink.done(index, outcome, count);
    sink.abandon(index);
};

// A place in a loop for one pixel's orbit.
template <Funktionstyp K, bool kRealC, bool kSplitC>
struct Lane {
    Orbit<K, kRealC, CValue<kSplitC>> orbit;
    std::int64_t index;
    bool live;
};

// What every loop does around its steps: loading a pixel into a lane, the
// tests after a step, handing on finished pixels and looking at cancel
// requests. The pixels come from the short-orbit loop, each resumed where
// it stands: inside the bound, having passed the test of its last step.
template <Funktionstyp K, bool kRealC, bool kJulia, bool kSplitC, PixelSource Source, PixelSink Sink>
class LaneFeed {
public:
    using Lane = detail::Lane<K, kRealC, kSplitC>;

    LaneFeed(Source& source, Sink& sink, long double cr, long double ci, std::int32_t limit)
        : source_(source), sink_(sink), cr_(ToC<kSplitC>(cr)), ci_(ToC<kSplitC>(ci)), limit_(limit)
    {
    }

    void load(Lane& lane)
    {
        Pixel p;
        lane.live = source_.next(p);
        if (!lane.live) return;
        lane.index = p.index;
        if constexpr (kJulia) lane.orbit.start(p.zx, p.zy, cr_, ci_, limit_, p.count);
        else lane.orbit.start(p.zx, p.zy, ToC<kSplitC>(p.x), ToC<kSplitC>(p.y), limit_, p.count);
    }

    // After a step whose squared modulus is m: the tests, the cycle check,
    // and the next pixel once this one is done.
    void settle(Lane& lane, long double m)
    {
        OrbitFate outcome = lane.orbit.test(m);
        if (outcome == OrbitFate::Running) outcome = lane.orbit.checkCycle();
        if (outcome != OrbitFate::Running) finish(lane, outcome);
    }

    // Steps the lane's orbit one by one, every step tested, to its end, and
    // loads the next pixel: for an orbit known to leave the bound soon.
    void finishByPlainSteps(Lane& lane) { finish(lane, stepToEnd(lane)); }

    // Counts steps since the last look at a cancel request and looks once
    // enough have passed; a cancel leaves the pixels in the lanes unfinished.
    bool stopRequested(std::int64_t steps, std::initializer_list<const Lane*> lanes)
    {
        sinceCancelCheck_ += steps;
        if (sinceCancelCheck_ < kStepsBetweenCancelChecks) [[likely]]
            return false;
        sinceCancelCheck_ = 0;
        if (!source_.cancelled()) return false;
        for (const Lane* lane : lanes)
            if (lane->live) sink_.abandon(lane->index);
        return true;
    }

    // Runs one lane alone, step by step, to its end, then any pixels still
    // queued; false when a cancel request stopped it.
    bool runAlone(Lane& lane)
    {
        while (lane.live) {
            ++lane.orbit.count;
            Step<K>(lane.orbit.x, lane.orbit.y, lane.orbit.cr, lane.orbit.ci);
            settle(lane, lane.orbit.x * lane.orbit.x + lane.orbit.y * lane.orbit.y);
            if (stopRequested(1, {&lane})) [[unlikely]]
                return false;
        }
        return true;
    }

private:
    OrbitFate stepToEnd(Lane& lane)
    {
        OrbitFate outcome;
        while ((outcome = lane.orbit.step()) == OrbitFate::Running) {
        }
        return outcome;
    }

    void report(const Lane& lane, OrbitFate outcome)
    {
        sink_.done(lane.index, outcome, FinalCount(outcome, lane.orbit.count, lane.orbit.limit));
    }

    void finish(Lane& lane, OrbitFate outcome)
    {
        report(lane, outcome);
        load(lane);
    }

    Source& source_;
    Sink& sink_;
    CValue<kSplitC> cr_, ci_;  // the dynamic plane's C
    std::int32_t limit_;
    std::int64_t sinceCancelCheck_ = 0;
};

}  // namespace quarzblume::detail
