// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/banding.h"
#include "tests/literal_scan.h"

using namespace quarzblume;

namespace {

struct Band {
    std::int32_t from;
    std::int32_t to;
    TColor colour;
};

// The start-up bands for the two start-up limits, every escaped count.
TEST(PixelColour, StartUpBandsForLimits100And40)
{
    const Farbeinstellungen s;
    const struct {
        std::int32_t limit;
        std::vector<Band> bands;
    } tables[] = {
        {100,
         {{21, 99, clYellow}, {16, 20, clRed}, {11, 15, clGreen}, {6, 10, clCream}, {1, 1, clMedGray},
          {2, 2, clGray}, {3, 3, clMedGray}, {4, 4, clGray}, {5, 5, clMedGray}}},
        {40,
         {{9, 39, clYellow}, {7, 8, clRed}, {5, 6, clGreen}, {3, 4, clCream}, {1, 1, clMedGray}, {2, 2, clGray}}},
    };
    for (const auto& table : tables) {
        int covered = 0;
        for (const Band& band : table.bands)
            for (std::int32_t count = band.from; count <= band.to; ++count, ++covered)
                EXPECT_EQ(PixelColour(false, count, table.limit, s), band.colour)
                    << "limit " << table.limit << " count " << count;
        EXPECT_EQ(covered, table.limit - 1);
        EXPECT_EQ(PixelColour(true, table.limit, table.limit, s), clBlack);
    }
}

TEST(PixelColour, BoundsAreRealAndComparedStrictly)
{
    Farbeinstellungen s;
    EXPECT_EQ(PixelColour(false, 20, 100, s), clRed) << "equal to the band-1 bound";
    EXPECT_EQ(PixelColour(false, 15, 100, s), clGreen);
    EXPECT_EQ(PixelColour(false, 10, 100, s), clCream);
    EXPECT_EQ(PixelColour(false, 5, 100, s), clMedGray);
    // limit 33 at 20 % is 6.6, not 6.
    EXPECT_EQ(PixelColour(false, 7, 33, s), clYellow);
    EXPECT_EQ(PixelColour(false, 6, 33, s), clRed);
    // Captive wins whatever the count.
    EXPECT_EQ(PixelColour(true, 3, 100, s), clBlack);
}

TEST(PixelColour, UnusualThresholds)
{
    Farbeinstellungen s;
    s.bereich1 = 0;
    for (std::int32_t count : {1, 2, 50, 99}) EXPECT_EQ(PixelColour(false, count, 100, s), clYellow);

    s = {};
    s.bereich2 = 30;  // above bereich1: band 2 stays empty
    for (std::int32_t count = 1; count < 100; ++count) EXPECT_NE(PixelColour(false, count, 100, s), clRed);

    s = {};
    s.hoehenlinien = 0;  // no contour lines at all
    for (std::int32_t count = 1; count <= 10; ++count) EXPECT_EQ(PixelColour(false, count, 100, s), clCream);

    s = {};
    s.hoehenlinien = 12;  // at or above bereich3: band 4 empty, contours up to the band-3 bound
    EXPECT_EQ(PixelColour(false, 10, 100, s), clGray);
    EXPECT_EQ(PixelColour(false, 9, 100, s), clMedGray);

    s = {};
    s.bereich3 = -5;  // negative: everything reaching the test passes it
    EXPECT_EQ(PixelColour(false, 1, 100, s), clGreen);

    s = {};
    s.bereich1 = 100;  // never reached under a positive limit
    for (std::int32_t count = 1; count < 100; ++count) EXPECT_NE(PixelColour(false, count, 100, s), clYellow);
}

TEST(PixelColour, LargeLimitsDoNotWrap)
{
    const Farbeinstellungen s;
    const std::int32_t limit = 2'000'000'000;  // limit * 20 does not fit in 32 bits
    EXPECT_EQ(PixelColour(false, 400'000'001, limit, s), clYellow);
    EXPECT_EQ(PixelColour(false, 400'000'000, limit, s), clRed);
    EXPECT_EQ(PixelColour(false, 2'147'483'646, 2'147'483'647, s), clYellow);
}

// The bands compare an integer count with a real bound; around every
// bound, for limits and percents of every size and sign, the colour is the
// one the real comparison gives.
TEST(PixelColour, MatchesTheRealComparisonAroundEveryBound)
{
    const std::int32_t limits[] = {1, 3, 7, 33, 99, 101, 12345, 99'999'999, 2'147'483'647};
    const std::int32_t percents[] = {-2'147'483'647 - 1, -7, 0, 1, 3, 33, 99, 100, 101, 1'000'003, 2'147'483'647};
    for (std::int32_t limit : limits) {
        for (std::int32_t percent : percents) {
            Farbeinstellungen s;
            s.bereich1 = percent;
            s.bereich2 = percent / 2;
            s.bereich3 = percent / 3;
            s.hoehenlinien = percent / 7;
            for (std::int32_t p : {s.bereich1, s.bereich2, s.bereich3, s.hoehenlinien}) {
                const long double bound = static_cast<long double>(std::int64_t{limit} * p) / 100.0L;
                const long double middle = std::max(-2e9L, std::min(2e9L, bound));
                for (std::int64_t delta = -2; delta <= 2; ++delta) {
                    const auto count = static_cast<std::int32_t>(static_cast<std::int64_t>(middle) + delta);
                    EXPECT_EQ(PixelColour(false, count, limit, s), literal::Colour(false, count, limit, s))
                        << "limit " << limit << " percent " << p << " count " << count;
                }
            }
        }
    }
}

TEST(PixelColour, SystemColourCodesPassThroughUnchanged)
{
    Farbeinstellungen s;
    s.farbe1 = 0xFF00000F;
    EXPECT_EQ(PixelColour(false, 1, 100, s), 0xFF00000Fu);
}

}  // namespace
