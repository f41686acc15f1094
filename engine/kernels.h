// SPDX-License-Identifier: GPL-3.0-or-later
// One orbit at a time, as plain functions, for the tests and the benchmarks
// (the image scan runs its own loops, scan.h): does z <- f(z) - C stay
// within the escape bound for itermax steps, and after how many steps did it
// leave?
//
// All arithmetic is 80-bit extended (long double on x86-64), every formula
// evaluated in a fixed order and grouping, so results are reproducible bit
// for bit. A step that overflows the extended range throws ArithmeticFault.
#pragma once

#include <cstdint>

#include "engine/kinds.h"
#include "engine/types.h"

namespace quarzblume {

// Parameter plane: C = cr + i*ci, z starts at 0. Returns true when the point
// is captive (the count reached itermax). tiefe receives the number of steps
// done, 1 to itermax. An itermax below 1 counts as 1.
bool IterateMandel(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr,
                   long double ci);

// Dynamic plane: C fixed, z starts at x + i*y.
bool IterateJulia(std::int32_t itermax, Funktionstyp typ, std::int32_t& tiefe, long double cr,
                  long double ci, long double x, long double y);

}  // namespace quarzblume
