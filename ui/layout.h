// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout as data: every control with its name, kind, parent,
// place in its parent's tab order, geometry, caption and own font.
#pragma once

#include <span>

#include "ui/glyphs.h"

namespace quarzblume {

enum class ControlKind { PushButton, Panel, GroupBox, Edit, CheckBox, ColourBox, UpDown, Label, WrappedLabel, Image };

// A font of the control's own, or none (pixelSize 0): then the parent's.
struct FontSpec {
    int pixelSize = 0;
    bool bold = false;
    bool black = false;  // clBlack rather than the desktop's window-text colour
};

struct ControlSpec {
    const char* name;
    ControlKind kind;
    const char* parent;  // nullptr: the window
    int tab;             // place in the parent's tab order, -1 for none
    int left, top, width, height;
    const char* caption;  // caption or text (UTF-8); a colour box's colour name
    FontSpec font{};
    GlyphKind glyph{};            // push buttons
    int value = 0;                // check boxes: ticked; spin buttons: position
    const char* buddy = nullptr;  // spin buttons: the edit field they write; labels: the control they name
};

inline constexpr int kWindowLeft = 205;
inline constexpr int kWindowTop = 125;
inline constexpr int kWindowOuterWidth = 1019;
inline constexpr int kWindowOuterHeight = 709;
inline constexpr FontSpec kWindowFont{11, false, false};
inline constexpr const char* kWindowCaption = "Sternwirbel";
inline constexpr const char* kFontFamily = "MS Sans Serif";

// Parents come before their children.
std::span<const ControlSpec> WindowLayout();

}  // namespace quarzblume
