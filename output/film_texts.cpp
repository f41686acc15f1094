// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/film_texts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

#include "engine/big_real.h"
#include "output/option_parser.h"
#include "output/recipe.h"

namespace quarzblume {

namespace {

// One precision for all twelve numbers of the two places, so that they can be combined without
// first rounding the longer texts to the shorter.
mpfr_prec_t BitsFor(const DeepTexts& a, const DeepTexts& b)
{
    return BitsForTexts({&a.links, &a.rechts, &a.unten, &a.oben, &a.cr, &a.ci, &b.links, &b.rechts, &b.unten, &b.oben,
                         &b.cr, &b.ci});
}

// high - low of one axis.
void Width(const std::string& low, const std::string& high, mpfr_prec_t bits, BigReal& width)
{
    // The result keeps its sign: WidthSign reads it, while TextTravel takes the absolute value.
    const BigReal l(bits, low), h(bits, high);
    mpfr_sub(width.get(), h.get(), l.get(), MPFR_RNDN);
}

int WidthSign(const std::string& low, const std::string& high)
{
    // Uses a precision drawn from these two texts alone, as nothing else enters the difference.
    const mpfr_prec_t bits = BitsForTexts({&low, &high});
    BigReal width(bits);
    Width(low, high, bits, width);
    return mpfr_sgn(width.get());
}

// One axis of the frame into low and high.
void FrameAxis(const std::string& low0, const std::string& high0, const std::string& low1, const std::string& high1,
               const BigReal& t, mpfr_prec_t bits, BigReal& low, BigReal& high)
{
    const BigReal l0(bits, low0), h0(bits, high0), l1(bits, low1), h1(bits, high1);
    BigReal w0(bits), w1(bits), r(bits), s(bits), q(bits), lnR(bits), u(bits), v(bits);
    mpfr_sub(w0.get(), h0.get(), l0.get(), MPFR_RNDN);
    mpfr_sub(w1.get(), h1.get(), l1.get(), MPFR_RNDN);
    // Equal widths would make the divisor expm1(ln r) zero, and a zero width has no usable ratio,
    // so both move linearly. Widths of opposite sign do count as a zoom but give a NaN logarithm,
    // so the places must have passed FilmProblemOf.
    const bool zoom = !mpfr_zero_p(w0.get()) && !mpfr_zero_p(w1.get()) && !mpfr_equal_p(w0.get(), w1.get());
    if (!zoom) {
        // The linear move: low0 + (low1 - low0) t.
        for (auto [from, to, out] : {std::tuple{&l0, &l1, &low}, std::tuple{&h0, &h1, &high}}) {
            mpfr_sub(u.get(), to->get(), from->get(), MPFR_RNDN);
            mpfr_mul(u.get(), u.get(), t.get(), MPFR_RNDN);
            mpfr_add(out->get(), from->get(), u.get(), MPFR_RNDN);
        }
        return;
    }
    // This is f + (from - f) r^t with the fixed point f multiplied out, giving from r^t + (to - r
    // from) q, where q = (r^t - 1) / (r - 1). So f, which runs off towards infinity as r nears 1,
    // is not needed itself. From 0..8 to 3..5 half way, r is 1/4, r^t is 1/2 and q is 2/3, which
    // gives 2..6.
    mpfr_div(r.get(), w1.get(), w0.get(), MPFR_RNDN);
    mpfr_log(lnR.get(), r.get(), MPFR_RNDN);
    mpfr_mul(s.get(), lnR.get(), t.get(), MPFR_RNDN);
    // expm1 keeps the digits that subtracting 1 from a power close to 1 would lose, as happens
    // when the two widths are nearly equal.
    mpfr_expm1(q.get(), s.get(), MPFR_RNDN);
    mpfr_expm1(u.get(), lnR.get(), MPFR_RNDN);
    // The last use of u as the divisor. From here on it is scratch for the loop below.
    mpfr_div(q.get(), q.get(), u.get(), MPFR_RNDN);
    mpfr_pow(s.get(), r.get(), t.get(), MPFR_RNDN);
    for (auto [from, to, out] : {std::tuple{&l0, &l1, &low}, std::tuple{&h0, &h1, &high}}) {
        // from r^t + (to - r from) q
        mpfr_mul(u.get(), r.get(), from->get(), MPFR_RNDN);
        mpfr_sub(u.get(), to->get(), u.get(), MPFR_RNDN);
        mpfr_mul(u.get(), u.get(), q.get(), MPFR_RNDN);
        mpfr_mul(v.get(), from->get(), s.get(), MPFR_RNDN);
        mpfr_add(out->get(), v.get(), u.get(), MPFR_RNDN);
    }
}

// The significant digits that place a frame's every pixel: as many as its
// depth (its largest edge over its finest spacing), and 24 to spare.
std::size_t DigitsFor(const BigReal& l, const BigReal& r, const BigReal& u, const BigReal& o, mpfr_prec_t bits,
                      std::int32_t width, std::int32_t height)
{
    BigReal across(bits), down(bits);
    mpfr_sub(across.get(), r.get(), l.get(), MPFR_RNDN);
    // The distance between neighbouring pixels. A size below 1 is taken as 1 to keep the divisor
    // from being zero.
    mpfr_div_si(across.get(), across.get(), std::max(width, 1), MPFR_RNDN);
    mpfr_sub(down.get(), o.get(), u.get(), MPFR_RNDN);
    mpfr_div_si(down.get(), down.get(), std::max(height, 1), MPFR_RNDN);
    // Sizes are compared by their binary exponents alone. Zeros are left out because MPFR gives
    // them no exponent.
    long spacing = LONG_MAX;
    for (const BigReal* d : {&across, &down})
        if (!mpfr_zero_p(d->get())) spacing = std::min<long>(spacing, mpfr_get_exp(d->get()));
    long largest = LONG_MIN;
    for (const BigReal* e : {&l, &r, &u, &o})
        if (!mpfr_zero_p(e->get())) largest = std::max<long>(largest, mpfr_get_exp(e->get()));
    // No spacing, no edge other than zero, or edges smaller than the spacing: the spare digits
    // alone are enough.
    if (spacing == LONG_MAX || largest == LONG_MIN || largest < spacing) return 24;
    // 0.30103 is the decimal logarithm of 2 and turns bits into digits. A largest edge of 2 has
    // exponent 2 and a spacing of 2^-100 has exponent -99, so 102 bits give 31 digits, and 55 with
    // the spare ones.
    return static_cast<std::size_t>(std::ceil(static_cast<double>(largest - spacing + 1) * 0.30103)) + 24;
}

}  // namespace

DeepTexts ExactTexts(const Ausschnitt& view, Coordinate cr, Coordinate ci)
{
    return {ExactReal(view.links), ExactReal(view.rechts), ExactReal(view.unten), ExactReal(view.oben), ExactReal(cr),
            ExactReal(ci)};
}

// A text that cannot be read becomes 0 without any report, so the texts must have been checked
// before they come here.
Coordinate RoundedText(const std::string& text)
{
    // As the command line reads a view: the nearest 80-bit number.
    return ReadReal(text).value_or(0.0L);
}

Ausschnitt RoundedTextView(const DeepTexts& texts)
{
    return {RoundedText(texts.links), RoundedText(texts.rechts), RoundedText(texts.unten), RoundedText(texts.oben)};
}

long double TextTravel(const DeepTexts& a, const DeepTexts& b)
{
    // Declared before the numbers, so it is destroyed after them.
    const ThreadCacheFreed freed;
    const mpfr_prec_t bits = BitsFor(a, b);
    BigReal wa(bits), wb(bits), ha(bits), hb(bits), x(bits), y(bits), t(bits);
    Width(a.links, a.rechts, bits, wa);
    Width(b.links, b.rechts, bits, wb);
    mpfr_abs(wa.get(), wa.get(), MPFR_RNDN);
    mpfr_abs(wb.get(), wb.get(), MPFR_RNDN);
    long double travel = 0;
    // A view without width adds no depth, as in the 80-bit Travel. From width 1 to width 2^-10 the
    // depth is 10, and the same on the way back.
    if (!mpfr_zero_p(wa.get()) && !mpfr_zero_p(wb.get())) {
        mpfr_div(t.get(), wb.get(), wa.get(), MPFR_RNDN);
        mpfr_log2(t.get(), t.get(), MPFR_RNDN);
        travel += std::fabs(mpfr_get_ld(t.get(), MPFR_RNDN));
    }
    // The centres' distance: ((lb + rb) - (la + ra)) / 2 on each axis.
    const auto centreStep = [&](const std::string& la, const std::string& ra, const std::string& lb,
                                const std::string& rb, BigReal& out) {
        const BigReal l0(bits, la), r0(bits, ra), l1(bits, lb), r1(bits, rb);
        BigReal s(bits);
        mpfr_add(out.get(), l1.get(), r1.get(), MPFR_RNDN);
        mpfr_add(s.get(), l0.get(), r0.get(), MPFR_RNDN);
        mpfr_sub(out.get(), out.get(), s.get(), MPFR_RNDN);
        // Halving lowers the exponent only and so adds no rounding of its own.
        mpfr_div_2ui(out.get(), out.get(), 1, MPFR_RNDN);
    };
    centreStep(a.links, a.rechts, b.links, b.rechts, x);
    centreStep(a.unten, a.oben, b.unten, b.oben, y);
    mpfr_hypot(t.get(), x.get(), y.get(), MPFR_RNDN);
    // wa now holds the wider of the two widths, its own value having served for the depth above.
    mpfr_max(wa.get(), wa.get(), wb.get(), MPFR_RNDN);
    if (!mpfr_zero_p(wa.get())) {
        mpfr_div(t.get(), t.get(), wa.get(), MPFR_RNDN);
        const long double pan = mpfr_get_ld(t.get(), MPFR_RNDN);
        if (std::isfinite(pan)) travel += pan;
    }
    return travel;
}

bool TextMirroredLeftRight(const DeepTexts& a, const DeepTexts& b)
{
    // A view without width has sign 0, which makes the product 0, so it is not reported as
    // mirrored.
    return WidthSign(a.links, a.rechts) * WidthSign(b.links, b.rechts) < 0;
}

bool TextMirroredTopBottom(const DeepTexts& a, const DeepTexts& b)
{
    return WidthSign(a.unten, a.oben) * WidthSign(b.unten, b.oben) < 0;
}

DeepTexts TextFrame(const DeepTexts& a, const DeepTexts& b, bool julia, std::int64_t step, std::int64_t steps,
                    std::int32_t width, std::int32_t height)
{
    const ThreadCacheFreed freed;
    const mpfr_prec_t bits = BitsFor(a, b);
    BigReal t(bits), l(bits), r(bits), u(bits), o(bits);
    // t is formed at the full precision, not as a long double, which would limit how finely a deep
    // edge can be placed. steps must be above 0, which SharedFrames ensures by giving each stretch
    // at least one step.
    mpfr_set_si(t.get(), static_cast<long>(step), MPFR_RNDN);
    mpfr_div_si(t.get(), t.get(), static_cast<long>(steps), MPFR_RNDN);
    FrameAxis(a.links, a.rechts, b.links, b.rechts, t, bits, l, r);
    FrameAxis(a.unten, a.oben, b.unten, b.oben, t, bits, u, o);
    // The digits follow this frame's own depth, not that of its places, so a shallow frame on the
    // way to a deep place gets short texts.
    const std::size_t digits = DigitsFor(l, r, u, o, bits, width, height);
    DeepTexts frame{ScientificText(l.get(), digits), ScientificText(r.get(), digits), ScientificText(u.get(), digits),
                    ScientificText(o.get(), digits)};
    // Without julia only the edges are worked out here, and TextFrameRequest sets C to "0" itself.
    if (julia) {
        // C moves linearly: a + (b - a) t, in the digits its ends have.
        const auto along = [&](const std::string& from, const std::string& to) {
            const BigReal c0(bits, from), c1(bits, to);
            BigReal c(bits);
            mpfr_sub(c.get(), c1.get(), c0.get(), MPFR_RNDN);
            mpfr_mul(c.get(), c.get(), t.get(), MPFR_RNDN);
            mpfr_add(c.get(), c0.get(), c.get(), MPFR_RNDN);
            // The length of a text serves as an upper bound on its digits, so C is not cut shorter
            // than either end, nor below what the edges use.
            return ScientificText(c.get(), std::max<std::size_t>({digits, from.size(), to.size()}) + 4);
        };
        frame.cr = along(a.cr, b.cr);
        frame.ci = along(a.ci, b.ci);
    }
    return frame;
}

}  // namespace quarzblume
