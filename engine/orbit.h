// SPDX-License-Identifier: GPL-3.0-or-later
// One orbit of z <- f(z) - C: its state, the tests after a step, exact cycle
// detection, the stretches for the trapping-disc proof (trap_disc.h) and
// the real-C proof, and the forms of C the loops hold. The
// loops that run orbits: short_orbits.h (every orbit's first steps),
// two_orbits.h and triple_block.h (the long loops); their bookkeeping:
// lane_feed.h. Internal to the engine; every result equals the literal
// iteration's, bit for bit.
#pragma once

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/split_real.h"
#include "engine/step.h"
#include "engine/trap_disc.h"

namespace quarzblume::detail {

enum class OrbitFate : std::uint8_t { Running, Escaped, Captive, Fault };

// Cycle checks start after a few dozen steps: most escaping orbits are gone
// by then and pay nothing for them.
inline constexpr std::int64_t kFirstSave = 32;
// Longest real cycle whose proof is attempted (the proof keeps it on the stack).
inline constexpr std::int64_t kMaxRealPeriod = 1024;

// From this count on, each cycle check first tries the trapping-disc proof
// (trap_disc.h) on a stretch of the orbit's next steps, which count as steps
// run, as long as kStepsWorthAProof steps or more are left before the
// limit. With fewer left, the stretches and the looks cost more than the
// steps a proof saves (a deep zoom at limit 2000 ran 15 % slower), and
// cheap images never pay for them.
inline constexpr std::int64_t kFirstTrapProof = 32;
inline constexpr std::int64_t kStepsWorthAProof = 2048;
// The stretches together take about this share of the steps run, so an
// orbit that escapes after all loses little: 1/16; but a short one that
// shows no cycle is lengthened to kShortestStretch steps, so that an early
// look sees cycles of a dozen steps (the bulbs along the main components'
// edges) and their divisors.
inline constexpr std::int64_t kTrapProbeShare = 16;
inline constexpr std::int64_t kShortestStretch = 12;

// Whether a cycle check at this count tries the trap proof.
constexpr bool TriesTrapProof(std::int64_t count, std::int32_t limit)
{
    return count >= kFirstTrapProof && limit - count >= kStepsWorthAProof;
}

// Whether z^2's parameter plane at this limit first tries the proof before
// any step (ProvedInMainComponents) on each pixel of a view that meets the
// two largest components. Below this limit a captive orbit's steps cost
// less than the proof: on the start-up view at 1600x1200, one thread, the
// proof first took 5 % more CPU at limit 80, 3 % less at 100, 9 % less at
// 120, 17 % less at 150 and 22 % less at 1000.
inline constexpr std::int32_t kLeastLimitForProofFirst = 100;
constexpr bool TriesProofBeforeAnyStep(std::int32_t runLimit)
{
    return runLimit >= kLeastLimitForProofFirst;
}

// Brent's schedule for the cycle checks: after a save at count, the next is
// due a quarter of the count later, at least kFirstSave steps. (The block
// loop's assembler in triple_block.h mirrors this; a test checks that both
// agree.)
constexpr std::int64_t NextSave(std::int64_t count)
{
    return count + std::max<std::int64_t>(kFirstSave, count / 4);
}

// Whether an orbit of this kind and this imaginary part of C gets the
// real-cycle proof: z^2 with a real C (see Orbit::ProveRealCycle).
constexpr bool UsesRealCProof(Funktionstyp kind, long double ci)
{
    return kind == Grad2 && ci == 0.0L;
}

// Calls fn.template operator()<kRealC>() with kRealC = UsesRealCProof(K, ci).
template <Funktionstyp K, typename Fn>
decltype(auto) DispatchRealC(long double ci, Fn&& fn)
{
    if constexpr (K == Grad2) {
        if (UsesRealCProof(K, ci)) return fn.template operator()<true>();
    }
    return fn.template operator()<false>();
}

// The limit an orbit runs to: one below 1 would never end, so it counts as 1.
constexpr std::int32_t RunLimit(std::int32_t itermax)
{
    return itermax < 1 ? 1 : itermax;
}

// The count a finished pixel is coloured by: a captive orbit counts the
// limit (a proven cycle stands for the rest of it).
constexpr std::int32_t FinalCount(OrbitFate outcome, std::int32_t count, std::int32_t limit)
{
    return outcome == OrbitFate::Captive ? limit : count;
}

// The tests that follow a literal step, the count-th, whose squared modulus
// is m. Any overflow inside the step leaves m infinite or NaN (+, - and *
// never make an infinity finite again), so one test catches every fault.
template <Funktionstyp K>
inline OrbitFate TestAfterStep(long double m, std::int32_t count, std::int32_t limit)
{
    if (!(m <= kEscapeLimit<K>)) [[unlikely]] {
        if (!(m <= LDBL_MAX)) return OrbitFate::Fault;
        return count == limit ? OrbitFate::Captive : OrbitFate::Escaped;
    }
    if (count == limit) [[unlikely]]
        return OrbitFate::Captive;
    return OrbitFate::Running;
}

// One orbit of z <- f(z) - C: the one home of an orbit's state, wherever
// it runs. C is held as the loop that runs it holds it (see SplitReal).
// With kRealC (z^2 with ci == 0) cycles are looked for in x alone and
// proved with the argument at ProveRealCycle.
template <Funktionstyp K, bool kRealC, typename C = long double>
struct Orbit {
    long double x, y;
    long double savedX, savedY;
    C cr, ci;
    std::int64_t nextSave, savedAt;
    std::int32_t count, limit;
    std::int32_t probed;     // steps run in stretches for the trap proof
    std::int32_t nextProof;  // the count from which the next trap proof is tried

