// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic faults of the engine: overflow, division by zero and invalid
// operations end a kernel or a scan at once with one of these.
#pragma once

#include <cfloat>
#include <stdexcept>

namespace quarzblume {

enum class FaultKind { Overflow, DivisionByZero, InvalidOperation };

// The user-facing message of each fault, in the window's language.
const char* FaultMessage(FaultKind kind);

class ArithmeticFault : public std::runtime_error {
public:
    explicit ArithmeticFault(FaultKind kind);
    FaultKind kind() const { return kind_; }

private:
    FaultKind kind_;
};

// Whether value is a finite 80-bit real (not an infinity, not a NaN).
inline bool IsFinite(long double value)
{
    return value >= -LDBL_MAX && value <= LDBL_MAX;
}

// value itself, or an overflow fault when an 80-bit result left the finite
// range (with finite operands, +, - and * can fault no other way).
long double RequireFinite(long double value);

}  // namespace quarzblume
