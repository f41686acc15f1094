// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fpu_mode.h"

#include <fpu_control.h>

namespace quarzblume {

namespace {

// Reads the x87 control word and tests or replaces just its precision and rounding fields, which
// this mask covers.
constexpr fpu_control_t kModeBits = _FPU_EXTENDED | _FPU_DOUBLE | _FPU_SINGLE | _FPU_RC_NEAREST | _FPU_RC_DOWN |
                                    _FPU_RC_UP | _FPU_RC_ZERO;
constexpr fpu_control_t kRequired = _FPU_EXTENDED | _FPU_RC_NEAREST;

}  // namespace

bool ExtendedPrecisionActive()
{
    fpu_control_t word;
    _FPU_GETCW(word);
    return (word & kModeBits) == kRequired;
}

bool EnsureExtendedPrecision()
{
    fpu_control_t word;
    _FPU_GETCW(word);
    if ((word & kModeBits) == kRequired) return false;
    // Both fields are cleared first: rounding to nearest is all zero bits, so the OR alone could
    // not undo another rounding mode.
    word = (word & ~kModeBits) | kRequired;
    _FPU_SETCW(word);
    return true;
}

}  // namespace quarzblume
