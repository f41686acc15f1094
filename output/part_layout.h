// SPDX-License-Identifier: GPL-3.0-or-later
// An image cut into parts: runs of whole rows in the order the file holds
// them, each of which is scanned, packed and encoded on its own (on any
// thread, in any process, on any machine) and appended to the file in
// order. A part's rows are a whole number of PNG strips, so a file's bytes
// never depend on who made which part, nor on how large the parts are.
#pragma once

#include <cstdint>

#include "engine/scan.h"
#include "output/image_format.h"

namespace quarzblume {

// How an image of a format and size falls into parts: partRows rows each
// (the last may hold fewer), in file order. This is the one place that
// knows that BMP holds its bottom row first.
struct PartLayout {
    ImageFormat format = ImageFormat::Png;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t partRows = 1;

    std::int64_t count() const { return (std::int64_t{height} + partRows - 1) / partRows; }
    // The rows of part p in scan order (counted from the bottom row).
    RowRange scanRows(std::int64_t part) const;
    std::int64_t pixels(std::int64_t part) const { return scanRows(part).rows * width; }
    // Which of the part's scanned rows (0 its lowest) the file holds r-th.
    std::int64_t scannedRowAt(const RowRange& rows, std::int64_t r) const
    {
        return BottomRowFirst(format) ? r : rows.rows - 1 - r;
    }
};

// Parts of whole PNG strips, of about a quarter million pixels (or of at
// most rowsAtMost rows, where a strip allows): enough parts to even out
// the cost between processes, few enough to send cheaply. The layout
// depends on the format, the size and rowsAtMost alone.
PartLayout MakePartLayout(ImageFormat format, std::int32_t width, std::int32_t height, std::int32_t rowsAtMost = 0);

}  // namespace quarzblume
