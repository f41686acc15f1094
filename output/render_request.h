// SPDX-License-Identifier: GPL-3.0-or-later
// One image as a render asks for it: the picture, and how to make it.
#pragma once

#include <cstdint>

#include "engine/picture.h"

namespace quarzblume {

struct RenderRequest : Picture {
    // Each pixel the mean of antialias x antialias samples of the same view
    // (antialias.h); 1: one sample, the plain scan.
    std::int32_t antialias = 1;
    int threads = 0;            // 0: one for each CPU this process may use
    std::int32_t partRows = 0;  // rows scanned and written at a time at the most; 0: about a quarter million pixels
};

}  // namespace quarzblume
