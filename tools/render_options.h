// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quarzblume-render, parsed into plain values.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/scan.h"
#include "engine/types.h"

namespace quarzblume {

struct RenderOptions {
    Iteration iteration;  // parameter plane unless --julia
    Funktionstyp kind = Grad2;
    Ausschnitt view;
    std::int32_t limit = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Farbeinstellungen settings;
    int threads = 0;       // 0: all cores
    std::int32_t bandRows = 0;  // 0: about a million pixels a band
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

}  // namespace quarzblume
