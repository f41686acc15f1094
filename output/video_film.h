// SPDX-License-Identifier: GPL-3.0-or-later
// A film drawn straight into one video (video_file.h): each frame takes
// the road every image takes (image_render.h), its parts made and put in
// order into the frame rather than a file, the same pixels as the frame's
// file, and handed to the encoder at once, so memory holds one frame and
// the encoder's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "output/film.h"
#include "output/video_file.h"

namespace quarzblume {

struct VideoFilmJob {
    Film film;
    std::string path;
    VideoSettings settings;
};

// Draws every frame in order into the video; the first fault, write error
// or cancel ends the film and leaves no file. pixelsDone counts the pixels
// of the frames drawn.
FilmOutcome RenderVideoFilm(const VideoFilmJob& job, const std::atomic<bool>& cancel,
                            std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
