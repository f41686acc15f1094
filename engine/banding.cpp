// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/banding.h"

namespace quarzblume {

namespace {

// The bound is a real division (limit 33 at 20 % gives 6.6). The product is
// formed in 64 bits so that large limits cannot wrap; every 64-bit integer
// is exact in the extended format.
long double Bound(std::int32_t limit, std::int32_t percent)
{
    const std::int64_t product = static_cast<std::int64_t>(limit) * percent;
    return static_cast<long double>(product) / 100.0L;
}

}  // namespace

ColourBands::ColourBands(std::int32_t limit, const Farbeinstellungen& s)
    : bounds_{Bound(limit, s.bereich1), Bound(limit, s.bereich2), Bound(limit, s.bereich3),
              Bound(limit, s.hoehenlinien)},
      colours_{s.farbeBereich1, s.farbeBereich2, s.farbeBereich3, s.farbeBereich4},
      odd_(s.farbe1),
      even_(s.farbe2)
{
}

TColor ColourBands::colour(bool captive, std::int32_t count) const
{
    if (captive) return clBlack;
    const long double c = count;  // compared as an exact real, strictly
    for (int band = 0; band < 4; ++band)
        if (c > bounds_[band]) return colours_[band];
    return (count & 1) ? odd_ : even_;
}

TColor PixelColour(bool captive, std::int32_t count, std::int32_t limit, const Farbeinstellungen& settings)
{
    return ColourBands(limit, settings).colour(captive, count);
}

}  // namespace quarzblume
