// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface a scan paints on. The engine only needs its size and
// a way to set one pixel; how pixels are stored is the caller's business.
#pragma once

#include <array>
#include <cstdint>

#include "engine/types.h"

namespace quarzblume {

class PixelSurface {
public:
    virtual ~PixelSurface() = default;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    // Pixels outside 0 <= x < width, 0 <= y < height are ignored. A
    // system-colour code is resolved to the desktop's colour at this moment.
    virtual void setPixel(std::int32_t x, std::int32_t y, TColor colour) = 0;
};

// RGB colours (as TColor, 0x00BBGGRR) for the desktop colour indices 0 to 30
// that system-colour codes 0xFF0000nn refer to; supplied by the caller.
using SystemPalette = std::array<TColor, 31>;

inline constexpr TColor kSystemColourFlag = 0xFF000000;

// A plain colour passes through (its top byte cleared); a system-colour code
// becomes the palette's entry for its index, black for an unknown index.
TColor ResolveColour(TColor colour, const SystemPalette& palette);

// The desktop colours of the system-colour indices when the desktop sets no
// palette of its own: what the window shows with its toolkit's default
// palette, and what a surface or a render without a desktop uses.
const SystemPalette& DefaultDesktopPalette();

}  // namespace quarzblume
