// SPDX-License-Identifier: GPL-3.0-or-later
// One image as the scan draws it, whole: the plane (and C), the function
// kind, the view, the iteration limit, the size in pixels and the colour
// settings. It travels as one value wherever an image is asked for.
#pragma once

#include <cstdint>

#include "engine/kinds.h"
#include "engine/types.h"

namespace quarzblume {

// Which plane an image shows: the parameter plane (the pixel's point is C,
// the orbit starts at 0) or the dynamic plane for one fixed C (the orbit
// starts at the pixel's point).
struct Plane {
    bool julia = false;
    Coordinate cr = 0.0L;
    Coordinate ci = 0.0L;

    static Plane Parameter() { return {}; }
    static Plane Dynamic(Coordinate cr, Coordinate ci) { return {true, cr, ci}; }
};

struct Picture {
    Plane plane;  // the parameter plane unless a Julia C is given
    Funktionstyp kind = Grad2;
    Ausschnitt view;
    std::int32_t limit = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Plain RGB colours where the picture leaves this program (a file, a
    // command line); the window's may still hold system-colour codes,
    // which its surface resolves.
    Farbeinstellungen settings;
};

}  // namespace quarzblume
