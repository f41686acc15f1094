// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: images into files lie below the programs.
#include "tools/messages.h"
