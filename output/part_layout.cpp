// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_layout.h"

#include <algorithm>

#include "output/png_strips.h"

namespace quarzblume {

// Cuts an image into runs of whole rows and finds which scan rows a part covers. Scan rows count
// from the bottom, so formats stored top row first take parts from the upper end: with height 10
// and partRows 4, part 2 is rows 0 to 1 there, but 8 to 9 in BMP.
RowRange PartLayout::scanRows(std::int64_t part) const
{
    const std::int64_t done = part * partRows;
    const std::int64_t rows = std::min<std::int64_t>(partRows, height - done);
    return BottomRowFirst(format) ? RowRange{done, rows} : RowRange{height - done - rows, rows};
}

PartLayout MakePartLayout(ImageFormat format, std::int32_t width, std::int32_t height, std::int32_t rowsAtMost)
{
    constexpr std::int64_t kPartPixels = std::int64_t{1} << 18;
    const std::int64_t stripRows = PngStripRows(width);
    // At least one strip is kept, so a rowsAtMost below stripRows still gives a full strip.
    const std::int64_t strips = rowsAtMost > 0
                                    ? std::max<std::int64_t>(1, rowsAtMost / stripRows)
                                    : std::max<std::int64_t>(1, kPartPixels / (stripRows * std::max(width, 1)));
    // A height of 0 counts as 1 here, since count() divides by partRows.
    const std::int64_t rows = std::min<std::int64_t>(strips * stripRows, std::max(height, 1));
    return {format, width, height, static_cast<std::int32_t>(rows)};
}

}  // namespace quarzblume
