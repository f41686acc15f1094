// SPDX-License-Identifier: GPL-3.0-or-later
// Films that go deeper than 80 bits hold: their frames worked out from the
// places' decimal texts in as many bits as those texts need, by the same
// constant-rate rule as the 80-bit frames (film.h), each frame's view and C
// written as decimal texts of the digits its depth needs. A frame is then
// exactly its texts, whichever road draws it.
#pragma once

#include <cstdint>

#include "engine/deep_scan.h"
#include "engine/types.h"

namespace quarzblume {

// An 80-bit place as texts that read back as exactly its values.
DeepTexts ExactTexts(const Ausschnitt& view, Coordinate cr, Coordinate ci);

// The nearest 80-bit view, and C, of texts (which are decimal numbers).
Ausschnitt RoundedTextView(const DeepTexts& texts);
Coordinate RoundedText(const std::string& text);

// How far the eye travels from a to b: the zoom depth in powers of two
// and the pan in widths of the wider view, as film.h's stretches share
// their frames. A view without width adds nothing.
long double TextTravel(const DeepTexts& a, const DeepTexts& b);

// Whether b is mirrored against a across the vertical axis (its left and
// right edges the other way round) or the horizontal one.
bool TextMirroredLeftRight(const DeepTexts& a, const DeepTexts& b);
bool TextMirroredTopBottom(const DeepTexts& a, const DeepTexts& b);

// The frame at t = step / steps of the way from a to b (0 < step < steps)
// for an image of width x height pixels. On each axis with width ratio r
// of b to a: low = low_a r^t + (low_b - r low_a) q, with
// q = expm1(t ln r) / expm1(ln r), which is f + (low_a - f) r^t about the
// fixed point f = (low_b - r low_a) / (1 - r) without f's cancellation
// where r is near 1, and the plain linear move where r is 1 or an end has
// no width. C moves linearly (for a Julia film).
DeepTexts TextFrame(const DeepTexts& a, const DeepTexts& b, bool julia, std::int64_t step, std::int64_t steps,
                    std::int32_t width, std::int32_t height);

}  // namespace quarzblume
