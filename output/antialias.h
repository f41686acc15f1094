// SPDX-License-Identifier: GPL-3.0-or-later
// Anti-aliasing, defined so that anyone can check it: the image is scanned
// at K times its width and height over the same view, and each pixel is
// the mean of its K x K block of samples, per channel, rounded half up.
#pragma once

#include <cstdint>
#include <span>

#include "engine/types.h"

namespace quarzblume {

inline constexpr std::int32_t kMostAntialias = 8;

// The colours of rows rows of width pixels from the samples of their
// K * rows rows of K * width samples each, in the same row order (either
// bottom or top first, as long as both agree).
void BoxMean(std::span<const TColor> samples, std::int32_t k, std::int32_t width, std::int64_t rows,
             std::span<TColor> out);

// How many pixel rows a part's samples are scanned at a time: about a
// quarter million samples, at least one row, so that the samples take
// little memory beside the part.
std::int64_t SampleRowsAtOnce(std::int32_t k, std::int32_t width);

}  // namespace quarzblume
