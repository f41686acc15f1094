// SPDX-License-Identifier: GPL-3.0-or-later
// What the program starts with: each plane's view and iteration limit, and
// the sizes of the two images. (The colour settings' start-up values are the
// defaults of Farbeinstellungen.) The window's fields and images, the
// renderers' defaults and the film dialog's zoom all start from these.
#pragma once

#include <cstdint>

#include "engine/types.h"

namespace quarzblume {

struct StartUp {
    Ausschnitt view;
    std::int32_t limit;
    std::int32_t width, height;
};

// The small image: the parameter plane.
inline constexpr StartUp kParameterPlaneStartUp{{-1.5L, 2.5L, -1.5L, 1.5L}, 100, 160, 120};
// The large image: the dynamic plane (the Julia set).
inline constexpr StartUp kDynamicPlaneStartUp{{-2.0L, 2.0L, -1.5L, 1.5L}, 40, 700, 525};

}  // namespace quarzblume
