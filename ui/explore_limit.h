// SPDX-License-Identifier: GPL-3.0-or-later
// The explorer's limit as the view gets deeper: deeper views need more
// iterations before their points tell inside from outside, so the limit
// set for one view rises by a fixed amount for every halving of the width
// beyond it, up to a ceiling that keeps a render's time bounded. It never
// falls below the limit set: a shallower view keeps that one.
#pragma once

#include <cstdint>

namespace quarzblume {

// What one halving of the view's width adds to the limit, and the most the
// rise reaches (a limit set above it stays as set).
inline constexpr std::int32_t kLimitPerHalving = 40;
inline constexpr std::int32_t kMostRisenLimit = 50000;

// The limit for a view magnified by magnification against the view that
// limit was set for (by width: 2 is half as wide).
std::int32_t LimitWithDepth(std::int32_t set, long double magnification);

}  // namespace quarzblume
