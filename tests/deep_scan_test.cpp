// SPDX-License-Identifier: GPL-3.0-or-later
// The deep road against direct iteration of every pixel in MPFR: views of
// widths 10^-20 to 10^-1000 on both planes and several kinds, by
// Misiurewicz points, on filaments, in the seahorse valley and by the
// boundary on the real axis.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <string>
#include <vector>

#include "engine/banding.h"
#include "engine/big_real.h"
#include "engine/deep_scan.h"
#include "tests/deep_direct.h"

namespace {

using namespace quarzblume;

// The text of x to `digits` significant decimal digits.
std::string Text(const mpfr_t x, int digits)
{
    return ScientificText(x, static_cast<std::size_t>(digits));
}

// A view of the given width (10^-widthExponent) around a centre given as
// MPFR numbers, the height following the size's aspect.
void Around(DeepPicture& p, const mpfr_t cx, const mpfr_t cy, int widthExponent)
{
    const mpfr_prec_t bits = static_cast<mpfr_prec_t>(widthExponent * 3.33 + 200);
    direct::Big half(bits), edge(bits);
    mpfr_set_str(half.v, ("5e-" + std::to_string(widthExponent + 1)).c_str(), 10, MPFR_RNDN);
    const int digits = widthExponent + 25;
    mpfr_sub(edge.v, cx, half.v, MPFR_RNDN);
    p.links = Text(edge.v, digits);
    mpfr_add(edge.v, cx, half.v, MPFR_RNDN);
    p.rechts = Text(edge.v, digits);
    mpfr_mul_si(half.v, half.v, p.height, MPFR_RNDN);
    mpfr_div_si(half.v, half.v, p.width, MPFR_RNDN);
    mpfr_sub(edge.v, cy, half.v, MPFR_RNDN);
    p.unten = Text(edge.v, digits);
    mpfr_add(edge.v, cy, half.v, MPFR_RNDN);
    p.oben = Text(edge.v, digits);
}

// The fixed point of z^n - C near 1, into x and y (at their precision).
void FixedPoint(int n, const std::string& cr, const std::string& ci, mpfr_t x, mpfr_t y)
{
    const mpfr_prec_t bits = mpfr_get_prec(x);
    direct::Big a(bits), b(bits), pa(bits), pb(bits), fa(bits), fb(bits), da(bits), db(bits), t(bits), t2(bits), q(bits);
    direct::Big c(bits), d(bits);
    mpfr_set_str(c.v, cr.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(d.v, ci.c_str(), 10, MPFR_RNDN);
    mpfr_set_si(a.v, 1, MPFR_RNDN);
    mpfr_set_si(b.v, 0, MPFR_RNDN);
    for (int iteration = 0; iteration < 40 + bits / 16; ++iteration) {
        // p = z^(n-1)
        mpfr_set_si(pa.v, 1, MPFR_RNDN);
        mpfr_set_si(pb.v, 0, MPFR_RNDN);
        for (int i = 1; i < n; ++i) {
            mpfr_mul(t.v, pa.v, a.v, MPFR_RNDN);
            mpfr_mul(t2.v, pb.v, b.v, MPFR_RNDN);
            mpfr_sub(t.v, t.v, t2.v, MPFR_RNDN);
            mpfr_mul(t2.v, pa.v, b.v, MPFR_RNDN);
            mpfr_mul(pb.v, pb.v, a.v, MPFR_RNDN);
            mpfr_add(pb.v, pb.v, t2.v, MPFR_RNDN);
            mpfr_set(pa.v, t.v, MPFR_RNDN);
        }
        // f = z p - z - C, f' = n p - 1
        mpfr_mul(fa.v, pa.v, a.v, MPFR_RNDN);
        mpfr_mul(t.v, pb.v, b.v, MPFR_RNDN);
        mpfr_sub(fa.v, fa.v, t.v, MPFR_RNDN);
        mpfr_sub(fa.v, fa.v, a.v, MPFR_RNDN);
        mpfr_sub(fa.v, fa.v, c.v, MPFR_RNDN);
        mpfr_mul(fb.v, pa.v, b.v, MPFR_RNDN);
        mpfr_mul(t.v, pb.v, a.v, MPFR_RNDN);
        mpfr_add(fb.v, fb.v, t.v, MPFR_RNDN);
        mpfr_sub(fb.v, fb.v, b.v, MPFR_RNDN);
        mpfr_sub(fb.v, fb.v, d.v, MPFR_RNDN);
        mpfr_mul_si(da.v, pa.v, n, MPFR_RNDN);
        mpfr_sub_si(da.v, da.v, 1, MPFR_RNDN);
        mpfr_mul_si(db.v, pb.v, n, MPFR_RNDN);
        // z -= f / f' = f conj(f') / |f'|^2
        mpfr_sqr(q.v, da.v, MPFR_RNDN);
        mpfr_sqr(t.v, db.v, MPFR_RNDN);
        mpfr_add(q.v, q.v, t.v, MPFR_RNDN);
        mpfr_mul(t.v, fa.v, da.v, MPFR_RNDN);
        mpfr_mul(t2.v, fb.v, db.v, MPFR_RNDN);
        mpfr_add(t.v, t.v, t2.v, MPFR_RNDN);
        mpfr_div(t.v, t.v, q.v, MPFR_RNDN);
        mpfr_sub(a.v, a.v, t.v, MPFR_RNDN);
        mpfr_mul(t.v, fb.v, da.v, MPFR_RNDN);
        mpfr_mul(t2.v, fa.v, db.v, MPFR_RNDN);
        mpfr_sub(t.v, t.v, t2.v, MPFR_RNDN);
        mpfr_div(t.v, t.v, q.v, MPFR_RNDN);
        mpfr_sub(b.v, b.v, t.v, MPFR_RNDN);
    }
    mpfr_set(x, a.v, MPFR_RNDN);
    mpfr_set(y, b.v, MPFR_RNDN);
}

struct DeepCase {
    std::string what;
    DeepPicture picture;
    // The view's centre escapes before its last pixel does: pixels outlive
    // the centre's orbit.
    bool centreEscapesFirst = false;
};

// The direct count of the view's centre ((L + R) / 2, (U + O) / 2): the
// one pixel of a picture whose pixel (0, 0) lies at (L, O) there.
direct::Pixel Centre(const DeepPicture& p)
{
    const mpfr_prec_t bits = DeepPrecisionBits(p) + 16;
    direct::Big l(bits), r(bits), u(bits), o(bits);
    mpfr_set_str(l.v, p.links.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(r.v, p.rechts.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(u.v, p.unten.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(o.v, p.oben.c_str(), 10, MPFR_RNDN);
    DeepPicture one = p;
    one.width = 1;
    one.height = 1;
    const int digits = static_cast<int>(bits * 0.30103) + 5;
    mpfr_add(l.v, l.v, r.v, MPFR_RNDN);
    mpfr_div_2ui(l.v, l.v, 1, MPFR_RNDN);
    one.links = Text(l.v, digits);
    mpfr_sub(r.v, r.v, l.v, MPFR_RNDN);  // half the width: any width will do
    mpfr_add(r.v, r.v, l.v, MPFR_RNDN);
    one.rechts = Text(r.v, digits);
    mpfr_add(o.v, o.v, u.v, MPFR_RNDN);
    mpfr_div_2ui(o.v, o.v, 1, MPFR_RNDN);
    one.oben = Text(o.v, digits);
    mpfr_sub(u.v, u.v, o.v, MPFR_RNDN);
    mpfr_add(u.v, u.v, o.v, MPFR_RNDN);
    one.unten = Text(u.v, digits);
    return direct::Iterate(one, FactsOf(p.kind)->degree, 10.0L)[0];
}

DeepPicture Picture(Funktionstyp kind, std::int32_t limit, std::int32_t width, std::int32_t height)
{
    DeepPicture p;
    p.kind = kind;
    p.limit = limit;
    p.width = width;
    p.height = height;
    return p;
}

std::vector<DeepCase> Cases()
{
    std::vector<DeepCase> cases;
    constexpr mpfr_prec_t kBits = 4000;
    direct::Big cx(kBits), cy(kBits), t(kBits), w(kBits);
    // z^2: C = -i, where 0 -> i -> -1 + i -> -i -> -1 + i ...: a Misiurewicz
    // point whose neighbourhood looks alike at every depth.
    for (int depth : {20, 50, 100, 300, 1000}) {
        DeepPicture p = Picture(Grad2, 3000, depth >= 300 ? 16 : 24, depth >= 300 ? 12 : 18);
        mpfr_set_si(cx.v, 0, MPFR_RNDN);
        mpfr_set_si(cy.v, -1, MPFR_RNDN);
        Around(p, cx.v, cy.v, depth);
        cases.push_back({"z^2 by the Misiurewicz point -i, 10^-" + std::to_string(depth), p});
    }
    // The seahorse valley, by a point known to 30 digits.
    for (int depth : {20}) {
        DeepPicture p = Picture(Grad2, 30000, 8, 6);
        mpfr_set_str(cx.v, "0.743643887037158704752191506114774", 10, MPFR_RNDN);
        mpfr_set_str(cy.v, "-0.131825904205311970493132056385139", 10, MPFR_RNDN);
        Around(p, cx.v, cy.v, depth);
        cases.push_back({"z^2 in the seahorse valley, 10^-" + std::to_string(depth), p});
    }
    // The seahorse valley three widths to the right of that point, 10^-22:
    // the centre's orbit escapes after 9449 steps, the pixels' after up to
    // 13126, lingering by a nearly neutral fixed point all the while.
    {
        DeepPicture p = Picture(Grad2, 60000, 8, 6);
        mpfr_set_str(cx.v, "0.743643887037158704752491506114774", 10, MPFR_RNDN);
        mpfr_set_str(cy.v, "-0.131825904205311970493132056385139", 10, MPFR_RNDN);
        Around(p, cx.v, cy.v, 22);
        cases.push_back({"z^2 in the seahorse valley where the centre escapes first, 10^-22", p, true});
    }
    // A minibrot of period 47 whole, by the Misiurewicz point -i, 10^-34:
    // its nucleus (Newton's method on Z_47(C) = 0) to 70 digits.
    {
        DeepPicture p = Picture(Grad2, 5000, 16, 12);
        mpfr_set_str(cx.v, "-0.0000000000000000062234319465285062252726116146726651116916001473018900", 10, MPFR_RNDN);
        mpfr_set_str(cy.v, "-0.9999999999999999968945818779912504876111438472459236604227364873129395", 10, MPFR_RNDN);
        Around(p, cx.v, cy.v, 34);
        cases.push_back({"z^2 by a minibrot of period 47, 10^-34", p});
    }
    // The Julia set of C = -i by its repelling fixed point (1 + sqrt(1 - 4i)) / 2,
    // a point of the set at every depth.
    for (int depth : {20, 100, 300}) {
        DeepPicture p = Picture(Grad2, 3000, 16, 12);
        p.julia = true;
        p.cr = "0";
        p.ci = "-1";
        // sqrt(a + bi) = sqrt((|w| + a) / 2) + i sign(b) sqrt((|w| - a) / 2), w = 1 - 4i.
        mpfr_set_si(w.v, 17, MPFR_RNDN);
        mpfr_sqrt(w.v, w.v, MPFR_RNDN);
        mpfr_add_si(t.v, w.v, 1, MPFR_RNDN);
        mpfr_div_2ui(t.v, t.v, 1, MPFR_RNDN);
        mpfr_sqrt(cx.v, t.v, MPFR_RNDN);
        mpfr_sub_si(t.v, w.v, 1, MPFR_RNDN);
        mpfr_div_2ui(t.v, t.v, 1, MPFR_RNDN);
        mpfr_sqrt(cy.v, t.v, MPFR_RNDN);
        mpfr_neg(cy.v, cy.v, MPFR_RNDN);
        mpfr_add_si(cx.v, cx.v, 1, MPFR_RNDN);
        mpfr_div_2ui(cx.v, cx.v, 1, MPFR_RNDN);
        mpfr_div_2ui(cy.v, cy.v, 1, MPFR_RNDN);
        Around(p, cx.v, cy.v, depth);
        cases.push_back({"z^2 Julia set of -i by its fixed point, 10^-" + std::to_string(depth), p});
    }
    // The Julia set of -i seen from 4, where every orbit starts beyond the
    // escape bound: the reference's start too, which must still take its
    // step (a limit that reserves more than it ever fills).
    {
        DeepPicture p = Picture(Grad2, 100000, 8, 6);
        p.julia = true;
        p.cr = "0";
        p.ci = "-1";
        mpfr_set_si(cx.v, 4, MPFR_RNDN);
        mpfr_set_si(cy.v, 0, MPFR_RNDN);
        Around(p, cx.v, cy.v, 20);
        cases.push_back({"z^2 Julia set of -i from beyond the escape bound, 10^-20", p});
    }
    // z^4 and z^6: the tip of the real filament, C = 2^(1/(n-1)), where
    // 0 -> -C -> C^n - C = C, a fixed point.
    for (Funktionstyp kind : {Grad4, Grad6}) {
        const int n = FactsOf(kind)->degree;
        for (int depth : {50, 300}) {
            DeepPicture p = Picture(kind, 2000, 16, 12);
            mpfr_set_si(cx.v, 2, MPFR_RNDN);
            mpfr_rootn_ui(cx.v, cx.v, static_cast<unsigned long>(n - 1), MPFR_RNDN);
            mpfr_set_si(cy.v, 0, MPFR_RNDN);
            Around(p, cx.v, cy.v, depth);
            cases.push_back({"z^" + std::to_string(n) + " at the tip of its real filament, 10^-" +
                                 std::to_string(depth),
                             p});
        }
    }
    // z^3, z^5 and z^7 (the tests' own kind), Julia sets of C = 0.1 + 0.2i
    // by their repelling fixed point near 1, a point of the set at every
    // depth: Newton's method on z^n - z - C.
    for (Funktionstyp kind : {Grad3, Grad5}) {
        const int n = FactsOf(kind)->degree;
        for (int depth : {20, 300}) {
            DeepPicture p = Picture(kind, 3000, 16, 12);
            p.julia = true;
            p.cr = "0.1";
            p.ci = "0.2";
            FixedPoint(n, p.cr, p.ci, cx.v, cy.v);
            Around(p, cx.v, cy.v, depth);
            cases.push_back({"z^" + std::to_string(n) + " Julia set by its fixed point, 10^-" + std::to_string(depth), p});
        }
    }
    return cases;
}

TEST(DeepScan, AgreesWithDirectIterationOfEveryPixel)
{
    for (const DeepCase& c : Cases()) {
        const DeepPicture& p = c.picture;
        ASSERT_EQ(DeepRefusal(p), std::nullopt) << c.what;
        const std::vector<direct::Pixel> expected = direct::Iterate(p, FactsOf(p.kind)->degree, 10.0L);
        const auto reference = MakeDeepReference(p);
        std::vector<bool> differs(expected.size());
        int differing = 0, escaped = 0, longest = 0;
        for (std::int32_t py = 0; py < p.height; ++py) {
            for (std::int32_t px = 0; px < p.width; ++px) {
                const DeepPixel deep = DeepIteratePixel(*reference, px, py);
                const direct::Pixel& want = expected[static_cast<std::size_t>(py * p.width + px)];
                const bool same = deep.captive == want.captive && deep.count == want.count;
                differs[static_cast<std::size_t>(py * p.width + px)] = !same;
                if (!same && differing < 3)
                    std::cout << "  " << px << "," << py << ": deep " << deep.captive << " " << deep.count << ", direct "
                              << want.captive << " " << want.count << "\n";
                differing += !same;
                escaped += !want.captive;
                longest = std::max(longest, want.captive ? 0 : want.count);
            }
        }
        // At least 99.9 % alike, and never a 3 x 3 block that differs: a glitch.
        EXPECT_LE(differing * 1000, p.width * p.height) << c.what << ": " << differing << " pixels differ";
        int glitches = 0;
        for (std::int32_t py = 1; py + 1 < p.height; ++py)
            for (std::int32_t px = 1; px + 1 < p.width; ++px) {
                bool block = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) block = block && differs[(py + dy) * p.width + px + dx];
                glitches += block;
            }
        EXPECT_EQ(glitches, 0) << c.what << ": 3 x 3 blocks of differing pixels";
        // The view is of the boundary: some pixels escape, late.
        EXPECT_GT(escaped, 0) << c.what;
        if (c.centreEscapesFirst) {
            const direct::Pixel centre = Centre(p);
            EXPECT_FALSE(centre.captive) << c.what;
            EXPECT_LT(centre.count, longest) << c.what;
            std::cout << c.what << ": the centre escapes after " << centre.count << " steps\n";
        }
        std::cout << c.what << ": " << escaped << " of " << p.width * p.height << " escape, the last after "
                  << longest << " steps; " << differing << " differ\n";
    }
}

// The colours are the image's alone: any number of threads, any parts.
TEST(DeepScan, ColoursDoNotDependOnThreadsOrParts)
{
    DeepPicture p = Picture(Grad2, 2000, 40, 30);
    p.links = "-0.0000000000000000000000000000005";
    p.rechts = "0.0000000000000000000000000000005";
    p.unten = "-1.000000000000000000000000000000375";
    p.oben = "-0.999999999999999999999999999999625";
    const auto reference = MakeDeepReference(p);
    std::vector<TColor> whole(40 * 30);
    ASSERT_EQ(DeepScanColours(*reference, 0, whole, ScanOptions{1}), std::nullopt);
    const ColourBands bands(p.limit, p.settings);
    for (std::int64_t i = 0; i < 40 * 30; ++i) {
        const DeepPixel pixel = DeepIteratePixel(*reference, static_cast<std::int32_t>(i % 40),
                                                 29 - static_cast<std::int32_t>(i / 40));
        ASSERT_EQ(whole[static_cast<std::size_t>(i)], bands.colour(pixel.captive, pixel.count)) << i;
    }
    for (int threads : {2, 5}) {
        std::vector<TColor> parts(40 * 30);
        for (std::int64_t first = 0; first < 40 * 30; first += 7 * 40) {
            const std::size_t count = std::min<std::size_t>(7 * 40, parts.size() - first);
            ASSERT_EQ(DeepScanColours(*reference, first, std::span(parts).subspan(first, count), ScanOptions{threads}),
                      std::nullopt);
        }
        EXPECT_EQ(parts, whole) << threads << " threads";
    }
}

TEST(DeepScan, RefusesWhatItCannotDraw)
{
    DeepPicture good = Picture(Grad2, 100, 4, 3);
    good.links = "-2";
    good.rechts = "2";
    good.unten = "-1.5";
    good.oben = "1.5";
    EXPECT_EQ(DeepRefusal(good), std::nullopt);
    good.links = "-2.";  // a point without digits after it is a number still
    good.unten = "-.15e+1";
    EXPECT_EQ(DeepRefusal(good), std::nullopt);
    struct Case {
        const char* what;
        void (*change)(DeepPicture&);
    };
    const Case cases[] = {
        {"the exponential kind", [](DeepPicture& p) { p.kind = Expo; }},
        {"a kind code of none", [](DeepPicture& p) { p.kind = Funktionstyp{9}; }},
        {"a hexadecimal edge", [](DeepPicture& p) { p.links = "0x1p-3"; }},
        {"an infinite edge", [](DeepPicture& p) { p.oben = "inf"; }},
        {"an edge with a blank", [](DeepPicture& p) { p.rechts = "2 "; }},
        {"a C that is no number", [](DeepPicture& p) { p.ci = "i"; }},
        {"an exponent without digits", [](DeepPicture& p) { p.links = "-2e"; }},
        {"an exponent of seven digits", [](DeepPicture& p) { p.unten = "-1.5e0000001"; }},
        {"two points", [](DeepPicture& p) { p.oben = "1.5.0"; }},
        {"two signs", [](DeepPicture& p) { p.links = "--2"; }},
        {"a point alone", [](DeepPicture& p) { p.cr = "."; }},
        {"a million digits and one more", [](DeepPicture& p) { p.rechts = "2." + std::string(1 << 20, '0'); }},
        {"no width", [](DeepPicture& p) { p.rechts = "-2.0"; }},
        {"no pixels", [](DeepPicture& p) { p.height = 0; }},
        {"deeper than the differences reach", [](DeepPicture& p) {
             p.links = "1";
             p.rechts = "1." + std::string(4950, '0') + "1";
         }},
    };
    for (const Case& c : cases) {
        DeepPicture p = good;
        c.change(p);
        EXPECT_NE(DeepRefusal(p), std::nullopt) << c.what;
        EXPECT_THROW(MakeDeepReference(p), std::invalid_argument) << c.what;
    }
}

}  // namespace
