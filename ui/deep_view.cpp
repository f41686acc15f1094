// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/deep_view.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/big_real.h"
#include "engine/deep_scan.h"
#include "output/recipe.h"

namespace quarzblume {

namespace {

// Computes new views of an image whose edges are decimal texts, since neighbouring pixels may lie
// closer together than a long double can tell apart. A change of view parses the texts into
// BigEdges at a precision taken from them, does its arithmetic in MPFR and writes texts again, in
// most cases with the digits the new pixel spacing calls for. Long doubles come out at the end, as
// in DeepDifference, which subtracts before it rounds. Pixel rows count from the top and the
// vertical edges from the bottom, so rows are turned over on the way. No state is kept between
// calls.
mpfr_prec_t BitsFor(const DeepEdges& view)
{
    return BitsForTexts({&view.links, &view.rechts, &view.unten, &view.oben});
}

// The four edges in MPFR.
struct BigEdges {
    explicit BigEdges(const DeepEdges& view, mpfr_prec_t precision)
        : bits(precision), l(bits, view.links), r(bits, view.rechts), u(bits, view.unten), o(bits, view.oben)
    {
    }
    // Sets only the precision, for a result: the caller must write all four edges before reading
    // any of them.
    explicit BigEdges(mpfr_prec_t precision) : bits(precision), l(bits), r(bits), u(bits), o(bits) {}

    // As texts with the digits their spacing needs beside their size.
    DeepEdges texts(std::int32_t width, std::int32_t height) const
    {
        BigReal across(bits), down(bits);
        mpfr_sub(across.get(), r.get(), l.get(), MPFR_RNDN);
        mpfr_div_si(across.get(), across.get(), width, MPFR_RNDN);
        mpfr_sub(down.get(), o.get(), u.get(), MPFR_RNDN);
        mpfr_div_si(down.get(), down.get(), height, MPFR_RNDN);
        const long double spacing =
            std::min(std::fabs(mpfr_get_ld(across.get(), MPFR_RNDN)), std::fabs(mpfr_get_ld(down.get(), MPFR_RNDN)));
        // Starting from the spacing keeps largest / spacing at 1 or more, so the logarithm below
        // cannot turn negative.
        long double largest = spacing;
        for (mpfr_srcptr edge : {l.get(), r.get(), u.get(), o.get()})
            largest = std::max(largest, std::fabs(mpfr_get_ld(edge, MPFR_RNDN)));
        // The digits that tell the pixels apart, and 24 to spare.
        const long double depth = spacing > 0.0L ? std::log10(largest / spacing) : 0.0L;
        // Edges from -2 to 2 both ways over 400 by 400 pixels have a spacing of 0.01: log10(2 /
        // 0.01) is about 2.3, rounded up to 3, which makes 27 digits. A spacing of zero leaves
        // just the 24.
        const std::size_t digits = static_cast<std::size_t>(std::max(0.0L, std::ceil(depth))) + 24;
        return {ScientificText(l.get(), digits), ScientificText(r.get(), digits), ScientificText(u.get(), digits), ScientificText(o.get(), digits)};
    }

    // Must stay declared before the edges: members are initialised in this order, and the edges
    // take their precision from it.
    mpfr_prec_t bits;
    BigReal l, r, u, o;
};

// The spacing of the columns and rows.
void Spacings(const BigEdges& e, std::int32_t width, std::int32_t height, BigReal& across, BigReal& down)
{
    // The sign is kept: edges given the other way round make a negative spacing, and the points
    // and moves built on it still come out right.
    mpfr_sub(across.get(), e.r.get(), e.l.get(), MPFR_RNDN);
    mpfr_div_si(across.get(), across.get(), width, MPFR_RNDN);
    mpfr_sub(down.get(), e.o.get(), e.u.get(), MPFR_RNDN);
    mpfr_div_si(down.get(), down.get(), height, MPFR_RNDN);
}

// The point of pixel (px, py) into x and y.
void PointOf(const BigEdges& e, std::int32_t width, std::int32_t height, std::int32_t px, std::int32_t py, BigReal& x,
             BigReal& y)
{
    BigReal across(e.bits), down(e.bits);
    Spacings(e, width, height, across, down);
    mpfr_mul_si(x.get(), across.get(), px, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), e.l.get(), MPFR_RNDN);
    // Row 0 lands on the upper edge and row height on the lower one. No half pixel is added, so
    // the point is the pixel's upper left corner, not its middle.
    mpfr_mul_si(y.get(), down.get(), height - py, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), e.u.get(), MPFR_RNDN);
}

