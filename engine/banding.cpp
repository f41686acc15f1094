#include "engine/banding.h"

namespace quarzblume {

namespace {

// The bound is a real division (limit 33 at 20 % gives 6.6). The product is
// formed in 64 bits so that large limits cannot wrap; every 64-bit integer
// is exact in the extended format.
bool Exceeds(std::int32_t count, std::int32_t limit, std::int32_t percent)
{
    const std::int64_t product = static_cast<std::int64_t>(limit) * percent;
    return static_cast<long double>(count) > static_cast<long double>(product) / 100.0L;
}

}  // namespace

TColor PixelColour(bool captive, std::int32_t count, std::int32_t limit, const Farbeinstellungen& settings)
{
    if (captive) return clBlack;
    if (Exceeds(count, limit, settings.bereich1)) return settings.farbeBereich1;
    if (Exceeds(count, limit, settings.bereich2)) return settings.farbeBereich2;
    if (Exceeds(count, limit, settings.bereich3)) return settings.farbeBereich3;
    if (Exceeds(count, limit, settings.hoehenlinien)) return settings.farbeBereich4;
    return (count & 1) ? settings.farbe1 : settings.farbe2;
}

}  // namespace quarzblume
