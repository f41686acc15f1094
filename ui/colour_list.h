// SPDX-License-Identifier: GPL-3.0-or-later
// How the desktop's palette answers for the system colours of the colour
// list (the list itself is shared with the renderer).
#pragma once

#include <QPalette>

#include "engine/colour_names.h"

namespace quarzblume {

// The desktop's current colour for every system-colour index, read from a
// Qt palette (the mapping of indices to palette roles is in the .cpp).
SystemPalette DesktopPalette(const QPalette& palette);

}  // namespace quarzblume
