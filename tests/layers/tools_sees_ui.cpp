// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: nothing outside the window and its program sees the window.
#include "ui/glyphs.h"
