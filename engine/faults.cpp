// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/faults.h"

#include <cfloat>

namespace quarzblume {

// Maps a fault kind to its text, which the exception's constructor passes to runtime_error, so
// what() and kind() describe the same fault.
const char* FaultMessage(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Overflow: return "Gleitkommaüberlauf";
    case FaultKind::DivisionByZero: return "Gleitkommadivision durch Null";
    case FaultKind::InvalidOperation: return "Ungültige Gleitkommaoperation";
    }
    return "Ungültige Gleitkommaoperation";
}

ArithmeticFault::ArithmeticFault(FaultKind kind) : std::runtime_error(FaultMessage(kind)), kind_(kind) {}

long double RequireFinite(long double value)
{
    // A NaN fails both comparisons in IsFinite, so it too is reported as an overflow.
    if (!IsFinite(value)) throw ArithmeticFault(FaultKind::Overflow);
    return value;
}

}  // namespace quarzblume
