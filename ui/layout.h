// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout as data: every control one row, with its name, kind,
// parent, place in its parent's tab order, geometry, caption and own font,
// what a screen reader announces for it, and the window's member that
// holds it.
#pragma once

#include <span>

#include "ui/glyphs.h"

class QWidget;

namespace quarzblume {

class TGrafik_Test;

// Stores a control in the window's member (or the index-th element of an
// array member) of its exact type.
template <auto member>
void TakeInto(TGrafik_Test& window, QWidget* control);
template <auto member, int index>
void TakeInto(TGrafik_Test& window, QWidget* control);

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
    // What a screen reader announces for a control a user can reach: a name
    // taken from the caption or the label beside it (with its group where
    // the same word stands in two groups) and its role (UTF-8).
    const char* spokenName = nullptr;
    const char* spokenRole = nullptr;
    // Stores the control made of the row in the window's member.
    void (*take)(TGrafik_Test&, QWidget*) = nullptr;

    constexpr ControlSpec speaks(const char* name, const char* role) const
    {
        ControlSpec row = *this;
        row.spokenName = name;
        row.spokenRole = role;
        return row;
    }
    template <auto member, int... index>
    constexpr ControlSpec into() const
    {
        ControlSpec row = *this;
        row.take = &TakeInto<member, index...>;
        return row;
    }
};

inline constexpr int kWindowLeft = 205;
inline constexpr int kWindowTop = 125;
inline constexpr int kWindowOuterWidth = 1019;
inline constexpr int kWindowOuterHeight = 709;
inline constexpr FontSpec kWindowFont{11, false, false};
inline constexpr const char* kWindowCaption = "Sternwirbel";
inline constexpr const char* kFontFamily = "MS Sans Serif";

// Parents come before their children. (A friend of the window, whose
// members its rows name.)
std::span<const ControlSpec> WindowLayout();

}  // namespace quarzblume
