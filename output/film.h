// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom films: frames through a row of places (views, and for a Julia set
// values of C), the first place frame 0 and the last the last frame, at a
// constant zoom rate between two places. A frame is a function of the
// places, the number of frames and its own number alone, so any set of
// frames can be drawn anywhere, in any order, and gives the same files.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/image_format.h"
#include "output/option_parser.h"
#include "output/outcome.h"
#include "output/render_request.h"

namespace quarzblume {

// A place a film passes through: a view, and C for a Julia film.
struct FilmPlace {
    FilmPlace() = default;
    FilmPlace(const Ausschnitt& view, Coordinate cr = 0, Coordinate ci = 0, std::optional<DeepTexts> texts = {})
        : view(view), cr(cr), ci(ci), texts(std::move(texts))
    {
    }

    Ausschnitt view;
    Coordinate cr = 0;
    Coordinate ci = 0;
    // The view and C as the decimal texts they were given as, which may
    // say more than 80 bits do; view and C hold them rounded.
    std::optional<DeepTexts> texts;
};

struct Film {
    Film() = default;
    Film(const RenderRequest& first, std::vector<FilmPlace> places, std::int32_t frames,
         std::optional<DeepTexts> firstTexts = {})
        : first(first), places(std::move(places)), frames(frames), firstTexts(std::move(firstTexts))
    {
    }

    RenderRequest first;            // frame 0, and all that every frame shares
    std::vector<FilmPlace> places;  // the places after frame 0, in order; the last one is the last frame
    std::int32_t frames = 1;        // at least 1 + places.size()
    std::optional<DeepTexts> firstTexts;  // frame 0's place as its texts, where given
};

// A film goes deep where the deep road is chosen for it, or where (unless
// the 80-bit road is chosen) one of its places would be blocky on the
// 80-bit road by the rule of a single image (NeedsDeepRoad) and its kind
// has a deep road. Its frames are then worked out from the places' texts
// (film_texts.h), and each frame takes the road the same rule gives its
// own view; any other film's frames are worked out in 80 bits as always.
bool FilmGoesDeep(const Film& film);
// Why the deep road cannot draw the frames of such a film that take it (a
// kind it cannot draw, a place past its depth), as DeepRefusal says it;
// nothing when it can, or the film does not go deep.
Refusal FilmDeepRefusal(const Film& film);

// Why the places make no film: a view mirrored against the one before it
// on an axis (a zoom cannot turn it over).
enum class FilmProblem { None, MirroredLeftRight, MirroredTopBottom };
struct FilmCheck {
    FilmProblem problem = FilmProblem::None;
    std::size_t place = 0;  // the place (1 the first of places) mirrored against the one before
};
FilmCheck FilmProblemOf(const Film& film);

// The frame each place is: 0 for frame 0, then one number for each of
// film.places, the last frames - 1. Between two places the frames are
// shared so that the apparent speed is even across the film: each stretch
// gets at least one step, and the other steps in proportion to its zoom
// depth in powers of two plus its pan in widths of the wider view (largest
// remainders first; evenly where nothing moves).
std::vector<std::int32_t> PlaceFrames(const Film& film);

// What every frame of a film shares, worked out once: the frame of each
// place, and whether the film goes deep.
struct FilmFrames {
    std::vector<std::int32_t> at;  // PlaceFrames
    bool deep = false;             // FilmGoesDeep
};
FilmFrames PlanFrames(const Film& film);

// Frame k of the film (0 <= k < frames). Between two places p and q at
// frames a and b, with t = (k - a) / (b - a), on each axis the ends are
// related by the scaling x -> f + r (x - f) with r = (width of q) / (width
// of p): frame k's edges are f + (e0 - f) r^t, or e0 + (e1 - e0) t where r
// is 1 (a pan) or an end has no width; C moves linearly. Each place's frame
// is its view exactly. Throws ArithmeticFault when a value leaves the
// finite range. A film that goes deep does the same on its places' texts,
// and gives each frame's view as texts (request.deep) where that view
// takes the deep road.
RenderRequest FrameRequest(const Film& film, std::int32_t frame);
// The same, with PlanFrames(film) worked out once for all of a film's
// frames: a frame then costs O(log places), not O(places).
RenderRequest FrameRequest(const Film& film, const FilmFrames& plan, std::int32_t frame);

// The places of a path file: one a line, each the options of a recipe (as
// a PNG's recipe holds them) or a line --list-views prints (its frame's
// number first). A line's --view and --julia make the place; its other
// options are read and must be sound, but the film's settings come from its
// command line. Blank lines and lines starting with # are skipped. Every
// line must name a view, and either every line or none a C.
struct PathPlaces {
    std::vector<FilmPlace> places;
    bool julia = false;  // the lines carry C
};
inline constexpr std::size_t kMostPathBytes = std::size_t{16} << 20;
// Why the file at path gives no places ("line 3: ..."), or nothing.
Refusal ReadPathPlaces(const std::string& path, PathPlaces& read);

// The places of film as a path file that --path reads back exactly: one
// line a place, its --view (and --julia for a Julia film).
std::string PathFileText(const Film& film);
// The renderer's command (program first) that draws film through the
// places of pathFile, its frames named by output (a pattern), or into the
// video output when videoSettings are given (--video, --fps, --crf).
struct VideoSettings;
std::string FilmCommand(const std::string& program, const Film& film, const std::string& pathFile,
                        const std::string& output, const VideoSettings* videoSettings = nullptr);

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
    bool video = false;  // the film is one video file, which stays only when complete
};

// Draws the job's frames in order, each written as one image is
// (image_render.h): the first fault, write error or cancel ends the film,
// the frames before it kept. pixelsDone counts the pixels of the frames
// drawn and skipped.
FilmOutcome RenderFilm(const FilmJob& job, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
