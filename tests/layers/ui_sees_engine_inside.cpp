// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: the engine's orbit loops are its own.
#include "engine/orbit.h"
