// SPDX-License-Identifier: GPL-3.0-or-later
// Palettes beyond the window's bands: a cycle of colours that a continuous
// value runs through, from the built-in list (German and English names), a
// map file (lines of R G B) or a GIMP gradient (.ggr). Every palette is held
// as at most 256 colours, evenly spaced round the cycle and mixed linearly
// between neighbours: few enough to be written out whole wherever a palette
// must travel without its file. Outside files are read as every outside
// file is: bounded, line by line, one clear reason with its line number,
// nothing written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace quarzblume {

struct Palette {
    std::string name;
    std::vector<TColor> colours;  // 1 to kMostPaletteColours, round the cycle from 0
};

inline constexpr std::size_t kMostPaletteColours = 256;
inline constexpr std::size_t kMostPaletteFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMostGradientSegments = 4096;

// The built-in palettes, each by its German and its English name.
struct PaletteName {
    std::string_view german;
    std::string_view english;
};
std::vector<PaletteName> BuiltInPaletteNames();
// The built-in palette of that name (either language, any case); nothing
// for another name.
std::optional<Palette> BuiltInPalette(std::string_view name);

// A map file's text: 1 to 256 lines of three whole numbers 0 to 255 (R G B),
// each perhaps followed by a comment; blank lines are skipped. Why not, as
// "line N: ...".
Refusal ParseMapPalette(std::string_view text, Palette& palette);
// A GIMP gradient's text ("GIMP Gradient", an optional "Name:" line, the
// number of segments, then a line for each: left, middle and right
// positions, the left and right colours as R G B A in 0 to 1, the blending
// and the colouring, perhaps two more numbers), sampled at 256 evenly
// spaced points. Why not, as "line N: ...".
Refusal ParseGradientPalette(std::string_view text, Palette& palette);
// The palette file at path: a gradient where its text starts
// "GIMP Gradient", else a map.
Refusal ReadPaletteFile(const std::string& path, Palette& palette);

// The colour at t of the cycle (any real: its fraction counts), mixed
// between the two nearest of the palette's colours in a fixed order of
// 80-bit operations.
TColor PaletteColour(const Palette& palette, long double t);

}  // namespace quarzblume
