// SPDX-License-Identifier: GPL-3.0-or-later
// A film from the command line: which frames a process draws, and the
// list of every frame's view.
#pragma once

#include <cstdint>

#include "output/film.h"
#include "tools/render_options.h"

namespace quarzblume {

// The frames a run draws: from options.firstFrame to options.lastFrame,
// every options.frameStep-th.
FilmJob MakeFilmJob(const RenderOptions& options);

// The frames a share holds.
std::int64_t FramesOf(const FilmJob& job);

// Each frame's number, view and C, with every digit, one line a frame.
int ListViews(const RenderOptions& options);

// The request a film's memory is planned by: its first frame's, with a
// reference orbit beside it where the film goes deep.
RenderRequest FilmPlanned(const RenderOptions& options);

// Draws the film options ask for in this process; the exit status.
int RenderWholeFilm(const RenderOptions& options);

}  // namespace quarzblume
