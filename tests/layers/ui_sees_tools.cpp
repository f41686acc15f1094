// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: the window links nothing of the command-line programs.
#include "tools/render_options.h"
