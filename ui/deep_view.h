// SPDX-License-Identifier: GPL-3.0-or-later
// The explorer's views beyond the 80-bit road: the four edges as decimal
// texts (as the deep road reads them, engine/deep_scan.h), moved and
// zoomed in MPFR with as many bits as the view's depth needs, so that a
// view keeps its digits however deep it goes. A pixel's point is the deep
// road's: L + px (R - L) / W, U + (H - py) (O - U) / H, computed exactly.
#pragma once

#include <cstdint>
#include <string>

#include "engine/deep_scan.h"
#include "engine/types.h"

namespace quarzblume {

struct DeepPoint {
    std::string x, y;
};

// An 80-bit number as a text that holds it exactly, and the edges of view.
std::string ExactText(long double value);
DeepEdges ExactEdges(const Ausschnitt& view);
// The nearest 80-bit number to a text.
long double RoundedNumber(const std::string& text);
// The nearest 80-bit view.
Ausschnitt RoundedView(const DeepEdges& edges);

DeepPoint DeepPointAtPixel(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                           std::int32_t py);
// As ZoomedAtPixel, DraggedBy, RectangleView and ResizedView
// (explore_view.h), on the deep road's points.
DeepEdges DeepZoomedAtPixel(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                            std::int32_t py, long double factor);
// The same about a given point that stays on pixel (px, py): the point an
// 80-bit view drew there, where a zoom leaves the 80-bit road.
DeepEdges DeepZoomedAbout(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                          std::int32_t py, long double factor, const DeepPoint& fixed);
DeepEdges DeepDraggedBy(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t right,
                        std::int32_t down);
DeepEdges DeepRectangleView(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t x0,
                            std::int32_t y0, std::int32_t x1, std::int32_t y1);
DeepEdges DeepResizedView(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t newWidth,
                          std::int32_t newHeight);
// As FittedView (explore_view.h): about the same centre, widened in one
// direction so that it fills a width x height image without being stretched.
DeepEdges DeepFittedView(const DeepEdges& view, std::int32_t width, std::int32_t height);
// The view moved by shares of its width (right) and height (up).
DeepEdges DeepMovedByShare(const DeepEdges& view, long double right, long double up);

// a - b, to the nearest 80-bit number: small differences keep all their
// digits.
long double DeepDifference(const std::string& a, const std::string& b);
// The view's edges less the point origin, as an 80-bit view: the view
// near the origin with its digits, for drawing one view inside another.
Ausschnitt LocalView(const DeepEdges& view, const DeepPoint& origin);
DeepPoint DeepCentre(const DeepEdges& view);

// The width and height of the view, and its finest pixel spacing.
long double DeepWidth(const DeepEdges& view);
long double DeepHeight(const DeepEdges& view);
long double DeepSpacing(const DeepEdges& view, std::int32_t width, std::int32_t height);
// Whether the 80-bit road draws the view of width x height pixels, by the
// renderer's own rule (NeedsDeepRoad, deep_scan.h): an 80-bit view as its
// recipe writes it, a deep one as its texts.
bool EightyBitsSuffice(const Ausschnitt& view, std::int32_t width, std::int32_t height);
bool EightyBitsSuffice(const DeepEdges& view, std::int32_t width, std::int32_t height);
// The significant digits the view's pixels' points need.
int DeepDigitsNeeded(const DeepEdges& view, std::int32_t width, std::int32_t height);

}  // namespace quarzblume
