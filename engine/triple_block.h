// SPDX-License-Identifier: GPL-3.0-or-later
// Three z^2 orbits stepped together in blocks of steps with no test inside a
// block: the innermost loop of the fastest path. Internal to the engine.
//
// Why the tests may wait for the end of a block: when both parts of C lie in
// [-4, 4] (|C| < 5.66), an orbit that has left the bound stays out. If the
// computed |z|^2 exceeds 10, the true |z|^2 exceeds 10 * (1 - 2^-62), so
// |z^2 - C| > 10 - 5.66 > 4.3 and the next |z|^2 exceeds 18; the roundings
// of one step change that by a relative 2^-62 at most. A step that overflows
// leaves an infinity or a NaN, and + - * never make those finite again. So an
// escape or a fault anywhere in a block still fails the test at its end, and
// one exact redo of that block finds the step where it happened. Without
// the guard this is false: for C = 12.25, z = 3.5 is outside and the next
// step lands on 0.
//
// Why blocks of 11 steps: on x87 every operation on an infinity or a NaN
// costs hundreds of cycles, so an escaped orbit must not overflow before the
// block ends. It escapes from |z|^2 <= 10, so |z| < 16 right after, and with
// |z'| <= |z|^2 + 5.66 it is still below 10^1238 ten steps later; its
// squared modulus at the block's end stays finite (the largest is 10^4932).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/lane_feed.h"

