// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/box_proof.h"
#include "engine/faults.h"
#include "engine/fpu_mode.h"
#include "engine/scan.h"
#include "engine/scan_loops.h"
#include "tests/kind_z7.h"
#include "tests/literal_scan.h"
#include "tests/vector_surface.h"

using namespace quarzblume;

// The box scan test hands the literal pixels and the surface's pixels to one comparison with no
// translation of the marker. If the two values differed, each pixel left unset on both sides after
// a fault would count as a difference.
static_assert(VectorSurface::kUnset == literal::Image::kUnset, "unset pixels compare as they are");
using detail::BoxFate;
using detail::Interval;
using detail::PixelBox;

namespace {

// Each kind listed here needs a box proof, because ForPolynomial reports a failure for one
// without.
constexpr Funktionstyp kPolynomials[] = {Grad2, Grad3, Grad4, Grad5, Grad6};

// Turns a kind known only at run time into the template argument K and calls fn with it. K appears
// in no parameter of fn, so it cannot be deduced and the call has to name operator() explicitly.
// The constexpr test keeps fn from being instantiated for kinds without a proof; such a kind fails
// the test instead of passing unnoticed. A return or a failed ASSERT inside fn leaves only that
// one call, so the caller's loop goes on with its next case.
template <typename Fn>
void ForPolynomial(Funktionstyp kind, Fn&& fn)
{
    detail::DispatchKind(kind, [&]<Funktionstyp K>() {
        if constexpr (detail::HasBoxProof<K>) fn.template operator()<K>();
        else ADD_FAILURE() << "kind " << kind << " has no box proof";
    });
}

// An interval of one point is that point's value after every operation, so
// a step on such intervals must give the step's own values, bit for bit:
// the intervals follow the very operations of the pixels' orbits.
TEST(BoxProof, StepsOnSinglePointsAreThePointsSteps)
{
    // Comes before the first long double operation: the exact comparisons below leave no room for
    // a change of rounding precision between the two calculations.
    EnsureExtendedPrecision();
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> part(-1.3, 1.3);
    for (Funktionstyp kind : kPolynomials) {
        ForPolynomial(kind, [&]<Funktionstyp K>() {
            for (int i = 0; i < 2000; ++i) {
                // A double carries 53 significant bits, a long double of the x87 format 64. The
                // second draw, scaled by 2^-40, fills the bits below the first one's last place,
                // so the starts also exercise roundings that plain doubles would not.
                const long double x0 = part(random) + part(random) * 0x1p-40L, y0 = part(random);
                const long double cr = part(random), ci = part(random) * 0x1p-20L;
                long double x = x0, y = y0;
                Interval ix{x0, x0}, iy{y0, y0};
                // Both states advance in place and are compared only after the third step, so a
                // deviation in an earlier step is carried on through the later ones.
                for (int step = 0; step < 3; ++step) {
                    detail::Step<K>(x, y, cr, ci);
                    Kind<K>::Step(ix, iy, Interval{cr, cr}, Interval{ci, ci});
                }
                // A NaN is unequal even to itself, so the comparison below would fail for an
                // overflowed orbit although both sides agree.
                if (!(std::isfinite(x) && std::isfinite(y))) continue;
                ASSERT_TRUE(ix.lo == x && ix.hi == x && iy.lo == y && iy.hi == y)
                    << "kind " << kind << " at " << double(x0) << ", " << double(y0);
            }
        });
    }
}

// One interval operation on boxes holds every pair of points' rounded
// result, x * x (one variable squared) never below 0.
TEST(BoxProof, OperationsHoldEveryPairOfPoints)
{
    EnsureExtendedPrecision();
    // The signs matter for products, whose extremes come from different corners: -1.5..0.25 times
    // -2..-1 runs from 0.25 * -2 = -0.5 to -1.5 * -2 = 3. The boxes straddle 0, lie on either side
    // of it, start just below it and consist of 0 alone.
    const Interval boxes[] = {{-1.5L, 0.25L}, {0.1L, 0.3L}, {-2.0L, -1.0L}, {-1e-30L, 3.0L}, {0.0L, 0.0L}};
    for (const Interval& a : boxes) {
        const Interval square = a * a;
        EXPECT_GE(square.lo, 0.0L);
        for (const Interval& box : boxes) {
            // Without the copy, a and b would be the same object whenever both loops reach the
            // same box, and a * b would count as a square. For -1.5..0.25 that square starts at 0,
            // yet the pair p = -1.5, q = 0.25 has the product -0.375.
            const Interval b = box;  // another variable, though maybe of the same values
            const Interval sum = a + b, difference = a - b, product = a * b, scaled = 3.0L * a;
            for (int i = 0; i <= 16; ++i) {
                for (int j = 0; j <= 16; ++j) {
                    const long double p = a.lo + (a.hi - a.lo) * i / 16, q = b.lo + (b.hi - b.lo) * j / 16;
                    // The width hi - lo is rounded, so a computed grid point, the last one above
                    // all, can land just beyond the box, where the intervals promise nothing.
                    if (p < a.lo || p > a.hi || q < b.lo || q > b.hi) continue;
                    // The points' results are rounded too. Rounding never reverses an order, so
                    // bounds rounded in the same way still enclose them.
                    EXPECT_TRUE(sum.lo <= p + q && p + q <= sum.hi);
                    EXPECT_TRUE(difference.lo <= p - q && p - q <= difference.hi);
                    EXPECT_TRUE(product.lo <= p * q && p * q <= product.hi);
                    EXPECT_TRUE(scaled.lo <= 3.0L * p && 3.0L * p <= scaled.hi);
                    EXPECT_TRUE(square.lo <= p * p && p * p <= square.hi);
                }
            }
        }
    }
    // The square would be 1e8000, far above the largest long double of about 1.19e4932.
    const Interval huge{1e4000L, 1e4000L};
    EXPECT_FALSE(detail::IsFiniteInterval(huge * huge)) << "an overflow leaves an infinite bound";
    // The right-hand box reaches from 1 to infinity, because huge.hi * huge.hi overflows. One
    // corner product is then 0 times infinity, a NaN, which a careless minimum or maximum could
    // drop and leave the finite result 0..0.
    const Interval endless = Interval{0.0L, 0.0L} * Interval{1.0L, huge.hi * huge.hi};
    EXPECT_FALSE(detail::IsFiniteInterval(endless)) << "0 times infinity hides nowhere";
}

// One box with its expected verdict, used for the interval proof and the disc proof alike. With
// julia false, x and y span C, the orbits start at 0, and cr and ci are not read.
struct BoxCase {
    std::string name;
    Funktionstyp kind;
    bool julia;
    long double cr, ci;  // the dynamic plane's C
    Interval x, y;       // the box of the pixels' C, or of their start
    std::int32_t limit;
    // What the proof is expected to find: 0 nothing, 1 one count, 2 a range
    // of counts, 3 captive.
    int expected;
};

// Captive is asked first because a fate can be captive and carry a range of counts as well, when
// some pixels escape and others reach the limit. Such a mixed fate is class 3 too.
int FateClass(const std::optional<BoxFate>& fate)
{
    if (!fate) return 0;
    if (fate->captive) return 3;
    return fate->least == fate->most ? 1 : 2;
}

// Boxes across the escape bound, component edges, filaments and band
// thresholds, on both planes. Whatever a proof says must hold for every
// pixel of a grid of points inside the box (its edges included), each
// iterated literally.
TEST(BoxProof, EveryPixelOfAProvedBoxHasItsFate)
{
    EnsureExtendedPrecision();
    // Captive means only that no escape came within the limit, which is why a box near C = 1.6
    // counts as captive at limit 3. The overflowing box must stay unproved: 1e2470 squared is
    // 1e4940, beyond the long double range.
    const std::vector<BoxCase> cases = {
        {"far outside, one count", Grad2, false, 0, 0, {2.6L, 2.7L}, {0.5L, 0.6L}, 100, 1},
        {"across the escape bound", Grad2, false, 0, 0, {2.9L, 3.4L}, {0.0L, 0.2L}, 100, 2},
        {"main cardioid's middle", Grad2, false, 0, 0, {0.0L, 0.05L}, {0.0L, 0.05L}, 10000, 3},
        {"period-2 disc", Grad2, false, 0, 0, {0.98L, 1.02L}, {-0.02L, 0.02L}, 10000, 3},
        {"across the cardioid's edge", Grad2, false, 0, 0, {-0.3L, -0.2L}, {-0.05L, 0.05L}, 1000, 0},
        {"the filament to 2", Grad2, false, 0, 0, {1.6L, 1.9L}, {-0.01L, 0.01L}, 1000, 0},
        {"limit reached first", Grad2, false, 0, 0, {1.6L, 1.65L}, {0.3L, 0.35L}, 3, 3},
        {"dynamic plane, outside", Grad2, true, 0.5L, 0, {1.8L, 1.9L}, {1.0L, 1.1L}, 40, 1},
        {"dynamic plane, inside", Grad2, true, 0.5L, 0, {-0.1L, 0.1L}, {-0.1L, 0.1L}, 10000, 3},
        {"rabbit, inside", Grad2, true, 0.123L, 0.745L, {-0.05L, 0.05L}, {-0.05L, 0.05L}, 1000, 3},
        {"rabbit, across its edge", Grad2, true, 0.123L, 0.745L, {0.2L, 0.5L}, {-0.2L, 0.2L}, 1000, 0},
        {"z^3 outside", Grad3, false, 0, 0, {1.5L, 1.6L}, {1.5L, 1.6L}, 100, 1},
        {"z^3 inside", Grad3, false, 0, 0, {-0.05L, 0.05L}, {-0.05L, 0.05L}, 5000, 3},
        {"z^4 Julia inside", Grad4, true, 0.3L, -0.2L, {-0.1L, 0.1L}, {-0.1L, 0.1L}, 2000, 3},
        {"z^5 across its edge", Grad5, false, 0, 0, {0.8L, 1.2L}, {-0.2L, 0.2L}, 500, 0},
        {"z^6 inside", Grad6, false, 0, 0, {-0.05L, 0.05L}, {-0.05L, 0.05L}, 5000, 3},
        {"z^6 Julia outside", Grad6, true, -0.6L, 0.25L, {1.4L, 1.45L}, {0.0L, 0.05L}, 80, 1},
        {"overflowing", Grad2, false, 0, 0, {1e2470L, 2e2470L}, {0.0L, 1.0L}, 100, 0},
    };
    for (const BoxCase& c : cases) {
        ForPolynomial(c.kind, [&]<Funktionstyp K>() {
            // The members are the start's two parts, then C's two parts. On the dynamic plane the
            // start is a range and C a single point; on the parameter plane it is the other way
            // round.
            const PixelBox box = c.julia ? PixelBox{c.x, c.y, {c.cr, c.cr}, {c.ci, c.ci}}
                                         : PixelBox{{0.0L, 0.0L}, {0.0L, 0.0L}, c.x, c.y};
            const std::optional<BoxFate> fate = detail::FollowBox<K>(box, c.limit, 1000);
            // Checked before the early return, so a proof that stops finding an expected fate
            // fails here instead of skipping the grid.
            EXPECT_EQ(FateClass(fate), c.expected) << c.name;
            if (!fate) return;
            constexpr int kSide = 24;
            for (int i = 0; i <= kSide; ++i) {
                for (int j = 0; j <= kSide; ++j) {
                    // The last point is taken from the bound itself, since the rounded formula
                    // might miss the box's edge by a little. With 24 divisions, 25 x 25 = 625
                    // points are iterated.
                    const long double px = i == kSide ? c.x.hi : c.x.lo + (c.x.hi - c.x.lo) * i / kSide;
                    const long double py = j == kSide ? c.y.hi : c.y.lo + (c.y.hi - c.y.lo) * j / kSide;
                    const literal::OrbitResult o = c.julia ? literal::Iterate(c.limit, c.kind, c.cr, c.ci, px, py)
                                                           : literal::Iterate(c.limit, c.kind, px, py, 0.0L, 0.0L);
                    ASSERT_FALSE(o.fault) << c.name;
                    if (o.captive) {
                        ASSERT_TRUE(fate->captive) << c.name << " at " << double(px) << ", " << double(py);
                    } else {
                        // A least count of 0 stands for a fate without escapes, so no escaping
                        // pixel may turn up in such a box.
                        ASSERT_TRUE(fate->least != 0 && fate->least <= o.count && o.count <= fate->most)
                            << c.name << ": count " << o.count << " at " << double(px) << ", " << double(py);
                    }
                }
            }
        });
    }
}

// Boxes near component edges, where the intervals lose too much: a disc
// proof of captivity must hold for every pixel iterated literally.
TEST(BoxProof, DiscsProveOnlyCaptiveBoxes)
{
    EnsureExtendedPrecision();
    // The discs can prove captivity and nothing else, so a box lying wholly outside is expected to
    // give 0 here, not a count.
    const std::vector<BoxCase> cases = {
        {"outer cardioid", Grad2, false, 0, 0, {0.42L, 0.424L}, {0.296L, 0.3L}, 10000, 3},
        {"rabbit's outer part", Grad2, true, 0.123L, 0.745L, {-0.5L, -0.48L}, {-0.5L, -0.48L}, 10000, 3},
        {"z^3, off the middle", Grad3, false, 0, 0, {-0.42L, -0.40L}, {-0.32L, -0.30L}, 10000, 3},
        {"z^5 inside", Grad5, true, 0.3L, -0.2L, {-0.2L, 0.0L}, {0.0L, 0.2L}, 10000, 3},
        {"across the cardioid's edge", Grad2, false, 0, 0, {-0.3L, -0.2L}, {-0.05L, 0.05L}, 1000, 0},
        {"the filament to 2", Grad2, false, 0, 0, {1.6L, 1.9L}, {-0.01L, 0.01L}, 1000, 0},
        {"outside", Grad4, false, 0, 0, {1.2L, 1.3L}, {0.0L, 0.1L}, 1000, 0},
        {"overflowing", Grad2, false, 0, 0, {1e2470L, 2e2470L}, {0.0L, 1.0L}, 100, 0},
    };
    for (const BoxCase& c : cases) {
        ForPolynomial(c.kind, [&]<Funktionstyp K>() {
            const PixelBox box = c.julia ? PixelBox{c.x, c.y, {c.cr, c.cr}, {c.ci, c.ci}}
                                         : PixelBox{{0.0L, 0.0L}, {0.0L, 0.0L}, c.x, c.y};
            const bool proved = detail::ProvedCaptiveByDiscs<K>(box, c.limit, 4000);
            // The yes or no is mapped to the classes 3 and 0 so that the cases can share BoxCase.
            EXPECT_EQ(proved ? 3 : 0, c.expected) << c.name;
            if (!proved) return;
            constexpr int kSide = 12;
            for (int i = 0; i <= kSide; ++i) {
                for (int j = 0; j <= kSide; ++j) {
                    const long double px = i == kSide ? c.x.hi : c.x.lo + (c.x.hi - c.x.lo) * i / kSide;
                    const long double py = j == kSide ? c.y.hi : c.y.lo + (c.y.hi - c.y.lo) * j / kSide;
                    const literal::OrbitResult o = c.julia ? literal::Iterate(c.limit, c.kind, c.cr, c.ci, px, py)
                                                           : literal::Iterate(c.limit, c.kind, px, py, 0.0L, 0.0L);
                    ASSERT_TRUE(o.captive && !o.fault) << c.name << " at " << double(px) << ", " << double(py);
                }
            }
        });
    }
}

// The colour of a fate: one band's counts share it, black joins only black.
TEST(BoxProof, OneColourOnlyWhereTheBandsGiveOne)
{
    const ColourBands bands(1000, Farbeinstellungen{});  // floors 200, 150, 100, 50
    // A floor belongs to the band below it: 51..100 is one colour, but 100..101 crosses into the
    // next. A captive fate with the range 990..999 mixes black with a band's colour and so has no
    // single one.
    const struct {
        BoxFate fate;
        std::optional<TColor> colour;
    } cases[] = {
        {{false, 7, 7}, clMedGray},
        {{false, 7, 8}, std::nullopt},  // contour lines by parity
        {{false, 51, 100}, clCream},
        {{false, 100, 101}, std::nullopt},
        {{false, 201, 999}, clYellow},
        {{true, 0, 0}, clBlack},
        {{true, 990, 999}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::OneColour(c.fate, bands), c.colour) << c.fate.least << ".." << c.fate.most;
}

// Where the scan tries boxes first: the polynomial kinds, on images large
// enough, on the dynamic plane from limit 200.
TEST(BoxScan, ChosenWhereItPays)
{
    const Ausschnitt view{-2.0L, 2.0L, -1.5L, 1.5L};
    // The cases pin both sides of each condition: 320 x 240 (76800 pixels) qualifies and 1000 x 60
    // (60000) does not; on the dynamic plane limit 200 qualifies and 199 does not, while on the
    // parameter plane 20 is enough.
    const struct {
        std::int32_t width, height, limit;
        Funktionstyp kind;
        Plane plane;
        bool boxes;
    } cases[] = {
        {320, 240, 100, Grad2, Plane::Parameter(), true},
        {320, 240, 20, Grad6, Plane::Parameter(), true},
        {160, 120, 100, Grad2, Plane::Parameter(), false},
        {1000, 60, 100, Grad2, Plane::Parameter(), false},
        {320, 240, 100, Expo, Plane::Parameter(), false},
        {320, 240, 199, Grad2, Plane::Dynamic(0.5L, 0), false},
        {320, 240, 200, Grad3, Plane::Dynamic(0.5L, 0), true},
        {320, 240, 200, Expo, Plane::Dynamic(0.5L, 0), false},
    };
    for (const auto& c : cases) {
        const ScanGrid grid = MakeScanGrid(view, c.width, c.height);
        const Picture picture{c.plane, c.kind, view, c.limit, c.width, c.height, {}};
        const detail::SharedWork whole{0, std::int64_t{c.width} * c.height, 0, nullptr, nullptr};
        detail::SplitGrid split;
        // Only the choice is examined; no pixel is computed here.
        EXPECT_EQ(detail::ChooseLoops<AllKinds>(picture, grid, whole, split).boxes, c.boxes)
            << c.width << "x" << c.height << ", limit " << c.limit << ", kind " << c.kind;
    }
}

struct BoxImage {
    std::string name;
    Ausschnitt view;
    std::int32_t limit;
    Funktionstyp kind;
    Plane plane;
    Farbeinstellungen settings{};
};

// Images large enough for the box phase, 320 x 240: every pixel the box
// phase colours has the literal scan's colour (and it colours some), and
// the whole scan matches the literal scan, on 1, 2 and 5 threads, whole
// and in ranges that start and end inside rows.
TEST(BoxScan, MatchesTheLiteralScanOnAnyNumberOfThreads)
{
    constexpr std::int32_t kWidth = 320, kHeight = 240;
    // At limit 500 the contour lines, where neighbouring counts differ in colour, end at count 10
    // instead of 25, so more boxes with a range of counts get one colour.
    Farbeinstellungen wideBands;  // bands from 2 % of the limit: many counts share a colour
    wideBands.hoehenlinien = 2;
    wideBands.bereich3 = 4;
    // In the overflow image a row is about 4.2e2464 high. The squared modulus overflows once y
    // passes about 1.09e2466, the root of the largest long double, which lies between rows 26 and
    // 27.
    std::vector<BoxImage> images = {
        {"start-up plane", {-1.5L, 2.5L, -1.5L, 1.5L}, 2000, Grad2, Plane::Parameter()},
        {"start-up plane, wide bands", {-1.5L, 2.5L, -1.5L, 1.5L}, 500, Grad2, Plane::Parameter(), wideBands},
        {"period-2 disc's edge", {0.9L, 1.4L, -0.2L, 0.2L}, 3000, Grad2, Plane::Parameter()},
        {"rabbit", {-2.0L, 2.0L, -1.5L, 1.5L}, 300, Grad2, Plane::Dynamic(0.123L, 0.745L)},
        {"mirrored", {2.5L, -1.5L, 1.5L, -1.5L}, 200, Grad2, Plane::Parameter()},
        // Rows 0 .. 26 escape at once, row 27 overflows the squared modulus.
        {"overflow above proved rows", {-3.0L, 3.0L, -3.0L, 1e2467L}, 100, Grad2, Plane::Parameter()},
    };
    for (Funktionstyp kind : {Grad3, Grad4, Grad5, Grad6}) {
        images.push_back({"parameter plane kind " + std::to_string(kind), {-1.6L, 1.6L, -1.2L, 1.2L}, 300, kind,
                          Plane::Parameter(), wideBands});
        // The limit of 300 has to stay at 200 or above, or the dynamic plane would not go through
        // the box phase.
        images.push_back({"dynamic plane kind " + std::to_string(kind), {-1.6L, 1.6L, -1.2L, 1.2L}, 300, kind,
                          Plane::Dynamic(-0.6L, 0.25L)});
    }
    WorkerPool pool(4);
    for (const BoxImage& c : images) {
        const literal::Image expected =
            literal::Scan(kWidth, kHeight, c.view.links, c.view.rechts, c.view.unten, c.view.oben, c.limit, c.kind,
                          {c.plane.julia, c.plane.cr, c.plane.ci}, c.settings);
        // Scan indices count rows from the bottom, the literal image stores them from the top:
        // index 0 maps to row 239, element 76480, and index 320 to row 238, element 76160.
        const auto literalAt = [&](std::int64_t index) {
            const std::int64_t py = kHeight - 1 - index / kWidth;
            return expected.pixels[static_cast<std::size_t>(py * kWidth + index % kWidth)];
        };
        // The first scan index the literal iteration left unset, or 76800 if it drew everything.
        // In the overflow image it is 27 * 320 = 8640, the start of row 27.
        const std::int64_t end = [&] {
            std::int64_t i = 0;
            while (i < std::int64_t{kWidth} * kHeight && literalAt(i) != literal::Image::kUnset) ++i;
            return i;
        }();

        // The box phase alone, on the whole image.
        const ScanGrid grid = MakeScanGrid(c.view, kWidth, kHeight);
        const Picture picture{c.plane, c.kind, c.view, c.limit, kWidth, kHeight, c.settings};
        {
            const detail::SharedWork whole{0, std::int64_t{kWidth} * kHeight, 0, nullptr, nullptr};
            detail::SplitGrid split;
            EXPECT_TRUE(detail::ChooseLoops<AllKinds>(picture, grid, whole, split).boxes)
                << c.name << ": the scans below go through the box phase";
        }
        const ColourBands bands(c.limit, c.settings);
        std::vector<TColor> colours(std::size_t{kWidth} * kHeight);
        // The flags tell which colours were written; a zero in colours alone could be an untouched
        // pixel or a black one.
        std::vector<std::uint8_t> proved(colours.size());
        detail::BoxWork boxes{0, 0, 0, 0, 0, proved};
        // The tiles have to be laid before a worker runs, since run takes its work from boxes.
        detail::LayTiles(boxes, grid, static_cast<std::int64_t>(colours.size()));
        ForPolynomial(c.kind, [&]<Funktionstyp K>() {
            detail::BoxWorker<K>(boxes, nullptr, nullptr, picture, grid, colours, bands).run();
        });
        std::int64_t provedPixels = 0, wrong = 0;
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(proved.size()); ++i) {
            if (!proved[i]) continue;
            ++provedPixels;
            // A box coloured at or beyond the literal scan's stop is wrong whatever its colour,
            // because the image ends there.
            wrong += i >= end || colours[i] != literalAt(i);
        }
        // At least a twentieth, 3840 pixels, must be proved; otherwise a box phase that proves
        // nothing would pass with no wrong pixel.
        EXPECT_GT(provedPixels, std::int64_t{kWidth} * kHeight / 20) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;

        for (const auto& [threads, workers] : {std::pair<int, WorkerPool*>{1, nullptr}, {2, nullptr}, {5, nullptr},
                                               {5, &pool}}) {
            // A new surface for each run, so that pixels from an earlier scan cannot hide ones
            // this scan failed to draw.
            VectorSurface surface(kWidth, kHeight);
            std::optional<FaultKind> fault;
            try {
                ScanView(surface, c.view, c.limit, c.kind, c.plane, c.settings, ScanOptions{threads, nullptr, nullptr, workers});
            } catch (const ArithmeticFault& f) {
                // The surface is compared after a fault as well: what was drawn before it must
                // match, and what follows must still be unset.
                fault = f.kind();
            }
            EXPECT_EQ(fault, expected.fault) << c.name << ", " << threads << " threads";
            const std::size_t differing = literal::DifferingPixels(expected, surface.pixels);
            EXPECT_EQ(differing, 0u) << c.name << ", " << threads << " threads";
        }

        // Ranges as parts of other sizes and ranks take them, from inside a
        // row to inside another.
        for (const auto& [first, count] : {std::pair<std::int64_t, std::int64_t>{0, 76800}, {77, 70001}, {1000, 66000}}) {
            // Element 0 of part is the pixel at first. The second range runs from column 77 of row
            // 0 into row 218, the third from column 40 of row 3 to row 209.
            std::vector<TColor> part(static_cast<std::size_t>(count));
            const std::optional<ScanStop> stop = ScanColours(picture, grid, first, part, ScanOptions{3});
            // The stop names its pixel by its index in the whole image, so first is subtracted to
            // get the length of the drawn prefix.
            const std::int64_t drawn = stop ? stop->pixelIndex - first : count;
            // A range must stop exactly at the literal scan's end or at its own, whichever comes
            // first. In the overflow image the range from 77 draws 8563 pixels, and 77 + 8563 =
            // 8640.
            EXPECT_EQ(first + drawn, std::min(end, first + count)) << c.name << " from " << first;
            std::int64_t differing = 0;
            // Only the drawn prefix is compared; the elements after a stop carry no promise.
            for (std::int64_t i = 0; i < drawn; ++i) differing += part[i] != literalAt(first + i);
            EXPECT_EQ(differing, 0) << c.name << " from " << first;
        }
    }
}

}  // namespace