// Edges about a centre with half a width and half a height.
void AboutCentre(BigEdges& to, const BigReal& x, const BigReal& y, const BigReal& halfWidth, const BigReal& halfHeight)
{
    mpfr_sub(to.l.get(), x.get(), halfWidth.get(), MPFR_RNDN);
    mpfr_add(to.r.get(), x.get(), halfWidth.get(), MPFR_RNDN);
    mpfr_sub(to.u.get(), y.get(), halfHeight.get(), MPFR_RNDN);
    mpfr_add(to.o.get(), y.get(), halfHeight.get(), MPFR_RNDN);
}

}  // namespace

std::string ExactText(long double value)
{
    // 40 significant digits hold a 64-bit mantissa to a part in 10^20 of
    // its last bit: the deep road starts where 80 bits end.
    BigReal big(64);
    mpfr_set_ld(big.get(), value, MPFR_RNDN);
    return ScientificText(big.get(), 40);
}

DeepEdges ExactEdges(const Ausschnitt& view)
{
    return {ExactText(view.links), ExactText(view.rechts), ExactText(view.unten), ExactText(view.oben)};
}

// The text is read at the precision it calls for and then rounded to a long double.
long double RoundedNumber(const std::string& text)
{
    const BigReal value(BitsForTexts({&text}), text);
    return mpfr_get_ld(value.get(), MPFR_RNDN);
}

// Each edge is rounded by itself, so in a deep view two opposite edges can become the same number.
// Take widths and spacings from the texts, through DeepDifference, not from this result.
Ausschnitt RoundedView(const DeepEdges& edges)
{
    const mpfr_prec_t bits = BitsFor(edges);
    const BigEdges e(edges, bits);
    return {mpfr_get_ld(e.l.get(), MPFR_RNDN), mpfr_get_ld(e.r.get(), MPFR_RNDN), mpfr_get_ld(e.u.get(), MPFR_RNDN),
            mpfr_get_ld(e.o.get(), MPFR_RNDN)};
}

DeepPoint DeepPointAtPixel(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                           std::int32_t py)
{
    const BigEdges e(view, BitsFor(view));
    BigReal x(e.bits), y(e.bits);
    PointOf(e, width, height, px, py, x, y);
    const DeepEdges digits = e.texts(width, height);
    // Taken from the length of the text, which also counts characters such as the point, so it
    // lies above the edge's own digits; the 8 more leave room for a point between the edges.
    const std::size_t count = digits.links.size() + 8;
    return {ScientificText(x.get(), count), ScientificText(y.get(), count)};
}

DeepEdges DeepZoomedAtPixel(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                            std::int32_t py, long double factor)
{
    // The point under the pixel is the one to hold still, so this is DeepZoomedAbout with that
    // point worked out from the view.
    return DeepZoomedAbout(view, width, height, px, py, factor, DeepPointAtPixel(view, width, height, px, py));
}

// Divides width and height by the factor and places the new edges so that the fixed point lies at
// pixel (px, py). With edges -2 and 2, 400 columns, px 100, factor 2 and fixed x -1, the new width
// is 2 and the left edge is -1 - 2 * 100 / 400 = -1.5, the right one 0.5. A caller that zooms in
// several steps can pass the same point each time, so that its rounding does not add up.
DeepEdges DeepZoomedAbout(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t px,
                          std::int32_t py, long double factor, const DeepPoint& fixed)
{
    // The deeper view needs more digits: as many bits again as the factor.
    const mpfr_prec_t bits = BitsFor(view) + static_cast<mpfr_prec_t>(std::max(0.0L, std::log2(factor))) + 8;
    // A factor of 1024 adds 10 + 8 bits; one below 1 zooms out and adds only the 8.
    const BigEdges e(view, bits);
    BigReal x(bits, fixed.x), y(bits, fixed.y), f(bits), newWidth(bits), newHeight(bits), t(bits);
    mpfr_set_ld(f.get(), factor, MPFR_RNDN);
    mpfr_sub(newWidth.get(), e.r.get(), e.l.get(), MPFR_RNDN);
    mpfr_div(newWidth.get(), newWidth.get(), f.get(), MPFR_RNDN);
    mpfr_sub(newHeight.get(), e.o.get(), e.u.get(), MPFR_RNDN);
    mpfr_div(newHeight.get(), newHeight.get(), f.get(), MPFR_RNDN);
    BigEdges to(bits);
    mpfr_mul_si(t.get(), newWidth.get(), px, MPFR_RNDN);
    mpfr_div_si(t.get(), t.get(), width, MPFR_RNDN);
    mpfr_sub(to.l.get(), x.get(), t.get(), MPFR_RNDN);
    // Built on the new left edge rather than on the fixed point, so that the distance between the
    // edges is the new width up to one rounding.
    mpfr_add(to.r.get(), to.l.get(), newWidth.get(), MPFR_RNDN);
    mpfr_mul_si(t.get(), newHeight.get(), height - py, MPFR_RNDN);
    mpfr_div_si(t.get(), t.get(), height, MPFR_RNDN);
    mpfr_sub(to.u.get(), y.get(), t.get(), MPFR_RNDN);
    mpfr_add(to.o.get(), to.u.get(), newHeight.get(), MPFR_RNDN);
    return to.texts(width, height);
}

