// SPDX-License-Identifier: GPL-3.0-or-later
// The 50 named colours every colour box offers, in their order: 16 standard
// and 4 extended colours, then 30 system colours (codes 0xFF0000nn, nn the
// desktop's colour index). Shared by the window and the headless renderer,
// which reads the same names on its command line.
#pragma once

#include <array>
#include <optional>
#include <string_view>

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

// The colour of that name (as the list holds it: system colours as their
// codes), if there is one; names are compared exactly.
std::optional<TColor> ColourByName(std::string_view name);

}  // namespace quarzblume
