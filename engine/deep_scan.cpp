// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/deep_scan.h"

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/banding.h"
#include "engine/big_real.h"
#include "engine/fpu_mode.h"
#include "engine/step.h"
#include "engine/usable_cpus.h"
#include "engine/worker_pool.h"

namespace quarzblume {

namespace {

// Enough bits to read the text's digits as they stand.
mpfr_prec_t DigitBits(const std::string& text)
{
    return static_cast<mpfr_prec_t>(text.size() * 3.33 + 64);
}

void Read(BigReal& number, const std::string& text)
{
    mpfr_strtofr(number.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
}

// The edges (and C) read at the precision their digits need, with what
// follows from them: the spacing of the pixels and the largest coordinate,
// as powers of two.
struct Measure {
    bool numbers = false;
    bool hasArea = false;
    long depthBits = 0;  // log2(largest coordinate / spacing), rounded up
};

Measure MeasureOf(const DeepPicture& p)
{
    Measure measure;
    const std::string* texts[] = {&p.links, &p.rechts, &p.unten, &p.oben, &p.cr, &p.ci};
    mpfr_prec_t bits = 64;
    for (const std::string* text : texts) {
        if (!IsDecimalText(*text)) return measure;
        bits = std::max(bits, DigitBits(*text));
    }
    measure.numbers = true;
    if (p.width < 1 || p.height < 1) return measure;
    BigReal l(bits), r(bits), u(bits), o(bits), cr(bits), ci(bits), sx(bits + 64), sy(bits + 64);
    Read(l, p.links);
    Read(r, p.rechts);
    Read(u, p.unten);
    Read(o, p.oben);
    Read(cr, p.cr);
    Read(ci, p.ci);
    mpfr_sub(sx.get(), r.get(), l.get(), MPFR_RNDN);
    mpfr_sub(sy.get(), o.get(), u.get(), MPFR_RNDN);
    if (mpfr_zero_p(sx.get()) || mpfr_zero_p(sy.get())) return measure;
    measure.hasArea = true;
    mpfr_div_si(sx.get(), sx.get(), p.width, MPFR_RNDN);
    mpfr_div_si(sy.get(), sy.get(), p.height, MPFR_RNDN);
    const long spacing = std::min(mpfr_get_exp(sx.get()), mpfr_get_exp(sy.get()));
    long largest = 1;  // coordinates below 1 count as 1: the orbits' own size
    for (const BigReal* x : {&l, &r, &u, &o, &cr, &ci})
        if (!mpfr_zero_p(x->get())) largest = std::max<long>(largest, mpfr_get_exp(x->get()));
    measure.depthBits = largest - spacing + 1;
    return measure;
}

// Skipping steps. Where d is small against Z, the step's difference
// f(Z + d) - f(Z) - dc is its linear term f'(Z) d - dc but for a share of
// at most kSkipError: (n - 1) / 2 |d| / |Z| bounds the share of the terms in
// d^2 and above of z^n (each next one smaller still), so |d| < r = 2
// kSkipError |Z| / (n - 1) is enough. Linear steps compose: l of them from
// Z_m take d to A d + B dc, with A and B the products and sums of the
// steps' own, and hold as long as each step's d stays within its r, which
// bounds the first d by r' = min(r_1, (r_2 - |B_1| |dc|max) / |A_1|) for
// two, and so on by halves. The skips are of 2^j steps from skipsFrom
// plus multiples of 2^j; each is a fixed function of the reference and the
// view, so the pixels' orbits remain the image's alone.
struct Skip {
    long double ax = 0, ay = 0;  // A
    long double bx = 0, by = 0;  // B
    long double radius = 0;      // r: |d| below it, the skip holds
};

// The share a skip drops of each step, no more than the rounding of the
// single step's own 64-bit mantissa: then a skip is as exact as the steps
// it stands for. A larger one (2^-48 was tried) skips more but loses
// pixels where orbits linger for thousands of steps by a nearly neutral
// point, as in the seahorse valley, and every error then counts.
inline constexpr long double kSkipError = 0x1p-64L;

// Stretches: where the reference passes close to 0 (|Z| < 2^-32, as a
// periodic orbit does once a period), its single step holds only the
// smallest d, so no skip of the table spans it, and a pixel after it would
// climb the table's levels again from wherever it landed. So the steps
// between two such passes are also one skip each, composed step by step,
// where there are at least kShortestStretch of them.
struct Stretch {
    std::size_t from = 0;    // its first step
    std::size_t length = 0;  // its steps
    Skip skip;
};
inline constexpr long double kNearZero = 0x1p-64L;  // |Z|^2
inline constexpr std::size_t kShortestStretch = 4;

// d taken across a skip: A d + B dc.
inline void Take(const Skip& skip, long double dcx, long double dcy, long double& dx, long double& dy)
{
    const long double nx = (skip.ax * dx - skip.ay * dy) + (skip.bx * dcx - skip.by * dcy);
    dy = (skip.ax * dy + skip.ay * dx) + (skip.bx * dcy + skip.by * dcx);
    dx = nx;
}

// a then b, for d within the radius: the skip of both.
Skip Compose(const Skip& a, const Skip& b, long double largestOffset)
{
    Skip both;
    both.ax = b.ax * a.ax - b.ay * a.ay;
    both.ay = b.ax * a.ay + b.ay * a.ax;
    both.bx = (b.ax * a.bx - b.ay * a.by) + b.bx;
    both.by = (b.ax * a.by + b.ay * a.bx) + b.by;
    const long double aSize = sqrtl(a.ax * a.ax + a.ay * a.ay);
    const long double bSize = sqrtl(a.bx * a.bx + a.by * a.by);
    const long double second = (b.radius - bSize * largestOffset) / aSize;
    both.radius = std::min(a.radius, second > 0.0L ? second : 0.0L);
    if (!(both.radius == both.radius)) both.radius = 0.0L;  // 0/0 where A vanishes
    return both;
}

}  // namespace

class DeepReference {
public:
    Funktionstyp kind = Grad2;
    bool julia = false;
    std::int32_t limit = 1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Farbeinstellungen settings;
    // Z_0 ... Z_end of the reference orbit, rounded to 80 bits.
    std::vector<long double> zx, zy;
    // Each column's real part and each row's imaginary part (py from the
    // top) less the reference's: the pixel's C, or its start on the
    // dynamic plane.
    std::vector<long double> columns, rows;
    // Steps skipped at once (see Skip below): skips[0][m] is the single
    // step from Z_m, and skips[j][i] for j >= 1 covers the 2^j steps from
    // Z_(skipsFrom + i 2^j). On the parameter plane skipsFrom is 1: Z_0 = 0,
    // where every orbit starts again after a rebase, holds no skip, and
    // the longest ones then begin right after its single step.
    std::size_t skipsFrom = 0;
    std::vector<std::vector<Skip>> skips;
    std::vector<Stretch> stretches;  // by their first steps
};

Refusal DeepRefusal(const DeepPicture& picture)
{
    const std::optional<KindFacts> facts = FactsOf(picture.kind);
    if (!facts) return "the deep road knows no kind " + std::to_string(static_cast<int>(picture.kind));
    const bool deep = AllKinds::Dispatch(
        picture.kind, []<Funktionstyp K>() { return Kind<K>::deep; }, [] { return false; });
    if (!deep) return "the deep road cannot draw the kind " + std::string(facts->formula) + " yet";
    const Measure measure = MeasureOf(picture);
    if (!measure.numbers) return "a view's edges and C must be decimal numbers";
    if (picture.width < 1 || picture.height < 1) return "an image has at least one pixel each way";
    if (!measure.hasArea) return "a view's left and right edges, and its lower and upper, must differ";
    // 2^16277 is about 10^4900.
    if (measure.depthBits > 16277)
        return "the deep road reaches pixels of 10^-" + std::to_string(kDeepestDecimalExponent) +
               " of the view's largest coordinate, no finer";
    return std::nullopt;
}

long DeepPrecisionBits(const DeepPicture& picture)
{
    return std::max<long>(MeasureOf(picture).depthBits, 0) + 64;
}

namespace {

// The largest |dc| of the view's pixels, an upper bound.
long double LargestOffset(const DeepReference& r)
{
    long double x = 0, y = 0;
    for (const long double c : r.columns) x = std::max(x, fabsl(c));
    for (const long double c : r.rows) y = std::max(y, fabsl(c));
    return sqrtl(x * x + y * y) * (1.0L + 0x1p-50L);
}

// The table of skips: single steps from every Z_m with m < end (the last
// point of the reference is only stepped to), then each level the
// composition of two of the level below, the first from Z_skipsFrom.
void MakeSkips(DeepReference& r, int degree, long double largestOffset)
{
    const std::size_t steps = r.zx.size() - 1;  // Z_0 .. Z_end: end steps
    std::vector<Skip> singles(steps);
    const long double share = 2.0L * kSkipError / (degree - 1);
    for (std::size_t m = 0; m < steps; ++m) {
        // A = n Z^(n-1), B = -1.
        long double px = 1.0L, py = 0.0L;
        for (int i = 1; i < degree; ++i) {
            const long double t = px * r.zx[m] - py * r.zy[m];
            py = px * r.zy[m] + py * r.zx[m];
            px = t;
        }
        Skip& skip = singles[m];
        skip.ax = degree * px;
        skip.ay = degree * py;
        skip.bx = -1.0L;
        skip.by = 0.0L;
        skip.radius = share * sqrtl(r.zx[m] * r.zx[m] + r.zy[m] * r.zy[m]);
    }
    r.skips.push_back(std::move(singles));
    for (std::size_t from = r.skipsFrom; r.skips.back().size() >= from + 2; from = 0) {
        const std::vector<Skip>& below = r.skips.back();
        std::vector<Skip> level((below.size() - from) / 2);
        for (std::size_t i = 0; i < level.size(); ++i)
            level[i] = Compose(below[from + 2 * i], below[from + 2 * i + 1], largestOffset);
        r.skips.push_back(std::move(level));
    }
    const std::vector<Skip>& single = r.skips[0];
    std::size_t start = r.skipsFrom;
    for (std::size_t m = r.skipsFrom; m <= steps; ++m) {
        if (m < steps && !(r.zx[m] * r.zx[m] + r.zy[m] * r.zy[m] < kNearZero)) continue;
        if (m >= start + kShortestStretch) {
            Stretch stretch{start, m - start, single[start]};
            for (std::size_t n = start + 1; n < m; ++n) stretch.skip = Compose(stretch.skip, single[n], largestOffset);
            r.stretches.push_back(stretch);
        }
        start = m + 1;
    }
}

}  // namespace

DeepPicture DeepPictureOf(const Picture& picture, const DeepTexts& texts)
{
    DeepPicture deep;
    deep.kind = picture.kind;
    deep.links = texts.links;
    deep.rechts = texts.rechts;
    deep.unten = texts.unten;
    deep.oben = texts.oben;
    deep.julia = picture.plane.julia;
    deep.cr = texts.cr;
    deep.ci = texts.ci;
    deep.limit = picture.limit;
    deep.width = picture.width;
    deep.height = picture.height;
    deep.settings = picture.settings;
    return deep;
}

bool NeedsDeepRoad(const DeepTexts& texts, std::int32_t width, std::int32_t height)
{
    if (width < 1 || height < 1) return false;
    // Each axis on its own: its spacing against its own largest edge, read
    // at the precision the texts' digits need. A view of no width or height
    // (one point, drawn on purpose) stays on the 80-bit road, where it is
    // drawn exactly; so does any text that is no decimal number, which
    // that road reads or refuses as it always has.
    const auto finer = [](const std::string& low, const std::string& high, std::int32_t pixels) {
        if (!IsDecimalText(low) || !IsDecimalText(high)) return false;
        const mpfr_prec_t bits = std::max(DigitBits(low), DigitBits(high));
        BigReal a(bits), b(bits), span(bits + 64), largest(bits);
        Read(a, low);
        Read(b, high);
        mpfr_sub(span.get(), b.get(), a.get(), MPFR_RNDN);
        mpfr_abs(span.get(), span.get(), MPFR_RNDN);
        if (mpfr_zero_p(span.get())) return false;
        mpfr_div_si(span.get(), span.get(), pixels, MPFR_RNDN);
        mpfr_abs(a.get(), a.get(), MPFR_RNDN);
        mpfr_abs(b.get(), b.get(), MPFR_RNDN);
        mpfr_max(largest.get(), a.get(), b.get(), MPFR_RNDN);
        mpfr_mul_2si(largest.get(), largest.get(), -60, MPFR_RNDN);
        return mpfr_less_p(span.get(), largest.get()) != 0;
    };
    return finer(texts.links, texts.rechts, width) || finer(texts.unten, texts.oben, height);
}

namespace {

// x as a decimal text of `digits` significant digits: plain where its
// exponent is small, else with an exponent.
std::string DecimalText(mpfr_srcptr x, int digits)
{
    if (mpfr_zero_p(x)) return "0";
    mpfr_exp_t exponent = 0;
    char* raw = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits), x, MPFR_RNDN);
    std::string mantissa(raw);
    mpfr_free_str(raw);
    std::string sign;
    if (mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    // The value is 0.mantissa * 10^exponent.
    std::string text;
    if (exponent > 0 && exponent <= 30) {
        if (mantissa.size() <= static_cast<std::size_t>(exponent))
            text = mantissa + std::string(static_cast<std::size_t>(exponent) - mantissa.size(), '0');
        else
            text = mantissa.substr(0, static_cast<std::size_t>(exponent)) + "." +
                   mantissa.substr(static_cast<std::size_t>(exponent));
    } else if (exponent <= 0 && exponent > -30) {
        text = "0." + std::string(static_cast<std::size_t>(-exponent), '0') + mantissa;
    } else {
        text = "0." + mantissa + "e" + std::to_string(exponent);
    }
    return sign + text;
}

}  // namespace

std::variant<DeepEdges, std::string> EdgesAround(const std::string& re, const std::string& im,
                                                 const std::string& width, std::int32_t pixelsWide,
                                                 std::int32_t pixelsHigh)
{
    if (!IsDecimalText(re) || !IsDecimalText(im) || !IsDecimalText(width)) return std::string("the centre and the width must be decimal numbers");
    if (pixelsWide < 1 || pixelsHigh < 1) return std::string("an image has at least one pixel each way");
    const mpfr_prec_t readBits = std::max({DigitBits(re), DigitBits(im), DigitBits(width)});
    BigReal x(readBits), y(readBits), w(readBits);
    Read(x, re);
    Read(y, im);
    Read(w, width);
    if (!(mpfr_sgn(w.get()) > 0) || !mpfr_number_p(w.get())) return std::string("the width must be above 0");
    // Enough bits for the edges to place every pixel to 2^-64 of its spacing.
    long largest = 1;
    for (const BigReal* v : {&x, &y})
        if (!mpfr_zero_p(v->get())) largest = std::max<long>(largest, mpfr_get_exp(v->get()));
    const long spacing = mpfr_get_exp(w.get()) - 32;  // the width over at most 2^31 pixels
    const mpfr_prec_t bits = std::max<mpfr_prec_t>(readBits, largest - spacing + 96);
    if (bits > 20000) return std::string("the deep road reaches pixels of 10^-" + std::to_string(kDeepestDecimalExponent) +
                                         " of the view's largest coordinate, no finer");
    // Read again at that precision, and printed with a few digits fewer
    // than it holds, so that edges of a few digits come out as those digits.
    mpfr_set_prec(x.get(), bits);
    mpfr_set_prec(y.get(), bits);
    mpfr_set_prec(w.get(), bits);
    Read(x, re);
    Read(y, im);
    Read(w, width);
    BigReal half(bits), halfHigh(bits), edge(bits);
    mpfr_div_2ui(half.get(), w.get(), 1, MPFR_RNDN);
    mpfr_mul_si(halfHigh.get(), half.get(), pixelsHigh, MPFR_RNDN);
    mpfr_div_si(halfHigh.get(), halfHigh.get(), pixelsWide, MPFR_RNDN);
    const int digits = static_cast<int>((bits - 16) * 0.30103);
    DeepEdges edges;
    mpfr_sub(edge.get(), x.get(), half.get(), MPFR_RNDN);
    edges.links = DecimalText(edge.get(), digits);
    mpfr_add(edge.get(), x.get(), half.get(), MPFR_RNDN);
    edges.rechts = DecimalText(edge.get(), digits);
    mpfr_sub(edge.get(), y.get(), halfHigh.get(), MPFR_RNDN);
    edges.unten = DecimalText(edge.get(), digits);
    mpfr_add(edge.get(), y.get(), halfHigh.get(), MPFR_RNDN);
    edges.oben = DecimalText(edge.get(), digits);
    return edges;
}

std::uint64_t DeepReferenceBytes(std::int32_t limit)
{
    // Z_0 .. Z_limit, and the skips: the single steps, as many again in
    // the levels above them, and a stretch at most every fifth step.
    const std::uint64_t points = static_cast<std::uint64_t>(std::max(limit, 1)) + 1;
    return points * 2 * sizeof(long double) + points * 2 * sizeof(Skip) + points / 4 * sizeof(Stretch);
}

std::shared_ptr<const DeepReference> MakeDeepReference(const DeepPicture& picture, const std::atomic<bool>* cancel)
{
    if (const Refusal refusal = DeepRefusal(picture)) throw std::invalid_argument(*refusal);
    EnsureExtendedPrecision();
    auto reference = std::make_shared<DeepReference>();
    reference->kind = picture.kind;
    reference->julia = picture.julia;
    reference->limit = picture.limit < 1 ? 1 : picture.limit;  // as the 80-bit road counts it
    reference->width = picture.width;
    reference->height = picture.height;
    reference->settings = picture.settings;

    const mpfr_prec_t bits = DeepPrecisionBits(picture);
    BigReal l(bits), r(bits), u(bits), o(bits), cr(bits), ci(bits);
    Read(l, picture.links);
    Read(r, picture.rechts);
    Read(u, picture.unten);
    Read(o, picture.oben);
    Read(cr, picture.cr);
    Read(ci, picture.ci);

    // The reference: the view's centre, as C or as the orbit's start.
    BigReal cx(bits), cy(bits), step(bits), at(bits);
    mpfr_add(cx.get(), l.get(), r.get(), MPFR_RNDN);
    mpfr_div_2ui(cx.get(), cx.get(), 1, MPFR_RNDN);
    mpfr_add(cy.get(), u.get(), o.get(), MPFR_RNDN);
    mpfr_div_2ui(cy.get(), cy.get(), 1, MPFR_RNDN);

    // Columns: L + px (R - L) / W less the centre; rows: U + (H - py) (O - U) / H.
    mpfr_sub(step.get(), r.get(), l.get(), MPFR_RNDN);
    mpfr_div_si(step.get(), step.get(), picture.width, MPFR_RNDN);
    reference->columns.resize(static_cast<std::size_t>(picture.width));
    for (std::int32_t px = 0; px < picture.width; ++px) {
        mpfr_mul_si(at.get(), step.get(), px, MPFR_RNDN);
        mpfr_add(at.get(), at.get(), l.get(), MPFR_RNDN);
        mpfr_sub(at.get(), at.get(), cx.get(), MPFR_RNDN);
        reference->columns[static_cast<std::size_t>(px)] = mpfr_get_ld(at.get(), MPFR_RNDN);
    }
    mpfr_sub(step.get(), o.get(), u.get(), MPFR_RNDN);
    mpfr_div_si(step.get(), step.get(), picture.height, MPFR_RNDN);
    reference->rows.resize(static_cast<std::size_t>(picture.height));
    for (std::int32_t py = 0; py < picture.height; ++py) {
        mpfr_mul_si(at.get(), step.get(), picture.height - py, MPFR_RNDN);
        mpfr_add(at.get(), at.get(), u.get(), MPFR_RNDN);
        mpfr_sub(at.get(), at.get(), cy.get(), MPFR_RNDN);
        reference->rows[static_cast<std::size_t>(py)] = mpfr_get_ld(at.get(), MPFR_RNDN);
    }

    // Z_{k+1} = Z_k^n - C until it escapes or the limit is reached.
    BigReal zx(bits), zy(bits), px(bits), py(bits), t(bits), t2(bits);
    const BigReal& orbitCr = picture.julia ? cr : cx;
    const BigReal& orbitCi = picture.julia ? ci : cy;
    if (picture.julia) {
        mpfr_set(zx.get(), cx.get(), MPFR_RNDN);
        mpfr_set(zy.get(), cy.get(), MPFR_RNDN);
    } else {
        mpfr_set_zero(zx.get(), 1);
        mpfr_set_zero(zy.get(), 1);
    }
    const int degree = FactsOf(picture.kind)->degree;
    const long double bound = AllKinds::Dispatch(
        picture.kind, []<Funktionstyp K>() { return Kind<K>::escapeBound; }, [] { return 0.0L; });
    reference->zx.reserve(static_cast<std::size_t>(reference->limit) + 1);
    reference->zy.reserve(static_cast<std::size_t>(reference->limit) + 1);
    for (std::int32_t k = 0;; ++k) {
        const long double x = mpfr_get_ld(zx.get(), MPFR_RNDN);
        const long double y = mpfr_get_ld(zy.get(), MPFR_RNDN);
        reference->zx.push_back(x);
        reference->zy.push_back(y);
        // At least one step, which every pixel takes from Z_0: a start on
        // the dynamic plane may lie beyond the escape bound already.
        if (k == reference->limit || (k > 0 && !(x * x + y * y <= bound))) break;
        if (k % 1024 == 1023 && cancel && cancel->load(std::memory_order_relaxed)) return nullptr;
        // p = Z^n by repeated products, then Z = p - C.
        mpfr_set(px.get(), zx.get(), MPFR_RNDN);
        mpfr_set(py.get(), zy.get(), MPFR_RNDN);
        for (int i = 1; i < degree; ++i) {
            mpfr_mul(t.get(), px.get(), zx.get(), MPFR_RNDN);
            mpfr_mul(t2.get(), py.get(), zy.get(), MPFR_RNDN);
            mpfr_sub(t.get(), t.get(), t2.get(), MPFR_RNDN);
            mpfr_mul(t2.get(), px.get(), zy.get(), MPFR_RNDN);
            mpfr_mul(py.get(), py.get(), zx.get(), MPFR_RNDN);
            mpfr_add(py.get(), py.get(), t2.get(), MPFR_RNDN);
            mpfr_set(px.get(), t.get(), MPFR_RNDN);
        }
        mpfr_sub(zx.get(), px.get(), orbitCr.get(), MPFR_RNDN);
        mpfr_sub(zy.get(), py.get(), orbitCi.get(), MPFR_RNDN);
    }
    reference->skipsFrom = picture.julia ? 0 : 1;
    MakeSkips(*reference, degree, picture.julia ? 0.0L : LargestOffset(*reference));
    return reference;
}

namespace {

// A cancel is looked at after this many steps of one orbit.
constexpr std::int32_t kStepsBetweenLooks = 4096;

// One pixel's orbit as its difference d from the reference; dc is the
// difference of its C from the reference's (0 on the dynamic plane, where
// the start differs instead). Nothing when a cancel came first.
template <Funktionstyp K>
std::optional<DeepPixel> Follow(const DeepReference& r, long double dcx, long double dcy, long double dx,
                                long double dy, const std::atomic<bool>* cancel)
{
    const long double* zx = r.zx.data();
    const long double* zy = r.zy.data();
    const std::size_t end = r.zx.size() - 1;
    const std::int32_t limit = r.limit;
    std::size_t k = 0;
    const std::size_t levels = r.skips.size();
    const std::size_t from = r.skipsFrom;
    const std::vector<Stretch>& stretches = r.stretches;
    std::size_t stretch = 0;  // the first stretch from Z_k on, and its first step
    std::size_t stretchFrom = stretches.empty() ? SIZE_MAX : stretches[0].from;
    std::int32_t nextLook = kStepsBetweenLooks;
    for (std::int32_t count = 1;; ++count) {
        // The stretch from Z_k where one starts there and holds for this d,
        // else the longest skip from Z_k that holds and ends before the
        // limit and the reference's end. None holds where the single step's
        // radius does not: each skip's radius is at most its first step's.
        // The levels above the trailing zeros of k's offset from skipsFrom
        // start elsewhere.
        const long double size = dx * dx + dy * dy;
        while (stretchFrom < k)
            stretchFrom = ++stretch < stretches.size() ? stretches[stretch].from : SIZE_MAX;
        if (stretchFrom == k && size < stretches[stretch].skip.radius * stretches[stretch].skip.radius &&
            count - 1 + static_cast<std::int64_t>(stretches[stretch].length) < limit) {
            Take(stretches[stretch].skip, dcx, dcy, dx, dy);
            k += stretches[stretch].length;
            count += static_cast<std::int32_t>(stretches[stretch].length) - 1;
        } else {
            std::size_t level = levels;
            const std::size_t offset = k - from;
            if (k < end && k >= from && levels > 1 && size < r.skips[0][k].radius * r.skips[0][k].radius) {
                level = offset == 0 ? levels : std::min<std::size_t>(std::countr_zero(offset) + 1, levels);
                while (level-- > 1) {
                    const std::size_t length = std::size_t{1} << level;
                    if (k + length > end || count - 1 + static_cast<std::int64_t>(length) >= limit) continue;
                    const Skip& skip = r.skips[level][offset >> level];
                    if (size < skip.radius * skip.radius) break;
                }
            }
            if (level >= 1 && level < levels) {
                Take(r.skips[level][offset >> level], dcx, dcy, dx, dy);
                const std::size_t length = std::size_t{1} << level;
                k += length;
                count += static_cast<std::int32_t>(length) - 1;
            } else {
                // f(Z + d) - C' = f(Z) - C + (f(Z + d) - f(Z)) - (C' - C).
                Kind<K>::PerturbedStep(zx[k], zy[k], dx, dy);
                dx -= dcx;
                dy -= dcy;
                ++k;
            }
        }
        const long double x = zx[k] + dx;
        const long double y = zy[k] + dy;
        const long double m = x * x + y * y;
        if (!(m <= Kind<K>::escapeBound)) return DeepPixel{count == limit, count};
        if (count == limit) return DeepPixel{true, count};
        if (m < dx * dx + dy * dy || k == end) {
            dx = x - zx[0];
            dy = y - zy[0];
            k = 0;
            stretch = 0;
            stretchFrom = stretches.empty() ? SIZE_MAX : stretches[0].from;
        }
        if (count >= nextLook) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
            nextLook = count + kStepsBetweenLooks;
        }
    }
}

std::optional<DeepPixel> IteratePixel(const DeepReference& r, std::int32_t px, std::int32_t py,
                                      const std::atomic<bool>* cancel)
{
    const long double ox = r.columns[static_cast<std::size_t>(px)];
    const long double oy = r.rows[static_cast<std::size_t>(py)];
    return AllKinds::Dispatch(
        r.kind,
        [&]<Funktionstyp K>() -> std::optional<DeepPixel> {
            if constexpr (Kind<K>::deep) {
                return r.julia ? Follow<K>(r, 0.0L, 0.0L, ox, oy, cancel) : Follow<K>(r, ox, oy, 0.0L, 0.0L, cancel);
            } else {
                throw std::invalid_argument("the deep road cannot draw this kind");
            }
        },
        []() -> std::optional<DeepPixel> { throw std::invalid_argument("the deep road knows no such kind"); });
}

}  // namespace

