// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scan.h"

namespace quarzblume {

namespace {

// Turns pixel positions and sizes into new views by long double arithmetic, with the signed
// spacing of neighbouring pixels as the common measure. The functions share no state and leave the
// view they are given unchanged. Pixel rows count down from the top while the imaginary part grows
// upwards, so a row is converted through height - py. Widths and heights are divisors and must not
// be zero.
long double Spacing(long double low, long double high, std::int32_t pixels)
{
    return (high - low) / pixels;
}

}  // namespace

PixelPoint PointAtPixel(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t px,
                        std::int32_t py)
{
    // Inside the image the point is the grid's own running sum: the one the
    // scan drew at that pixel.
    const ScanGrid grid = MakeScanGrid(view, width, height);
    // Needed only outside the grid, where indexing would run past its arrays. For a view from -2
    // to 2 on 4 pixels the spacing is 1, so px = -1 gives -3.
    const long double dx = Spacing(view.links, view.rechts, width);
    const long double dy = Spacing(view.unten, view.oben, height);
    PixelPoint point;
    point.x = px >= 0 && px < width ? grid.columns[std::size_t(px)] : view.links + px * dx;
    point.y = py >= 0 && py < height ? grid.rows[std::size_t(py)] : view.unten + (height - py) * dy;
    return point;
}

Ausschnitt ZoomedAtPixel(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t px,
                         std::int32_t py, long double factor)
{
    const PixelPoint fixed = PointAtPixel(view, width, height, px, py);
    const long double newWidth = (view.rechts - view.links) / factor;
    const long double newHeight = (view.oben - view.unten) / factor;
    Ausschnitt zoomed;
    // The left edge is laid so that px new spacings lead back to the fixed point. From -2 to 2 on
    // 400 pixels, px = 100 is -1; at factor 2 the new spacing is 0.005, so the view runs from -1.5
    // to 0.5 and pixel 100 is still -1. A factor of zero has no result.
    zoomed.links = fixed.x - px * (newWidth / width);
    zoomed.rechts = zoomed.links + newWidth;
    zoomed.unten = fixed.y - (height - py) * (newHeight / height);
    zoomed.oben = zoomed.unten + newHeight;
    return zoomed;
}

Ausschnitt DraggedBy(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t right,
                     std::int32_t down)
{
    const long double shiftX = right * Spacing(view.links, view.rechts, width);
    const long double shiftY = down * Spacing(view.unten, view.oben, height);
    // The view moves against the drag: 100 pixels right on a view from -2 to 2 with 400 pixels
    // gives -3 to 1. The vertical sign is opposite because pixel rows grow downwards.
    return {view.links - shiftX, view.rechts - shiftX, view.unten + shiftY, view.oben + shiftY};
}

Ausschnitt RectangleView(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t x0,
                         std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    // The corners may come in any order. A side without extent counts as one pixel, so the new
    // view never shrinks to nothing.
    const long double across = std::max<long double>(std::abs(x1 - x0), 1.0L);
    const long double down = std::max<long double>(std::abs(y1 - y0), 1.0L);
    // The larger share wins, so the whole rectangle stays visible: 100 x 30 pixels in a 400 x 300
    // image are shares of 0.25 and 0.1, and the view becomes that of 100 x 75 pixels.
    const long double share = std::max(across / width, down / height);
    const long double centreX = view.links + (x0 + x1) / 2.0L * Spacing(view.links, view.rechts, width);
    const long double centreY = view.unten + (height - (y0 + y1) / 2.0L) * Spacing(view.unten, view.oben, height);
    const long double halfWidth = (view.rechts - view.links) * share / 2.0L;
    const long double halfHeight = (view.oben - view.unten) * share / 2.0L;
    return {centreX - halfWidth, centreX + halfWidth, centreY - halfHeight, centreY + halfHeight};
}

Ausschnitt ResizedView(const Ausschnitt& view, std::int32_t width, std::int32_t height, std::int32_t newWidth,
                       std::int32_t newHeight)
{
    const long double centreX = view.links + (view.rechts - view.links) / 2.0L;
    const long double centreY = view.unten + (view.oben - view.unten) / 2.0L;
    // Old spacing times new size: a view 4 wide on 400 pixels becomes 6 wide on 600.
    const long double halfWidth = Spacing(view.links, view.rechts, width) * newWidth / 2.0L;
    const long double halfHeight = Spacing(view.unten, view.oben, height) * newHeight / 2.0L;
    return {centreX - halfWidth, centreX + halfWidth, centreY - halfHeight, centreY + halfHeight};
}

Ausschnitt FittedView(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    const long double acrossSpacing = Spacing(view.links, view.rechts, width);
    const long double downSpacing = Spacing(view.unten, view.oben, height);
    // The coarser spacing is taken for both directions, so nothing of the view is cut off. A view
    // 4 x 2 on 400 x 400 pixels has spacings 0.01 and 0.005, and its height grows to 4.
    const long double spacing = std::max(std::abs(acrossSpacing), std::abs(downSpacing));
    // A view that already fits is returned with its edges bit for bit, not rebuilt from its centre
    // with new rounding.
    if (std::abs(acrossSpacing) == spacing && std::abs(downSpacing) == spacing) return view;
    const long double centreX = view.links + (view.rechts - view.links) / 2.0L;
    const long double centreY = view.unten + (view.oben - view.unten) / 2.0L;
    // The spacing lost its sign above; copysign restores it, so a view with swapped edges stays
    // swapped.
    const long double halfWidth = std::copysign(spacing, acrossSpacing) * width / 2.0L;
    const long double halfHeight = std::copysign(spacing, downSpacing) * height / 2.0L;
    return {centreX - halfWidth, centreX + halfWidth, centreY - halfHeight, centreY + halfHeight};
}

long double Magnification(const Ausschnitt& view, const Ausschnitt& start)
{
    // A view a quarter as wide as start gives 4. A view without width gives infinity or NaN, for
    // which LimitWithDepth returns the limit as set.
    return std::abs((start.rechts - start.links) / (view.rechts - view.links));
}

namespace {

long double FinestSpacing(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    return std::min(std::abs(Spacing(view.links, view.rechts, width)), std::abs(Spacing(view.unten, view.oben, height)));
}

long double LargestCoordinate(const Ausschnitt& view)
{
    return std::max({std::abs(view.links), std::abs(view.rechts), std::abs(view.unten), std::abs(view.oben)});
}

}  // namespace

int DigitsNeeded(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    const long double spacing = FinestSpacing(view, width, height);
    // At least the spacing, so the ratio below is not under 1 and its logarithm not negative.
    const long double largest = std::max(LargestCoordinate(view), spacing);
    // Written as a negation so that NaN ends here as well as zero.
    if (!(spacing > 0.0L)) return 1;
    // The ratio counts the pixel steps within the largest coordinate, and one digit is added to
    // spare: 2 at a spacing of 0.01 is 200 steps, log10 is about 2.3, rounded up to 3, so 4
    // digits.
    return std::max(1, static_cast<int>(std::ceil(std::log10(largest / spacing))) + 1);
}

}  // namespace quarzblume