namespace quarzblume::detail {

inline constexpr std::int64_t kTripleBlockSteps = 11;

// Whether a part of C keeps escapes final (see above).
inline bool KeepsEscapesFinal(long double cPart)
{
    return fabsl(cPart) <= 4.0L;
}

// The lanes of the block loop: z^2 orbits with C split into doubles.
using TripleLane = Lane<Grad2, false, true>;

// The block loop's own values for one run; the orbits stay in their lanes.
struct BlockRun {
    long double startX[3], startY[3];  // out: the orbits at the start of the last block
    std::int64_t budget;               // in: the most steps to run (at least 1)
    std::int64_t done;                 // out: steps run
    std::int64_t lastBlock;            // out: steps in the last block
    float escapeLimit = static_cast<float>(kEscapeLimit<Grad2>);  // exact: 10
};

// Runs the orbits of lanes[0..2] in blocks of at most kTripleBlockSteps
// steps until the budget is spent, an orbit fails the escape test at a
// block's end, or an orbit's real part equals its saved one (a cycle may
// have closed). It reads each orbit where it lives and leaves it there: x
// and y after the last block, the cycle checks' saved values and schedule.
// The counts are left for the caller to advance by run.done. Before a block
// it saves each orbit for the cycle checks when due, as Orbit::checkCycle
// does: never after the last block, whose end the caller compares with the
// saved values.
//
// The x87 stack holds the three orbits, x0 y0 x1 y1 x2 y2 from the top, for
// the whole loop. One step of an orbit computes, exactly as the C++ step,
//   ny = (x*y + x*y) - ci,   nx = (x*x - y*y) - cr,   ci and cr = hi + lo,
// into the registers of y and x. Six registers hold the orbits and at most
// two are left for temporaries, so each part of C is rebuilt from its
// doubles where it is subtracted.
//
// GNU as writes the subtractions with a popped register operand the other
// way round: "fsubrp %st, %st(i)" stores st(i) - st(0) into st(i), and
// "fsubp %st, %st(i)" stores st(0) - st(i) into st(i).
inline void RunTripleBlocks(TripleLane (&lanes)[3], BlockRun& run)
{
    asm volatile(
        // A field of lane k's orbit: FIELD+LANE*k(%[l]).
        // One step of lane k, whose x and y are in st(x) and st(y); x1 and y1
        // name the same registers with one more value on top. nx and ny end
        // up in x's and y's registers. Only one copy (fld) per step: the
        // squares are taken in place, swapped to the top by fxch, which costs
        // nothing, and the results are written straight into the registers.
        ".macro QB_STEP k, x, x1, y1\n\t"           // stack after the instruction
        "fld    %%st(\\x)\n\t"                       // x
        "fmul   %%st(\\y1), %%st\n\t"                // x*y
        "fadd   %%st(0), %%st\n\t"                    // x*y+x*y
        "fldl   %c[ciHi]+%c[lane]*\\k(%[l])\n\t"     // hi 2xy
        "faddl  %c[ciLo]+%c[lane]*\\k(%[l])\n\t"     // ci 2xy
        "fsubrp %%st, %%st(1)\n\t"                    // ny
        "fxch   %%st(\\y1)\n\t"                      // y, with ny in y's register
        "fmul   %%st(0), %%st\n\t"                    // y*y
        "fxch   %%st(\\x1)\n\t"                      // x, with y*y in x's register
        "fmul   %%st(0), %%st\n\t"                    // x*x
        "fsubp  %%st, %%st(\\x1)\n\t"                // x's register: x*x-y*y
        "fldl   %c[crHi]+%c[lane]*\\k(%[l])\n\t"     // hi
        "faddl  %c[crLo]+%c[lane]*\\k(%[l])\n\t"     // cr
        "fsubrp %%st, %%st(\\x1)\n\t"                // x's register: nx
        ".endm\n\t"
        // Leaves when lane k's squared modulus fails the bound (or is a NaN);
        // its parts are at st(ix) and st(iy), which is st(iy1) after a load.
        ".macro QB_ESCAPED ix, iy1, out\n\t"
        "fld    %%st(\\ix)\n\t"
        "fmul   %%st(0), %%st\n\t"
        "fld    %%st(\\iy1)\n\t"
        "fmul   %%st(0), %%st\n\t"
        "faddp  %%st, %%st(1)\n\t"                      // m = x*x + y*y
        "flds   %c[limit](%[r])\n\t"
        "fucomip %%st(1), %%st\n\t"                     // CF: limit < m, or unordered
        "fstp   %%st(0)\n\t"
        "jb     \\out\n\t"
        ".endm\n\t"
        // Leaves when lane k's real part equals its saved one; the real part
        // is at st(ix1) once the saved one is loaded.
        ".macro QB_SAME k, ix1, out\n\t"
        "fldt   %c[savedX]+%c[lane]*\\k(%[l])\n\t"
        "fucomip %%st(\\ix1), %%st\n\t"
        "jne    1f\n\t"
        "jnp    \\out\n\t"                             // equal, not unordered
        "1:\n\t"
        ".endm\n\t"

        // Saves lane k, at st(ix) and st(iy), for the cycle checks when its
        // count now (count + steps run) has reached nextSave, and sets the
        // next save by NextSave (orbit.h): a quarter of that count later, at
        // least kFirstSave steps.
        ".macro QB_SAVE k, ix, iy\n\t"
        "movslq %c[count]+%c[lane]*\\k(%[l]), %%rdx\n\t"
        "add    %%rax, %%rdx\n\t"                     // the count now
        "cmp    %c[nextSave]+%c[lane]*\\k(%[l]), %%rdx\n\t"
        "jl     1f\n\t"
        "fld    %%st(\\ix)\n\t"
        "fstpt  %c[savedX]+%c[lane]*\\k(%[l])\n\t"
        "fld    %%st(\\iy)\n\t"
        "fstpt  %c[savedY]+%c[lane]*\\k(%[l])\n\t"
        "mov    %%rdx, %c[savedAt]+%c[lane]*\\k(%[l])\n\t"
        "mov    %%rdx, %%rcx\n\t"
        "sar    $2, %%rcx\n\t"
        "cmp    %[firstSave], %%rcx\n\t"
        "jge    2f\n\t"
        "mov    %[firstSave], %%rcx\n\t"
        "2:\n\t"
        "add    %%rdx, %%rcx\n\t"
        "mov    %%rcx, %c[nextSave]+%c[lane]*\\k(%[l])\n\t"
        "1:\n\t"
        ".endm\n\t"

        "fldt   %c[y]+%c[lane]*2(%[l])\n\t"
        "fldt   %c[x]+%c[lane]*2(%[l])\n\t"
        "fldt   %c[y]+%c[lane](%[l])\n\t"
        "fldt   %c[x]+%c[lane](%[l])\n\t"
        "fldt   %c[y](%[l])\n\t"
        "fldt   %c[x](%[l])\n\t"
        "xor    %%eax, %%eax\n\t"                       // steps run
        ".Lqb_block%=:\n\t"
        "QB_SAVE 0, 0, 1\n\t"
        "QB_SAVE 1, 2, 3\n\t"
        "QB_SAVE 2, 4, 5\n\t"
        "mov    %c[budget](%[r]), %%rcx\n\t"            // this block: min(budget - done, block)
        "sub    %%rax, %%rcx\n\t"
        "mov    %[steps], %%edx\n\t"
        "cmp    %%rdx, %%rcx\n\t"
        "cmovg  %%rdx, %%rcx\n\t"
        "mov    %%rcx, %c[lastBlock](%[r])\n\t"
        "add    %%rcx, %%rax\n\t"
        "fld    %%st(0)\n\t"                            // the block's start, for a redo
        "fstpt  %c[startX](%[r])\n\t"
        "fld    %%st(1)\n\t"
        "fstpt  %c[startY](%[r])\n\t"
        "fld    %%st(2)\n\t"
        "fstpt  %c[startX]+16(%[r])\n\t"
        "fld    %%st(3)\n\t"
        "fstpt  %c[startY]+16(%[r])\n\t"
        "fld    %%st(4)\n\t"
        "fstpt  %c[startX]+32(%[r])\n\t"
        "fld    %%st(5)\n\t"
        "fstpt  %c[startY]+32(%[r])\n\t"
        ".Lqb_step%=:\n\t"
        "QB_STEP 0, 0, 1, 2\n\t"
        "QB_STEP 1, 2, 3, 4\n\t"
        "QB_STEP 2, 4, 5, 6\n\t"
        "dec    %%rcx\n\t"
        "jnz    .Lqb_step%=\n\t"
        "QB_ESCAPED 0, 2, .Lqb_out%=\n\t"
        "QB_ESCAPED 2, 4, .Lqb_out%=\n\t"
        "QB_ESCAPED 4, 6, .Lqb_out%=\n\t"
        "QB_SAME 0, 1, .Lqb_out%=\n\t"
        "QB_SAME 1, 3, .Lqb_out%=\n\t"
        "QB_SAME 2, 5, .Lqb_out%=\n\t"
        "cmp    %c[budget](%[r]), %%rax\n\t"
        "jl     .Lqb_block%=\n\t"
        ".Lqb_out%=:\n\t"
        "mov    %%rax, %c[done](%[r])\n\t"
        "fstpt  %c[x](%[l])\n\t"
        "fstpt  %c[y](%[l])\n\t"
        "fstpt  %c[x]+%c[lane](%[l])\n\t"
        "fstpt  %c[y]+%c[lane](%[l])\n\t"
        "fstpt  %c[x]+%c[lane]*2(%[l])\n\t"
        "fstpt  %c[y]+%c[lane]*2(%[l])\n\t"
        ".purgem QB_STEP\n\t"
        ".purgem QB_ESCAPED\n\t"
        ".purgem QB_SAME\n\t"
        ".purgem QB_SAVE\n\t"
        :
        : [l] "r"(&lanes[0]), [r] "r"(&run), [lane] "i"(sizeof(TripleLane)), [steps] "i"(kTripleBlockSteps),
          [x] "i"(offsetof(TripleLane, orbit.x)), [y] "i"(offsetof(TripleLane, orbit.y)),
          [savedX] "i"(offsetof(TripleLane, orbit.savedX)), [savedY] "i"(offsetof(TripleLane, orbit.savedY)),
          [crHi] "i"(offsetof(TripleLane, orbit.cr.hi)), [crLo] "i"(offsetof(TripleLane, orbit.cr.lo)),
          [ciHi] "i"(offsetof(TripleLane, orbit.ci.hi)), [ciLo] "i"(offsetof(TripleLane, orbit.ci.lo)),
          [count] "i"(offsetof(TripleLane, orbit.count)), [nextSave] "i"(offsetof(TripleLane, orbit.nextSave)),
          [savedAt] "i"(offsetof(TripleLane, orbit.savedAt)), [firstSave] "i"(kFirstSave),
          [startX] "i"(offsetof(BlockRun, startX)), [startY] "i"(offsetof(BlockRun, startY)),
          [budget] "i"(offsetof(BlockRun, budget)), [done] "i"(offsetof(BlockRun, done)),
          [lastBlock] "i"(offsetof(BlockRun, lastBlock)), [limit] "i"(offsetof(BlockRun, escapeLimit))
        : "rax", "rcx", "rdx", "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
          "st(7)");
}

// Runs a stream of z^2 pixels, whose C parts all lie in [-4, 4] and split
// into doubles, three orbits at a time through RunTripleBlocks. An orbit
// whose squared modulus fails the bound at a block's end goes back alone to
// the block's start and redoes it with every step tested, which finds the
// exact step of its escape or fault; the others keep their block's result.
template <bool kJulia, PixelSource Source, PixelSink Sink>
void RunOrbitTriples(Source& source, Sink& sink, long double cr, long double ci, std::int32_t limit)
{
    using Feed = LaneFeed<Grad2, false, kJulia, true, Source, Sink>;
    Feed feed(source, sink, cr, ci, limit);
    TripleLane lanes[3];
    bool more = true;
    for (auto& lane : lanes) {
        lane.live = false;
        if (more) feed.load(lane);
        more = lane.live;
    }
    BlockRun run;
    while (lanes[0].live && lanes[1].live && lanes[2].live) {
        run.budget = kStepsBetweenCancelChecks;
        for (const auto& lane : lanes) {
            run.budget = std::min<std::int64_t>(run.budget, lane.orbit.limit - lane.orbit.count);
            // Saves that come with a trap proof are made by the cycle check
            // here, not by the block loop.
            if (lane.orbit.provesAtSave(lane.orbit.nextSave))
                run.budget = std::min<std::int64_t>(run.budget, std::max<std::int64_t>(1, lane.orbit.nextSave - lane.orbit.count));
        }
        RunTripleBlocks(lanes, run);
        for (int k = 0; k < 3; ++k) {
            auto& orbit = lanes[k].orbit;
            const long double m = Square(orbit.x) + Square(orbit.y);
            if (m <= kEscapeLimit<Grad2>) {
                orbit.count += static_cast<std::int32_t>(run.done);
                feed.settle(lanes[k], m);
            } else {
                // Escaped or overflowed in the last block: redo it exactly.
                orbit.x = run.startX[k];
                orbit.y = run.startY[k];
                orbit.count += static_cast<std::int32_t>(run.done - run.lastBlock);
                feed.finishByPlainSteps(lanes[k]);
            }
        }
        if (feed.stopRequested(run.done, {&lanes[0], &lanes[1], &lanes[2]})) [[unlikely]]
            return;
    }
    // Fewer than three pixels left: each runs alone; a cancel leaves the
    // ones not yet run unfinished too.
    for (int k = 0; k < 3; ++k) {
        if (feed.runAlone(lanes[k])) continue;
        for (int rest = k + 1; rest < 3; ++rest)
            if (lanes[rest].live) sink.abandon(lanes[rest].index);
        return;
    }
}

}  // namespace quarzblume::detail
