// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_limit.h"

#include <algorithm>
#include <cmath>

namespace quarzblume {

std::int32_t LimitWithDepth(std::int32_t set, long double magnification)
{
    // A view as wide or wider, or no width to measure by: the limit as set.
    if (!(magnification > 1.0L) || !std::isfinite(magnification)) return set;
    if (set >= kMostRisenLimit) return set;
    // A millionth of an iteration is forgiven: the widths of views the wheel
    // made divide to their last bits only, and four notches are one halving.
    const long double risen = set + std::floor(kLimitPerHalving * std::log2(magnification) + 1e-6L);
    return static_cast<std::int32_t>(std::min<long double>(risen, kMostRisenLimit));
}

}  // namespace quarzblume
