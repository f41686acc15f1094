// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/kernels.h"

#include <stdexcept>
#include <string>

#include "engine/faults.h"
#include "engine/orbit.h"
#include "engine/step.h"

namespace quarzblume {

namespace detail {

// Runs one orbit to its end and reports whether it stayed bounded and after how many steps. A
// parameter-plane call is either settled by proof or passed on as a dynamic-plane call with z at
// 0, which turns the runtime kind into a template argument, so each kind steps in its own loop.
void ThrowInvalidKind(Funktionstyp typ)
{
    throw std::invalid_argument("invalid function kind code " + std::to_string(static_cast<int>(typ)));
}

namespace {

template <Funktionstyp K, bool kRealC>
bool Iterate(std::int32_t itermax, std::int32_t& tiefe, long double cr, long double ci, long double x,
             long double y)
{
    Orbit<K, kRealC> orbit;
    orbit.start(x, y, cr, ci, itermax);
    OrbitFate outcome;
    while ((outcome = orbit.advance()) == OrbitFate::Running) {
    }
    // Thrown before tiefe is written, so it keeps the 0 set in IterateJulia.
    if (outcome == OrbitFate::Fault) throw ArithmeticFault(FaultKind::Overflow);
    // A cycle proved at step 64 of 1000 still gives 1000; an escape at step 7 gives 7.
    tiefe = FinalCount(outcome, orbit.count, orbit.limit);
    return outcome == OrbitFate::Captive;
}

}  // namespace
}  // namespace detail

bool IterateMandel(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr, long double ci)
{
    // As the scan does: inside z^2's two largest components, away from
    // their edges, the orbit of 0 is proved captive before any step.
    if (typ == Grad2 && detail::TriesProofBeforeAnyStep(detail::RunLimit(itermax)) &&
        detail::ProvedInMainComponents(cr, ci)) {
        // The same count a captive orbit gets from the loop.
        tiefe = detail::RunLimit(itermax);
        return true;
    }
    return IterateJulia(itermax, typ, tiefe, cr, ci, 0.0L, 0.0L);
}

bool IterateJulia(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr, long double ci,
                  long double x, long double y)
{
    tiefe = 0;
    return detail::DispatchKind(typ, [&]<Funktionstyp K>() {
        // kRealC is true only for z^2 with ci == 0, where cycles are sought in x alone.
        return detail::DispatchRealC<K>(ci, [&]<bool kRealC>() {
            return detail::Iterate<K, kRealC>(itermax, tiefe, cr, ci, x, y);
        });
    });
}

}  // namespace quarzblume
