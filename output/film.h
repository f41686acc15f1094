// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom films: frames between two views (and, for a Julia set, two values of
// C) at a constant zoom rate. A frame is a function of the two ends, the
// number of frames and its own number alone, so any set of frames can be
// drawn anywhere, in any order, and gives the same files.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/image_format.h"
#include "output/outcome.h"
#include "output/render_request.h"

namespace quarzblume {

struct Film {
    RenderRequest first;     // frame 0, and all that every frame shares
    Ausschnitt lastView;     // frame frames - 1
    long double lastCr = 0;  // C of the last frame (a Julia film only)
    long double lastCi = 0;
    std::int32_t frames = 1;
};

// Why the two ends make no film: a view mirrored against the other on an
// axis (a zoom cannot turn it over).
enum class FilmProblem { None, MirroredLeftRight, MirroredTopBottom };
FilmProblem FilmProblemOf(const Film& film);

// Frame k of the film (0 <= k < frames). On each axis the ends are related
// by the scaling x -> p + r (x - p) with r = (width of the last view) /
// (width of the first): frame k's edges are p + (e0 - p) r^(k / (frames-1)),
// or e0 + (e1 - e0) k / (frames-1) where r is 1 (a pan) or an end has no
// width; C moves linearly. Frame 0 is the first view exactly and the last
// frame the last view exactly. Throws ArithmeticFault when a value leaves
// the finite range.
RenderRequest FrameRequest(const Film& film, std::int32_t frame);

// A frame's file name: a pattern with exactly one integer conversion (%d,
// %i, with an optional 0 flag and width, such as %05d); %% is a percent sign.
class FramePattern {
public:
    // Null, with the reason in why, for any other pattern.
    static std::optional<FramePattern> Parse(const std::string& pattern, std::string& why);
    std::string name(std::int32_t frame) const;

private:
    std::string prefix_;
    std::string suffix_;
    bool zeros_ = false;
    int width_ = 0;
};

struct FilmJob {
    Film film;
    FramePattern names;
    ImageFormat format = ImageFormat::Png;
    std::int32_t firstFrame = 0;  // the frames to draw: firstFrame, firstFrame + stride, ... up to lastFrame
    std::int32_t lastFrame = 0;
    bool resume = false;  // skip frames whose file exists (files appear only when complete)
    std::int32_t stride = 1;  // more than 1 where other processes draw the frames between
    std::string software = "quarzblume-render " QUARZBLUME_VERSION;  // as each frame's PNG says
};

struct FilmOutcome {
    Outcome last;                 // the frame that ended the film early, or Done
    std::int32_t frame = -1;      // its number (-1: the film as a whole)
    std::string name;             // its file
    std::vector<std::int32_t> drawn;  // the frames this run wrote, in order
    std::int32_t skipped = 0;         // frames found complete (with resume)
};

// Draws the job's frames in order, each written as one image is
// (image_render.h): the first fault, write error or cancel ends the film,
// the frames before it kept. pixelsDone counts the pixels of the frames
// drawn and skipped.
FilmOutcome RenderFilm(const FilmJob& job, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
