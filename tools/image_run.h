// SPDX-License-Identifier: GPL-3.0-or-later
// One image from the command line, as both renderers run it: the checks
// before (a terminal as standard output, parts cut to fit the memory, a
// partial file beside OUTPUT), the render with its progress line, what it
// says after, and the partial file it made obsolete.
#pragma once

#include <string>

#include "output/image_render.h"
#include "tools/render_options.h"

namespace quarzblume {

// What a partial image is kept under: its recipe and nothing else.
std::string ResumeKey(const RenderOptions& options);

// Renders the one image options ask for, with helpers (other processes;
// may be null); returns the exit status, its message said.
int RenderStill(const RenderOptions& options, PartHelpers* helpers);

// Prints the recipe inside file as a command line to paste; the exit
// status.
int PrintRecipe(const std::string& file);

}  // namespace quarzblume
