// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quarzblume-render, parsed into plain values.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/film.h"
#include "output/render_request.h"

namespace quarzblume {

// The image asked for, and what only the command line says.
struct RenderOptions : RenderRequest {
    bool quiet = false;
    std::string output;  // "-" for standard output; for a film, the pattern of its frames' names
    ImageFormat format = ImageFormat::Png;  // --format, or OUTPUT's extension

    // A film (--film N): its last view and C, and which frames to draw.
    std::int32_t filmFrames = 0;  // 0: one image
    Ausschnitt filmTo;            // the last frame's view (the first's unless --to)
    long double juliaToCr = 0;    // the last frame's C (the first's unless --julia-to)
    long double juliaToCi = 0;
    std::int32_t firstFrame = 0;  // the frames to draw, both included
    std::int32_t lastFrame = 0;
    bool resume = false;
    bool listViews = false;
};

struct UsageError {
    std::string message;  // empty for --help and --version
    bool version = false;  // --version rather than --help
};

extern const char* const kRenderUsage;

// Parses the arguments after the program name. Numbers use a decimal point
// whatever the locale and read to the nearest 80-bit value.
std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args);

// The film the options ask for (when filmFrames > 0).
Film MakeFilm(const RenderOptions& options);

// 21 significant digits with a decimal point: enough to read back the very
// same 80-bit value, whatever the locale.
std::string ExactReal(long double value);

// The command that renders request into output: the inverse of the parser,
// every number exact (21 significant digits with a decimal point), colours
// by their list names or as #RRGGBB, program and output quoted for a POSIX
// shell.
std::string RenderCommandLine(const RenderRequest& request, const std::string& output,
                              const std::string& program = "quarzblume-render");

}  // namespace quarzblume
