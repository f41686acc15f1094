// SPDX-License-Identifier: GPL-3.0-or-later
// One image as a render asks for it: what to compute, how large, and how.
#pragma once

#include <cstdint>

#include "engine/scan.h"
#include "engine/types.h"

namespace quarzblume {

struct RenderRequest {
    Iteration iteration;  // the parameter plane unless a Julia C is given
    Funktionstyp kind = Grad2;
    Ausschnitt view;
    std::int32_t limit = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Farbeinstellungen settings;
    int threads = 0;            // 0: all cores
    std::int32_t bandRows = 0;  // 0: about a million pixels a band
};

}  // namespace quarzblume
