// SPDX-License-Identifier: GPL-3.0-or-later
// One image as a render asks for it: the picture, and how to make it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/deep_scan.h"
#include "engine/picture.h"

namespace quarzblume {

// The road an image was asked to take by hand: the 80-bit road, bit for bit
// whatever the depth, or the deep road.
enum class Precision { Eighty, Deep };

struct RenderRequest : Picture {
    // Each pixel the mean of antialias x antialias samples of the same view
    // (antialias.h); 1: one sample, the plain scan.
    std::int32_t antialias = 1;
    int threads = 0;            // 0: one for each CPU this process may use
    std::int32_t partRows = 0;  // rows scanned and written at a time at the most; 0: about a quarter million pixels
    // Where the image takes the deep road (deep_scan.h): its view and C as
    // the texts they were given as; view and plane hold them rounded to
    // 80 bits.
    std::optional<DeepTexts> deep;
    // The road as chosen by hand, which the recipe records; nothing where
    // the depth chose it.
    std::optional<Precision> precision;
};

}  // namespace quarzblume
