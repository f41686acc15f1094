// The 50 colours every colour box offers, in their order: 16 standard and 4
// extended colours, then 30 system colours (codes 0xFF0000nn, nn the
// desktop's colour index), and how the desktop's palette answers for them.
#pragma once

#include <QPalette>

#include <array>

#include "engine/surface.h"
#include "engine/types.h"

namespace quarzblume {

struct NamedColour {
    const char* name;
    TColor colour;
};

inline constexpr TColor SystemColour(unsigned index)
{
    return kSystemColourFlag | index;
}

inline constexpr std::array<NamedColour, 50> kColourList = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clActiveBorder", SystemColour(10)},
    {"clActiveCaption", SystemColour(2)},
    {"clAppWorkSpace", SystemColour(12)},
    {"clBackground", SystemColour(1)},
    {"clBtnFace", SystemColour(15)},
    {"clBtnHighlight", SystemColour(20)},
    {"clBtnShadow", SystemColour(16)},
    {"clBtnText", SystemColour(18)},
    {"clCaptionText", SystemColour(9)},
    {"clGradientActiveCaption", SystemColour(27)},
    {"clGradientInactiveCaption", SystemColour(28)},
    {"clGrayText", SystemColour(17)},
    {"clHighlight", SystemColour(13)},
    {"clHighlightText", SystemColour(14)},
    {"clHotLight", SystemColour(26)},
    {"clInactiveBorder", SystemColour(11)},
    {"clInactiveCaption", SystemColour(3)},
    {"clInactiveCaptionText", SystemColour(19)},
    {"clInfoBk", SystemColour(24)},
    {"clInfoText", SystemColour(23)},
    {"clMenu", SystemColour(4)},
    {"clMenuBar", SystemColour(30)},
    {"clMenuHighlight", SystemColour(29)},
    {"clMenuText", SystemColour(7)},
    {"clScrollBar", SystemColour(0)},
    {"cl3DDkShadow", SystemColour(21)},
    {"cl3DLight", SystemColour(22)},
    {"clWindow", SystemColour(5)},
    {"clWindowFrame", SystemColour(6)},
    {"clWindowText", SystemColour(8)},
}};

// The desktop's current colour for every system-colour index, read from a
// Qt palette (the mapping of indices to palette roles is in the .cpp).
SystemPalette DesktopPalette(const QPalette& palette);

}  // namespace quarzblume
