// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quarzblume-render (and quarzblume-render-mpi): the
// recipe's options (recipe.h) and the renderer's own, each one row of a
// table with its help; the usage is made from the rows.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/film.h"
#include "output/image_format.h"
#include "output/recipe.h"
#include "output/render_request.h"
#include "output/video_file.h"

namespace quarzblume {

// The image asked for, and what only the command line says.
struct RenderOptions : RenderRequest {
    bool quiet = false;
    std::string output;  // "-" for standard output; for a film, the pattern of its frames' names
    ImageFormat format = ImageFormat::Png;  // --format, or OUTPUT's extension

    // A film (--film N): the places it passes through, and which frames to draw.
    std::int32_t filmFrames = 0;           // 0: one image
    std::vector<FilmPlace> filmPlaces;     // after frame 0's: --to and --julia-to, or --path's
    std::string pathFile;                  // --path FILE, where the places came from
    std::string video;                     // --video FILE: the film as one video, not as frames
    VideoSettings videoSettings;           // --fps, --crf
    std::int32_t firstFrame = 0;  // the frames to draw, both included
    std::int32_t lastFrame = 0;
    bool resume = false;
    bool listViews = false;
    std::string recipeOf;  // --recipe FILE: print FILE's recipe, and nothing else
    std::string traceFile;  // --trace-parts FILE: each part's cost, as it is made
};

struct UsageError {
    std::string message;   // empty for --help and --version
    bool version = false;  // --version rather than --help
};

// The usage text, for the program named program.
std::string RenderUsage(const std::string& program);

// Parses the arguments after the program name. Numbers use a decimal point
// whatever the locale and read to the nearest 80-bit value.
std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args);

// The options, or the exit status when the run ends here: after --help or
// --version (printed unless silent) or a usage error (said unless silent).
std::variant<RenderOptions, int> ReadCommandLine(int argc, char** argv, bool silent = false);

// The film the options ask for (when filmFrames > 0).
Film MakeFilm(const RenderOptions& options);

// Why the recipe of file cannot be taken up, for option (--from, --recipe).
std::string RecipeProblemWords(const std::string& option, const std::string& file, const FileRecipe& found);

}  // namespace quarzblume