    // Starts at z, or resumes an orbit that has run `steps` steps to z,
    // fewer than kFirstSave: no cycle check has saved a value yet.
    void start(long double zx, long double zy, C cReal, C cImag, std::int32_t itermax, std::int32_t steps = 0)
    {
        x = zx;
        y = zy;
        cr = cReal;
        ci = cImag;
        savedX = savedY = std::numeric_limits<long double>::quiet_NaN();  // matches nothing
        nextSave = kFirstSave;
        savedAt = 0;
        count = steps;
        limit = RunLimit(itermax);
        probed = 0;
        nextProof = 0;
    }

    OrbitFate test(long double m) { return TestAfterStep<K>(m, count, limit); }

    OrbitFate step()
    {
        ++count;
        Step<K>(x, y, cr, ci);
        return test(x * x + y * y);
    }

    // Brent-style cycle detection on the exact 80-bit values: compare with
    // a value saved now and then, at intervals that grow with the count (a
    // quarter of it, at least kFirstSave) so that longer cycles are found
    // too. An orbit that returns bit for bit to an earlier z repeats forever
    // and can never escape.
    OrbitFate checkCycle()
    {
        if constexpr (kRealC) {
            if (x == savedX) [[unlikely]] {
                const OrbitFate proved = ProveRealCycle();
                if (proved != OrbitFate::Running) return proved;
            }
        } else {
            if (x == savedX && y == savedY) [[unlikely]]
                return OrbitFate::Captive;
        }
        if (count >= nextSave) [[unlikely]] {
            if constexpr (HasTrapProof<K>()) {
                if (provesAtSave(count)) {
                    const OrbitFate proved = tryTrapProof();
                    if (proved != OrbitFate::Running) return proved;
                }
            }
            savedX = x;
            savedY = y;
            savedAt = count;
            nextSave = NextSave(count);
        }
        return OrbitFate::Running;
    }

    // Whether a cycle check that saves at this count first tries the trap
    // proof.
    bool provesAtSave(std::int64_t at) const { return at >= nextProof && TriesTrapProof(at, limit); }

    OrbitFate advance()
    {
        const OrbitFate o = step();
        return o == OrbitFate::Running ? checkCycle() : o;
    }

