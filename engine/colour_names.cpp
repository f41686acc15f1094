// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/colour_names.h"

#include <algorithm>

namespace quarzblume {

// Searches the fixed list from the front for an entry with exactly this text; an empty or
// differently cased name gives nullopt.
std::optional<TColor> ColourByName(std::string_view name)
{
    const auto found = std::find_if(kColourList.begin(), kColourList.end(),
                                    [name](const NamedColour& entry) { return name == entry.name; });
    if (found == kColourList.end()) return std::nullopt;
    return found->colour;
}

}  // namespace quarzblume
