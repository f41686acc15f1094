// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/colour_list.h"

namespace quarzblume {

namespace {

struct RoleOf {
    unsigned index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Each desktop colour index and the palette role that plays its part here.
constexpr RoleOf kRoles[] = {
    {0, QPalette::Active, QPalette::Button},             // clScrollBar
    {1, QPalette::Active, QPalette::Dark},               // clBackground (the desktop)
    {2, QPalette::Active, QPalette::Highlight},          // clActiveCaption
    {3, QPalette::Inactive, QPalette::Mid},              // clInactiveCaption
    {4, QPalette::Active, QPalette::Window},             // clMenu
    {5, QPalette::Active, QPalette::Base},               // clWindow
    {6, QPalette::Active, QPalette::Shadow},             // clWindowFrame
    {7, QPalette::Active, QPalette::WindowText},         // clMenuText
    {8, QPalette::Active, QPalette::Text},               // clWindowText
    {9, QPalette::Active, QPalette::HighlightedText},    // clCaptionText
    {10, QPalette::Active, QPalette::Window},            // clActiveBorder
    {11, QPalette::Inactive, QPalette::Window},          // clInactiveBorder
    {12, QPalette::Active, QPalette::Dark},              // clAppWorkSpace
    {13, QPalette::Active, QPalette::Highlight},         // clHighlight
    {14, QPalette::Active, QPalette::HighlightedText},   // clHighlightText
    {15, QPalette::Active, QPalette::Button},            // clBtnFace
    {16, QPalette::Active, QPalette::Dark},              // clBtnShadow
    {17, QPalette::Disabled, QPalette::Text},            // clGrayText
    {18, QPalette::Active, QPalette::ButtonText},        // clBtnText
    {19, QPalette::Inactive, QPalette::HighlightedText}, // clInactiveCaptionText
    {20, QPalette::Active, QPalette::Light},             // clBtnHighlight
    {21, QPalette::Active, QPalette::Shadow},            // cl3DDkShadow
    {22, QPalette::Active, QPalette::Midlight},          // cl3DLight
    {23, QPalette::Active, QPalette::ToolTipText},       // clInfoText
    {24, QPalette::Active, QPalette::ToolTipBase},       // clInfoBk
    {26, QPalette::Active, QPalette::Link},              // clHotLight
    {27, QPalette::Active, QPalette::Highlight},         // clGradientActiveCaption (lightened)
    {28, QPalette::Inactive, QPalette::Midlight},        // clGradientInactiveCaption
    {29, QPalette::Active, QPalette::Highlight},         // clMenuHighlight
    {30, QPalette::Active, QPalette::Window},            // clMenuBar
};

TColor FromQColor(const QColor& colour)
{
    return TColor(colour.red()) | TColor(colour.green()) << 8 | TColor(colour.blue()) << 16;
}

}  // namespace

SystemPalette DesktopPalette(const QPalette& palette)
{
    SystemPalette out{};  // index 25 has no colour: black
    for (const RoleOf& r : kRoles) {
        QColor colour = palette.color(r.group, r.role);
        if (r.index == 27) colour = colour.lighter(150);
        out[r.index] = FromQColor(colour);
    }
    return out;
}

}  // namespace quarzblume
