// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: the programs ask output's face for images, films and
// videos; its machinery (here the safe output) is its own.
#include "output/safe_output.h"
