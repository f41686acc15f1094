// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quarzblume-render, parsed into plain values.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/render_request.h"

namespace quarzblume {

// The image asked for, and what only the command line says.
struct RenderOptions : RenderRequest {
    bool quiet = false;
    std::string output;
};

struct UsageError {
    std::string message;  // empty for --help and --version
    bool version = false;  // --version rather than --help
};

extern const char* const kRenderUsage;

// Parses the arguments after the program name. Numbers use a decimal point
// whatever the locale and read to the nearest 80-bit value.
std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args);

// The command that renders request into output: the inverse of the parser,
// every number exact (21 significant digits with a decimal point), colours
// by their list names or as #RRGGBB, output quoted for a POSIX shell.
std::string RenderCommandLine(const RenderRequest& request, const std::string& output);

}  // namespace quarzblume
