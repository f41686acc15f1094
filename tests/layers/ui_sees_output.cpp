// SPDX-License-Identifier: GPL-3.0-or-later
// Must build: the window writes recipes and files through output's own
// headers (the check's proof that the probes build at all).
#include "output/recipe.h"
