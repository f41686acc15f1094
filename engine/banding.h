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

    [[gnu::always_inline]] TColor colour(bool captive, std::int32_t count) const
    {
        if (captive) return clBlack;
        for (int band = 0; band < 4; ++band)
            if (count > floors_[band]) return colours_[band];
        return (count & 1) ? odd_ : even_;
    }

private:
    // An integer count strictly exceeds a real bound exactly when it exceeds
    // the bound's floor, so the bounds are kept as integers.
    std::int64_t floors_[4];  // bereich1, bereich2, bereich3, hoehenlinien
    TColor colours_[4];
    TColor odd_;
    TColor even_;
};

}  // namespace quarzblume