// The picture follows the pointer, so the edges go the other way: 100 pixels to the right over -2
// to 2 in 400 columns gives -3 to 1. Dragging down raises both vertical edges.
DeepEdges DeepDraggedBy(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t right,
                        std::int32_t down)
{
    const BigEdges e(view, BitsFor(view));
    BigReal across(e.bits), downward(e.bits);
    Spacings(e, width, height, across, downward);
    mpfr_mul_si(across.get(), across.get(), right, MPFR_RNDN);
    mpfr_mul_si(downward.get(), downward.get(), down, MPFR_RNDN);
    BigEdges to(e.bits);
    mpfr_sub(to.l.get(), e.l.get(), across.get(), MPFR_RNDN);
    mpfr_sub(to.r.get(), e.r.get(), across.get(), MPFR_RNDN);
    mpfr_add(to.u.get(), e.u.get(), downward.get(), MPFR_RNDN);
    mpfr_add(to.o.get(), e.o.get(), downward.get(), MPFR_RNDN);
    return to.texts(width, height);
}

// The new view is centred on the rectangle and keeps the old view's proportions. The larger of the
// two shares sets its size, so the whole rectangle fits: 100 by 150 pixels of 400 by 300 are
// shares of 0.25 and 0.5, and the view becomes half as wide and half as high.
DeepEdges DeepRectangleView(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t x0,
                            std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    // At least one pixel each way, so that a rectangle without extent cannot give a share of zero
    // and a view without width. The corners may come in any order.
    const long double across = std::max<long double>(std::abs(x1 - x0), 1.0L);
    const long double down = std::max<long double>(std::abs(y1 - y0), 1.0L);
    const long double share = std::max(across / width, down / height);
    const mpfr_prec_t bits = BitsFor(view) + static_cast<mpfr_prec_t>(std::max(0.0L, -std::log2(share))) + 8;
    const BigEdges e(view, bits);
    BigReal dx(bits), dy(bits), x(bits), y(bits), halfWidth(bits), halfHeight(bits), s(bits);
    Spacings(e, width, height, dx, dy);
    // Halved as a long double to keep half pixels: columns 10 and 13 have their middle at 11.5.
    mpfr_set_ld(s.get(), (x0 + x1) / 2.0L, MPFR_RNDN);
    mpfr_mul(x.get(), dx.get(), s.get(), MPFR_RNDN);
    mpfr_add(x.get(), x.get(), e.l.get(), MPFR_RNDN);
    mpfr_set_ld(s.get(), height - (y0 + y1) / 2.0L, MPFR_RNDN);
    mpfr_mul(y.get(), dy.get(), s.get(), MPFR_RNDN);
    mpfr_add(y.get(), y.get(), e.u.get(), MPFR_RNDN);
    mpfr_set_ld(s.get(), share / 2.0L, MPFR_RNDN);
    mpfr_sub(halfWidth.get(), e.r.get(), e.l.get(), MPFR_RNDN);
    mpfr_mul(halfWidth.get(), halfWidth.get(), s.get(), MPFR_RNDN);
    mpfr_sub(halfHeight.get(), e.o.get(), e.u.get(), MPFR_RNDN);
    mpfr_mul(halfHeight.get(), halfHeight.get(), s.get(), MPFR_RNDN);
    BigEdges to(bits);
    AboutCentre(to, x, y, halfWidth, halfHeight);
    return to.texts(width, height);
}

