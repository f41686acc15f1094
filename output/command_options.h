// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's command language in one place: every option of
// quarzblume-render and quarzblume-render-mpi, each a row with its name,
// the words of its values, its help and its reader. The recipe (the rows
// that decide an image's pixels) is read and written by the same rows, and
// the usage is made from them; a help that names a default takes it from
// the default's one home (start_up.h, Farbeinstellungen, VideoSettings).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "output/film.h"
#include "output/image_format.h"
#include "output/option_parser.h"
#include "output/recipe.h"
#include "output/render_request.h"
#include "output/video_file.h"

namespace quarzblume {

// The recipe's options.
inline constexpr OptionShape kJuliaOption{"--julia", "CR CI"};
inline constexpr OptionShape kKindOption{"--kind", "K"};
inline constexpr OptionShape kViewOption{"--view", "L R U O"};
inline constexpr OptionShape kLimitOption{"--limit", "N"};
inline constexpr OptionShape kSizeOption{"--size", "WxH"};
inline constexpr OptionShape kThresholdsOption{"--bands", "H B1 B2 B3"};  // the four thresholds of Farbeinstellungen
inline constexpr OptionShape kColoursOption{"--colours", "B1 B2 B3 B4 F1 F2"};
inline constexpr OptionShape kAntialiasOption{"--antialias", "K"};
inline constexpr OptionShape kPrecisionOption{"--precision", "P"};
inline constexpr OptionShape kCentreOption{"--centre", "RE IM"};
inline constexpr OptionShape kWidthOption{"--width", "W"};

// The renderer's own.
inline constexpr OptionShape kFromOption{"--from", "FILE"};
inline constexpr OptionShape kRecipeOption{"--recipe", "FILE"};
inline constexpr OptionShape kFilmOption{"--film", "N"};
inline constexpr OptionShape kToOption{"--to", "L R U O"};
inline constexpr OptionShape kJuliaToOption{"--julia-to", "CR CI"};
inline constexpr OptionShape kPathOption{"--path", "FILE"};
inline constexpr OptionShape kVideoOption{"--video", "FILE"};
inline constexpr OptionShape kFpsOption{"--fps", "N"};
inline constexpr OptionShape kCrfOption{"--crf", "N"};
inline constexpr OptionShape kFramesOption{"--frames", "A-B[/S]"};
inline constexpr OptionShape kResumeOption{"--resume", ""};
inline constexpr OptionShape kListViewsOption{"--list-views", ""};
inline constexpr OptionShape kThreadsOption{"--threads", "N"};
inline constexpr OptionShape kPartRowsOption{"--band-rows", "N"};  // the rows of one part of the image
inline constexpr OptionShape kTracePartsOption{"--trace-parts", "FILE"};
inline constexpr OptionShape kFormatOption{"--format", "F"};
inline constexpr OptionShape kQuietOption{"--quiet", ""};
inline constexpr OptionShape kVersionOption{"--version", ""};
inline constexpr OptionShape kHelpOption{"--help", ""};
inline constexpr OptionShape kEndOfOptions{"--", ""};

// The image asked for, and what only the command line says.
struct RenderOptions : RenderRequest {
    bool quiet = false;
    std::string output;  // "-" for standard output; for a film, the pattern of its frames' names
    ImageFormat format = ImageFormat::Png;  // --format, or OUTPUT's extension

    // A film (--film N): the places it passes through, and which frames to draw.
    std::int32_t filmFrames = 0;           // 0: one image
    std::vector<FilmPlace> filmPlaces;     // after frame 0's: --to and --julia-to, or --path's
    std::optional<DeepTexts> filmTexts;    // frame 0's place as the texts it was given as
    std::string pathFile;                  // --path FILE, where the places came from
    std::string video;                     // --video FILE: the film as one video, not as frames
    VideoSettings videoSettings;           // --fps, --crf
    std::int32_t firstFrame = 0;  // the frames to draw, both included, every frameStep-th from the first
    std::int32_t frameStep = 1;
    std::int32_t lastFrame = 0;
    bool resume = false;
    bool listViews = false;
    std::string recipeOf;  // --recipe FILE: print FILE's recipe, and nothing else
    std::string traceFile;  // --trace-parts FILE: each part's cost, as it is made
};

// What the words of a command line say, before the defaults that depend
// on the plane and on each other apply.
struct CommandFields {
    RenderOptions options;
    RecipeFields recipe;
    std::optional<std::string> output;  // OUTPUT or PATTERN
    std::optional<Ausschnitt> filmTo;
    std::optional<std::pair<Coordinate, Coordinate>> juliaTo;
    // The words --to and --julia-to were given as, kept for films that go deep.
    std::optional<std::array<std::string, 4>> filmToTexts;
    std::optional<std::array<std::string, 2>> juliaToTexts;
    std::vector<std::string> videoOnly;  // the video's options given, for the message without --video
    std::optional<std::pair<std::int32_t, std::int32_t>> frames;
    std::vector<std::string> filmOnly;  // the film's options given, for the message without --film
    std::optional<ImageFormat> format;
    std::optional<std::string> from;         // --from FILE
    std::vector<std::string> recipeWords;    // the recipe's options given, which change FILE's recipe
    bool help = false;
    bool version = false;
};

// The recipe's rows, and the renderer's own, which follow them in the usage.
std::span<const OptionRow<RecipeFields>> RecipeOptions();
std::span<const OptionRow<CommandFields>> RendererOptions();

// Reads the words after the program name into fields, up to --help or
// --version (which set help or version); why not, at the first word that
// does not read. After "--" every word is OUTPUT; "-h" is --help.
Refusal ReadCommandWords(const std::vector<std::string>& args, CommandFields& fields);

// Every option's usage line, in order, "--" last.
std::string CommandOptionsUsage();

}  // namespace quarzblume
