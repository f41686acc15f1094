#include "engine/kernels.h"

#include <cfloat>
#include <stdexcept>
#include <string>

#include "engine/faults.h"
#include "engine/step.h"

namespace quarzblume {

namespace detail {

void ThrowInvalidKind(Funktionstyp typ)
{
    throw std::invalid_argument("invalid function kind code " + std::to_string(static_cast<int>(typ)));
}

namespace {

// The literal iteration. Any overflow inside a step leaves the new x or y
// infinite or NaN (+, - and * never turn an infinity back into a finite
// value), so one test of the squared modulus catches every fault of the
// step and of the squares; it sits inside the rarely taken escape branch.
template <Funktionstyp K>
bool Iterate(std::int32_t itermax, std::int32_t& tiefe, long double cr, long double ci, long double x,
             long double y)
{
    if (itermax < 1) itermax = 1;  // a limit below 1 would otherwise never end
    std::int32_t count = 0;
    for (;;) {
        ++count;
        Step<K>(x, y, cr, ci);
        const long double m = x * x + y * y;
        if (!(m <= kEscapeLimit<K>)) {
            if (!(m <= LDBL_MAX)) throw ArithmeticFault(FaultKind::Overflow);
            tiefe = count;
            return count == itermax;
        }
        if (count == itermax) {
            tiefe = count;
            return true;
        }
    }
}

}  // namespace
}  // namespace detail

long double EscapeLimit(Funktionstyp typ)
{
    return detail::DispatchKind(typ, []<Funktionstyp K>() { return detail::kEscapeLimit<K>; });
}

void RequireValidKind(Funktionstyp typ)
{
    EscapeLimit(typ);
}

bool IterateMandel(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr, long double ci)
{
    return IterateJulia(itermax, typ, tiefe, cr, ci, 0.0L, 0.0L);
}

bool IterateJulia(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr, long double ci,
                  long double x, long double y)
{
    tiefe = 0;
    return detail::DispatchKind(typ, [&]<Funktionstyp K>() {
        return detail::Iterate<K>(itermax, tiefe, cr, ci, x, y);
    });
}

}  // namespace quarzblume
