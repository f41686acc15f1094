// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic mode every result depends on: the x87 unit rounding to
// nearest with the full 64-bit significand. Linux starts programs in it;
// a library may change it, and then the program puts it back.
#pragma once

namespace quarzblume {

// Whether this thread's x87 unit computes in the required mode.
bool ExtendedPrecisionActive();

// Sets the required mode on this thread (precision and rounding only; the
// exception masks stay as they are). Returns true when it had to change it.
bool EnsureExtendedPrecision();

}  // namespace quarzblume