// Keeps the centre and the spacing, so a larger window shows more of the plane instead of a
// magnified picture: -2 to 2 over 400 columns becomes -4 to 4 over 800.
DeepEdges DeepResizedView(const DeepEdges& view, std::int32_t width, std::int32_t height, std::int32_t newWidth,
                          std::int32_t newHeight)
{
    const BigEdges e(view, BitsFor(view));
    BigReal dx(e.bits), dy(e.bits), x(e.bits), y(e.bits), halfWidth(e.bits), halfHeight(e.bits);
    Spacings(e, width, height, dx, dy);
    mpfr_add(x.get(), e.l.get(), e.r.get(), MPFR_RNDN);
    mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
    mpfr_add(y.get(), e.u.get(), e.o.get(), MPFR_RNDN);
    mpfr_div_2ui(y.get(), y.get(), 1, MPFR_RNDN);
    mpfr_mul_si(halfWidth.get(), dx.get(), newWidth, MPFR_RNDN);
    mpfr_div_2ui(halfWidth.get(), halfWidth.get(), 1, MPFR_RNDN);
    mpfr_mul_si(halfHeight.get(), dy.get(), newHeight, MPFR_RNDN);
    mpfr_div_2ui(halfHeight.get(), halfHeight.get(), 1, MPFR_RNDN);
    BigEdges to(e.bits);
    AboutCentre(to, x, y, halfWidth, halfHeight);
    // The digits are worked out for the new size, the one these edges will be divided by.
    return to.texts(newWidth, newHeight);
}

DeepEdges DeepFittedView(const DeepEdges& view, std::int32_t width, std::int32_t height)
{
    const BigEdges e(view, BitsFor(view));
    BigReal dx(e.bits), dy(e.bits), x(e.bits), y(e.bits), halfWidth(e.bits), halfHeight(e.bits);
    Spacings(e, width, height, dx, dy);
    {
        // Unstretched already, to far below a pixel's width: as it is (texts
        // made for an image's aspect rarely divide to the very same bits).
        BigReal across(e.bits), down(e.bits), gap(e.bits), least(e.bits);
        mpfr_abs(across.get(), dx.get(), MPFR_RNDN);
        mpfr_abs(down.get(), dy.get(), MPFR_RNDN);
        mpfr_sub(gap.get(), across.get(), down.get(), MPFR_RNDN);
        mpfr_abs(gap.get(), gap.get(), MPFR_RNDN);
        mpfr_min(least.get(), across.get(), down.get(), MPFR_RNDN);
        mpfr_div_2ui(least.get(), least.get(), 96, MPFR_RNDN);
        // Returns the caller's own texts, so fitting a view that already fits does not change a
        // digit. Two spacings of zero also end here.
        if (mpfr_cmp(gap.get(), least.get()) <= 0) return view;
    }
    // The coarser spacing both ways, each with its own direction.
    BigReal& coarser = mpfr_cmpabs(dx.get(), dy.get()) >= 0 ? dx : dy;
    // Taking the coarser spacing only ever widens the view: 4 by 4 over 400 by 200 pixels has
    // spacings 0.01 and 0.02, and becomes 8 by 4. The copied signs keep a mirrored axis mirrored.
    mpfr_copysign(halfWidth.get(), coarser.get(), dx.get(), MPFR_RNDN);
    mpfr_copysign(halfHeight.get(), coarser.get(), dy.get(), MPFR_RNDN);
    mpfr_mul_si(halfWidth.get(), halfWidth.get(), width, MPFR_RNDN);
    mpfr_div_2ui(halfWidth.get(), halfWidth.get(), 1, MPFR_RNDN);
    mpfr_mul_si(halfHeight.get(), halfHeight.get(), height, MPFR_RNDN);
    mpfr_div_2ui(halfHeight.get(), halfHeight.get(), 1, MPFR_RNDN);
    mpfr_add(x.get(), e.l.get(), e.r.get(), MPFR_RNDN);
    mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
    mpfr_add(y.get(), e.u.get(), e.o.get(), MPFR_RNDN);
    mpfr_div_2ui(y.get(), y.get(), 1, MPFR_RNDN);
    BigEdges to(e.bits);
    AboutCentre(to, x, y, halfWidth, halfHeight);
    return to.texts(width, height);
}

