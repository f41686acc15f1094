// SPDX-License-Identifier: GPL-3.0-or-later
// Small outside files (path files, palettes) read whole, with the care
// every outside file gets: regular files alone, never waited on, never read
// past their bound whatever they claim, and split into lines however they
// end them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace quarzblume {

// The whole of the regular file at path, of at most most bytes (a whole
// number of MiB), into text; or why not, a file too large named as what
// ("path file": "... the 16 MiB a path file may have").
Refusal ReadSmallFile(const std::string& path, std::size_t most, const std::string& what, std::string& text);

// The lines of text: each LF, CR LF or lone CR ends one.
std::vector<std::string_view> Lines(std::string_view text);

}  // namespace quarzblume
