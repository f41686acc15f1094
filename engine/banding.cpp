// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/banding.h"

namespace quarzblume {

namespace {

// The bound is a real division (limit 33 at 20 % gives 6.6) rounded to the
// extended format, and an integer count exceeds it exactly when it exceeds
// its floor. That floor is the integer floor of product / 100: the
// quotient is below 2^56, so its rounding moves it by at most 2^-9, while a
// quotient that is not an integer lies at least 1/100 from one. The product
// is formed in 64 bits so that large limits cannot wrap.
std::int64_t BoundFloor(std::int32_t limit, std::int32_t percent)
{
    const std::int64_t product = static_cast<std::int64_t>(limit) * percent;
    const std::int64_t quotient = product / 100;
    return product % 100 < 0 ? quotient - 1 : quotient;
}

}  // namespace

ColourBands::ColourBands(std::int32_t limit, const Farbeinstellungen& s)
    : floors_{BoundFloor(limit, s.bereich1), BoundFloor(limit, s.bereich2), BoundFloor(limit, s.bereich3),
              BoundFloor(limit, s.hoehenlinien)},
      colours_{s.farbeBereich1, s.farbeBereich2, s.farbeBereich3, s.farbeBereich4},
      odd_(s.farbe1),
      even_(s.farbe2)
{
}

TColor PixelColour(bool captive, std::int32_t count, std::int32_t limit, const Farbeinstellungen& settings)
{
    return ColourBands(limit, settings).colour(captive, count);
}

}  // namespace quarzblume