// The shares are parts of the view's width and height, and positive ones move the view itself
// right and up, the opposite sense to a drag: 0.25 to the right turns -2 to 2 into -1 to 3.
DeepEdges DeepMovedByShare(const DeepEdges& view, long double right, long double up)
{
    const BigEdges e(view, BitsFor(view));
    BigReal across(e.bits), upward(e.bits), s(e.bits);
    mpfr_sub(across.get(), e.r.get(), e.l.get(), MPFR_RNDN);
    mpfr_set_ld(s.get(), right, MPFR_RNDN);
    mpfr_mul(across.get(), across.get(), s.get(), MPFR_RNDN);
    mpfr_sub(upward.get(), e.o.get(), e.u.get(), MPFR_RNDN);
    mpfr_set_ld(s.get(), up, MPFR_RNDN);
    mpfr_mul(upward.get(), upward.get(), s.get(), MPFR_RNDN);
    BigEdges to(e.bits);
    mpfr_add(to.l.get(), e.l.get(), across.get(), MPFR_RNDN);
    mpfr_add(to.r.get(), e.r.get(), across.get(), MPFR_RNDN);
    mpfr_add(to.u.get(), e.u.get(), upward.get(), MPFR_RNDN);
    mpfr_add(to.o.get(), e.o.get(), upward.get(), MPFR_RNDN);
    // The texts keep their digits: a move needs no more of them.
    const std::size_t digits = view.links.size();
    return {ScientificText(to.l.get(), digits), ScientificText(to.r.get(), digits), ScientificText(to.u.get(), digits), ScientificText(to.o.get(), digits)};
}

// Subtracts first and rounds once at the end. Two numbers that differ by 1e-25 near 1 would round
// to the same long double, and their difference would be lost.
long double DeepDifference(const std::string& a, const std::string& b)
{
    const mpfr_prec_t bits = BitsForTexts({&a, &b});
    BigReal x(bits, a), y(bits, b);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
    return mpfr_get_ld(x.get(), MPFR_RNDN);
}

DeepPoint DeepCentre(const DeepEdges& view)
{
    const BigEdges e(view, BitsFor(view));
    BigReal x(e.bits), y(e.bits);
    mpfr_add(x.get(), e.l.get(), e.r.get(), MPFR_RNDN);
    mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
    mpfr_add(y.get(), e.u.get(), e.o.get(), MPFR_RNDN);
    mpfr_div_2ui(y.get(), y.get(), 1, MPFR_RNDN);
    // The middle of two numbers can need a further digit, as 0.15 does between 0.1 and 0.2.
    const std::size_t digits = view.links.size() + 2;
    return {ScientificText(x.get(), digits), ScientificText(y.get(), digits)};
}

// The edges as offsets from the origin, small enough near it for a long double to hold what the
// full coordinates would lose.
Ausschnitt LocalView(const DeepEdges& view, const DeepPoint& origin)
{
    return {DeepDifference(view.links, origin.x), DeepDifference(view.rechts, origin.x),
            DeepDifference(view.unten, origin.y), DeepDifference(view.oben, origin.y)};
}

long double DeepWidth(const DeepEdges& view)
{
    return DeepDifference(view.rechts, view.links);
}

long double DeepHeight(const DeepEdges& view)
{
    return DeepDifference(view.oben, view.unten);
}

// The finer of the two spacings, without its sign, so that a mirrored view counts the same.
long double DeepSpacing(const DeepEdges& view, std::int32_t width, std::int32_t height)
{
    return std::min(std::fabs(DeepWidth(view) / width), std::fabs(DeepHeight(view) / height));
}

namespace {

long double LargestEdge(const DeepEdges& view)
{
    long double largest = 0.0L;
    for (const std::string* edge : {&view.links, &view.rechts, &view.unten, &view.oben})
        largest = std::max(largest, std::fabs(RoundedNumber(*edge)));
    return largest;
}

}  // namespace

bool EightyBitsSuffice(const Ausschnitt& view, std::int32_t width, std::int32_t height)
{
    return !NeedsDeepRoad({ExactReal(view.links), ExactReal(view.rechts), ExactReal(view.unten), ExactReal(view.oben)},
                          width, height);
}

bool EightyBitsSuffice(const DeepEdges& view, std::int32_t width, std::int32_t height)
{
    return !NeedsDeepRoad({view.links, view.rechts, view.unten, view.oben}, width, height);
}

int DeepDigitsNeeded(const DeepEdges& view, std::int32_t width, std::int32_t height)
{
    const long double spacing = DeepSpacing(view, width, height);
    const long double largest = std::max(LargestEdge(view), spacing);
    // Written as a negation so that a spacing that is not a number also leaves here, before the
    // division.
    if (!(spacing > 0.0L)) return 1;
    // Edges from -2 to 2 over 400 by 400 pixels give 3 + 1 = 4 digits; unlike the texts of a view,
    // this count has no 24 to spare.
    return std::max(1, static_cast<int>(std::ceil(std::log10(largest / spacing))) + 1);
}

}  // namespace quarzblume
