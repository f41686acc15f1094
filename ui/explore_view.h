// SPDX-License-Identifier: GPL-3.0-or-later
// The explorer's moves of a view, in the pixels of the image that shows it.
// A pixel's point is the scan grid's (MakeScanGrid: columns from links by
// running sums, rows counted from the bottom), so that what the pointer is
// over is exactly what the image drew there.
#pragma once

#include <cstdint>

#include "engine/types.h"

namespace quarzblume {

struct PixelPoint {
    Coordinate x = 0.0L;  // real part
    Coordinate y = 0.0L;  // imaginary part
};

// The point that pixel (px, py) of a width x height image of view shows,
// px from the left and py from the top; pixels outside are extrapolated
// by the pixel spacing.
PixelPoint PointAtPixel(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t px,
                        std::int32_t py);

// The view magnified by factor (below 1 shrinks) with the point of pixel
// (px, py) staying on that pixel.
Ausschnitt ZoomedAtPixel(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t px,
                         std::int32_t py, long double factor);

// The view moved so that its content follows a drag of (right, down)
// pixels: the point under the pointer stays under it.
Ausschnitt DraggedBy(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t right,
                     std::int32_t down);

// The view of the pixel rectangle between corners (x0, y0) and (x1, y1),
// widened about its centre to the image's aspect, so nothing is stretched.
Ausschnitt RectangleView(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t x0,
                         std::int32_t y0, std::int32_t x1, std::int32_t y1);

// The view about the same centre at the same pixel spacing for an image of
// another size (a resized window shows more, or less, of the plane).
Ausschnitt ResizedView(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t newWidth,
                       std::int32_t newHeight);

// The view about the same centre, widened in one direction so that it
// fills a width x height image without being stretched.
Ausschnitt FittedView(const Ausschnitt& view, std::int32_t width, std::int32_t height);

// How deep a view is: its magnification against start (by width), and the
// significant decimal digits its pixels' points need to stay apart.
long double Magnification(const Ausschnitt& view, const Ausschnitt& start);
int DigitsNeeded(const Ausschnitt& view, std::int32_t width, std::int32_t height);

}  // namespace quarzblume
