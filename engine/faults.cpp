#include "engine/faults.h"

namespace quarzblume {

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

}  // namespace quarzblume
