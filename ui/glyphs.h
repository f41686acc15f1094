// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the window: the stock glyphs of its push buttons and the
// program's icon.
#pragma once

#include <QIcon>
#include <QImage>

namespace quarzblume {

enum class GlyphKind {
    bkOK,      // green check mark
    bkCancel,  // red cross
    bkIgnore,  // green walking figure
    bkHelp,    // teal question mark
    bkAll,     // double green check mark
};

QIcon ButtonGlyph(GlyphKind kind);

// A small parameter-plane picture drawn by the engine itself (icon_design.h),
// in the sizes of the installed icon files.
QIcon ApplicationIcon();

// That picture at size x size pixels, its rounded corners transparent: what
// the window shows and the installed icon files hold.
QImage IconImage(int size);

}  // namespace quarzblume
