// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/surface.h"

namespace quarzblume {

TColor ResolveColour(TColor colour, const SystemPalette& palette)
{
    if ((colour & kSystemColourFlag) != kSystemColourFlag) return colour & 0x00FFFFFF;
    const TColor index = colour & 0x00FFFFFF;
    return index < palette.size() ? palette[index] : clBlack;
}

const SystemPalette& ClassicSystemPalette()
{
    // Indexed by the desktop's colour index; 25 is unused.
    static const SystemPalette palette = {
        0x00C8C8C8,  //  0 scroll bar
        0x00A56E3A,  //  1 background
        0x006A240A,  //  2 active caption
        0x00808080,  //  3 inactive caption
        0x00C8D0D4,  //  4 menu
        0x00FFFFFF,  //  5 window
        0x00000000,  //  6 window frame
        0x00000000,  //  7 menu text
        0x00000000,  //  8 window text
        0x00FFFFFF,  //  9 caption text
        0x00C8D0D4,  // 10 active border
        0x00C8D0D4,  // 11 inactive border
        0x00808080,  // 12 application work space
        0x006A240A,  // 13 highlight
        0x00FFFFFF,  // 14 highlight text
        0x00C8D0D4,  // 15 button face
        0x00808080,  // 16 button shadow
        0x00808080,  // 17 grey text
        0x00000000,  // 18 button text
        0x00C8D0D4,  // 19 inactive caption text
        0x00FFFFFF,  // 20 button highlight
        0x00404040,  // 21 3D dark shadow
        0x00C8D0D4,  // 22 3D light
        0x00000000,  // 23 info text
        0x00E1FFFF,  // 24 info background
        0x00000000,  // 25 (unused)
        0x00800000,  // 26 hot light
        0x00F0CAA6,  // 27 gradient active caption
        0x00C0C0C0,  // 28 gradient inactive caption
        0x006A240A,  // 29 menu highlight
        0x00C8D0D4,  // 30 menu bar
    };
    return palette;
}

}  // namespace quarzblume