DeepPixel DeepIteratePixel(const DeepReference& reference, std::int32_t px, std::int32_t py)
{
    EnsureExtendedPrecision();
    return *IteratePixel(reference, px, py, nullptr);
}

std::optional<ScanStop> DeepScanColours(const DeepReference& reference, std::int64_t first, std::span<TColor> out,
                                        const ScanOptions& options)
{
    constexpr std::int64_t kRun = 64;
    const std::int64_t end = first + static_cast<std::int64_t>(out.size());
    const std::int64_t width = reference.width;
    const ColourBands bands(reference.limit, reference.settings);
    std::atomic<std::int64_t> next{first};
    std::atomic<std::int64_t> unfinished{INT64_MAX};
    const auto worker = [&] {
        EnsureExtendedPrecision();
        for (;;) {
            const std::int64_t runStart = next.fetch_add(kRun, std::memory_order_relaxed);
            if (runStart >= end) return;
            const std::int64_t runEnd = std::min(runStart + kRun, end);
            for (std::int64_t index = runStart; index < runEnd; ++index) {
                const auto px = static_cast<std::int32_t>(index % width);
                const auto py = reference.height - 1 - static_cast<std::int32_t>(index / width);
                const std::optional<DeepPixel> pixel = IteratePixel(reference, px, py, options.cancel);
                if (!pixel) {
                    std::int64_t seen = unfinished.load();
                    while (index < seen && !unfinished.compare_exchange_weak(seen, index)) {
                    }
                    next.store(end);
                    return;
                }
                out[static_cast<std::size_t>(index - first)] = bands.colour(pixel->captive, pixel->count);
            }
            if (options.progress) options.progress->fetch_add(runEnd - runStart, std::memory_order_relaxed);
            if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
                std::int64_t seen = unfinished.load();
                while (runEnd < seen && !unfinished.compare_exchange_weak(seen, runEnd)) {
                }
                next.store(end);
                return;
            }
        }
    };
    int threads = options.threads > 0 ? options.threads : UsableCpus();
    threads = static_cast<int>(std::clamp<std::int64_t>((end - first + kRun - 1) / kRun, 1, std::max(threads, 1)));
    if (options.pool) {
        options.pool->run(threads, worker);
    } else {
        std::vector<std::thread> helpers;
        try {
            for (int i = 1; i < threads; ++i) helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            // fewer workers do the work
        }
        worker();
        for (std::thread& helper : helpers) helper.join();
    }
    const std::int64_t stop = unfinished.load();
    if (stop < end) return ScanStop{stop, true};
    return std::nullopt;
}

}  // namespace quarzblume
