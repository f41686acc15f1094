// SPDX-License-Identifier: GPL-3.0-or-later
// Colour banding: the escape count of a pixel becomes its colour.
#pragma once

#include <cstdint>

#include "engine/types.h"

namespace quarzblume {

// Black for a captive point; otherwise the first band whose bound
// limit * percent / 100 the count strictly exceeds (bereich1, bereich2,
// bereich3, hoehenlinien, in that order), else a contour colour by parity.
// The stored colour is returned unchanged, system-colour codes included.
TColor PixelColour(bool captive, std::int32_t count, std::int32_t limit, const Farbeinstellungen& settings);

// The same classification with the four bounds worked out once, for scans
// that colour many pixels under one limit.
class ColourBands {
public:
    ColourBands(std::int32_t limit, const Farbeinstellungen& settings);
    TColor colour(bool captive, std::int32_t count) const;

private:
    long double bounds_[4];  // bereich1, bereich2, bereich3, hoehenlinien
    TColor colours_[4];
    TColor odd_;
    TColor even_;
};

}  // namespace quarzblume