    // Runs the orbit's next steps, literal and each tested, as a stretch
    // for the trapping-disc proof; the orbit stays where they leave it. An
    // exact return to the stretch's start is a cycle as above. A short
    // stretch (two steps at least) that shows no attracting cycle is
    // lengthened to kShortestStretch and looked at again: a longer cycle's
    // points, two or three at a time, look like anything.
    [[gnu::noinline]] OrbitFate tryTrapProof()
    {
        const std::int64_t allowed = count / kTrapProbeShare - probed;
        int length = static_cast<int>(std::clamp<std::int64_t>(allowed, 2, kMaxTrapPeriod));
        OrbitStretch stretch;
        stretch.x[0] = x;
        stretch.y[0] = y;
        stretch.length = 0;
        for (;;) {
            for (int k = stretch.length + 1; k <= length; ++k) {
                const OrbitFate o = step();
                if (o != OrbitFate::Running) return o;
                stretch.x[k] = x;
                stretch.y[k] = y;
                if (x == stretch.x[0] && y == stretch.y[0]) return OrbitFate::Captive;
            }
            probed += length - stretch.length;
            stretch.length = length;
            TrapChain chain;
            const TrapVerdict verdict = FindTrapChain<K>(stretch, cr, ci, 1.0L, chain);
            if (verdict == TrapVerdict::Proved) return OrbitFate::Captive;
            if (verdict == TrapVerdict::Wandering && length < kShortestStretch) {
                length = kShortestStretch;
                continue;
            }
            // An orbit that shows no attracting cycle is looked at again
            // only once its count has doubled: most of them escape after all.
            nextProof = verdict == TrapVerdict::Wandering
                            ? static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{2} * count, limit))
                            : 0;
            return OrbitFate::Running;
        }
    }

    // For z^2 with a real C (ci == 0) the imaginary part of a captive orbit
    // only shrinks geometrically while x settles on a cycle, and z itself
    // repeats only after tens of thousands of steps. x has just returned to
    // a saved value after p steps. The orbit is captive when
    //   (1) the real map a -> (a*a - 0) - cr (the step with y = 0) carries
    //       x through p values a_0 = x, a_1, ..., a_p = a_0, and
    //   (2) the true orbit, followed for p more steps, takes exactly these x
    //       values and ends with |y| at most the |y| it started with.
    // Why: for a fixed x = a the new real part ((a*a - y*y) - cr) is
    // monotone in |y|, every rounding being monotone. It equals a_{k+1} at
    // y = 0 by (1) and at the |y| seen in (2), so it equals a_{k+1} for
    // every |y| in between. The new imaginary part (a*y + a*y) - 0 is
    // 2*fl(a*y), monotone in |y|. So in the next period every phase starts
    // with the same x and a |y| no larger than seen in (2), and ends with
    // |y| no larger than at its start: by induction x cycles forever, |y|
    // stays bounded by what (2) saw, and the squared modulus, monotone in
    // |y| too, never exceeds what (2) already tested against the bound.
    [[gnu::noinline]] OrbitFate ProveRealCycle()
    {
        const std::int64_t period = count - savedAt;
        if (period > kMaxRealPeriod) return OrbitFate::Running;
        long double cycle[kMaxRealPeriod + 1];
        cycle[0] = x;
        for (std::int64_t k = 1; k <= period; ++k) {
            long double a = cycle[k - 1];
            long double b = 0.0L;
            Step<Grad2>(a, b, cr, 0.0L);
            cycle[k] = a;
        }
        if (cycle[period] != cycle[0]) return OrbitFate::Running;
        const long double yStart = fabsl(y);
        for (std::int64_t k = 1; k <= period; ++k) {
            const OrbitFate o = step();  // true steps, with every test
            if (o != OrbitFate::Running) return o;
            if (x != cycle[k]) return OrbitFate::Running;
        }
        return fabsl(y) <= yStart ? OrbitFate::Captive : OrbitFate::Running;
    }
};

// x*x as the escape test needs it. The compiler would otherwise keep the
// squares for the next step's identical products, which runs the eight x87
// registers out and spills on the dependency chain; the value is the same.
inline long double Square(long double v)
{
    asm("" : "+t"(v));
    return v * v;
}

}  // namespace quarzblume::detail
