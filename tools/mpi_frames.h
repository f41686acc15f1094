// SPDX-License-Identifier: GPL-3.0-or-later
// A film's frames on many ranks, handed out on request: rank 0 deals them
// in order (and draws frames too, on a thread of its own), every other rank
// asks for one whenever it has none, so a rank that drew a costly frame
// simply asks less often and the film ends when its last frame does. Each
// frame is written whole by the rank that draws it, as one process writes
// it. The first frame that ends the film early (a fault, a write error)
// stops the dealing; the film is then cut there as one process cuts it.
#pragma once

#include <mpi.h>

#include <atomic>
#include <cstdint>

#include "output/film.h"

namespace quarzblume {

// This rank's frames of job's (job.firstFrame, + job.stride, ... up to
// job.lastFrame), drawn as they were dealt: their numbers in outcome.drawn
// in the order drawn, and the frame that ended this rank's share early, if
// one did (a frame that could not get its memory or threads among them).
// pixelsDone counts, on rank 0, the pixels of every rank's finished frames.
// Every rank takes part, also one that cannot draw (draw false: its memory
// plan failed): it then draws nothing, and on rank 0 deals nothing either,
// so that no rank waits for it.
FilmOutcome DrawFramesOnRequest(MPI_Comm comm, const FilmJob& job, bool draw, const std::atomic<bool>& stop,
                                std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
