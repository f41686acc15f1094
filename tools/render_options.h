// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quarzblume-render (and quarzblume-render-mpi): its
// words read by the rows of command_options.h, then the defaults that
// depend on the plane and the rules between the options.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "output/command_options.h"
#include "output/film.h"
#include "output/recipe.h"

namespace quarzblume {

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
