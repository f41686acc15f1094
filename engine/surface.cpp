// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/surface.h"

namespace quarzblume {

TColor ResolveColour(TColor colour, const SystemPalette& palette)
{
    if ((colour & kSystemColourFlag) != kSystemColourFlag) return colour & 0x00FFFFFF;
    const TColor index = colour & 0x00FFFFFF;
    return index < palette.size() ? palette[index] : clBlack;
}

const SystemPalette& DefaultDesktopPalette()
{
    // Indexed by the desktop's colour index; 25 is unused.
    static const SystemPalette palette = {
        0x00EFEFEF,  //  0 scroll bar
        0x009F9F9F,  //  1 background
        0x00C68C30,  //  2 active caption
        0x00B8B8B8,  //  3 inactive caption
        0x00EFEFEF,  //  4 menu
        0x00FFFFFF,  //  5 window
        0x00767676,  //  6 window frame
        0x00000000,  //  7 menu text
        0x00000000,  //  8 window text
        0x00FFFFFF,  //  9 caption text
        0x00EFEFEF,  // 10 active border
        0x00EFEFEF,  // 11 inactive border
        0x009F9F9F,  // 12 application work space
        0x00C68C30,  // 13 highlight
        0x00FFFFFF,  // 14 highlight text
        0x00EFEFEF,  // 15 button face
        0x009F9F9F,  // 16 button shadow
        0x00BEBEBE,  // 17 grey text
        0x00000000,  // 18 button text
        0x00FFFFFF,  // 19 inactive caption text
        0x00FFFFFF,  // 20 button highlight
        0x00767676,  // 21 3D dark shadow
        0x00CACACA,  // 22 3D light
        0x00000000,  // 23 info text
        0x00DCFFFF,  // 24 info background
        0x00000000,  // 25 (unused)
        0x00FF0000,  // 26 hot light
        0x00FFC568,  // 27 gradient active caption
        0x00CACACA,  // 28 gradient inactive caption
        0x00C68C30,  // 29 menu highlight
        0x00EFEFEF,  // 30 menu bar
    };
    return palette;
}

}  // namespace quarzblume
