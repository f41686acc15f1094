// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/faults.h"
#include "engine/kernels.h"
#include "engine/step.h"
#include "tests/literal_scan.h"

using namespace quarzblume;

namespace {

// Pins the arithmetic behind each point, from a single step up to whole orbits. Small cases have
// results worked out by hand, random orbits are compared with a second implementation, and the
// last tests cover overflow, refused kind codes and message texts. Comparisons are exact, without
// tolerance, because a last-bit difference can change an iteration count.
constexpr auto& kAllKinds = AllKinds::codes;

// The value expected after one step from 1 + 2i with C = 0.
struct StepCase {
    Funktionstyp kind;
    long double x;
    long double y;
};

TEST(Step, OneStepFromOnePlusTwoIIsExactForEveryPower)
{
    // Each power follows from the one before: (1+2i)² = 1 − 4 + 4i = −3 + 4i, times 1+2i gives −11
    // − 2i. All are small integers, which long double holds exactly.
    const StepCase expected[] = {
        {Grad2, -3, 4}, {Grad3, -11, -2}, {Grad4, -7, -24}, {Grad5, 41, -38}, {Grad6, 117, 44},
    };
    for (const auto& e : expected) {
        // Step changes x and y in place, so every kind starts afresh.
        long double x = 1;
        long double y = 2;
        // DispatchKind turns the run-time kind into the template argument that Step needs.
        detail::DispatchKind(e.kind, [&]<Funktionstyp K>() { detail::Step<K>(x, y, 0.0L, 0.0L); });
        EXPECT_EQ(x, e.x) << "kind " << e.kind;
        EXPECT_EQ(y, e.y) << "kind " << e.kind;
    }
}

TEST(Step, TheNewImaginaryPartUsesTheOldRealPartAndCIsSubtracted)
{
    long double x = 3;
    long double y = 1;
    // Real part 9 − 1 − 1 = 7, imaginary part 2·3·1 − 2 = 4. Using the new x would give 2·7·1 − 2
    // = 12.
    detail::Step<Grad2>(x, y, 1.0L, 2.0L);
    EXPECT_EQ(x, 9.0L - 1.0L - 1.0L);
    EXPECT_EQ(y, 3.0L + 3.0L - 2.0L);  // from x = 3, not from the new x = 7
}

struct EscapeCase {
    const char* name;
    Funktionstyp kind;
    std::int32_t itermax;
    long double cr, ci;
    bool captive;
    std::int32_t count;
};

TEST(IterateMandel, EscapeBoundAndOrdering)
{
    // C = −2 runs 0, 2, 6: the escape comes at step 2, which limit 3 reports and limit 2 counts as
    // captive. C = −3 − i gives 3 + i with m = 9 + 1 = 10, exactly the bound, and escapes one step
    // later. For exp and C = −1 the values are 2, about 8.4, then over 4000; m is about 70 at step
    // 2, still under 200.
    const EscapeCase cases[] = {
        {"limit 1 is always captive", Grad2, 1, 100, 100, true, 1},
        {"C = 2 cycles at 2", Grad2, 50, 2, 0, true, 50},
        {"C = -2 escapes at step 2", Grad2, 3, -2, 0, false, 2},
        {"escape on the last step counts as captive", Grad2, 2, -2, 0, true, 2},
        {"m equal to the bound is no escape", Grad2, 10, -3, -1, false, 2},
        {"exp uses the bound 200", Expo, 10, -1, 0, false, 3},
        {"a limit of 0 counts as 1", Grad2, 0, -100, 0, true, 1},
        {"a negative limit counts as 1", Grad3, -7, 0.1L, 0, true, 1},
    };
    for (const auto& c : cases) {
        // No valid count is −1, so a call that leaves tiefe unset is noticed.
        std::int32_t tiefe = -1;
        EXPECT_EQ(IterateMandel(c.itermax, c.kind, tiefe, c.cr, c.ci), c.captive) << c.name;
        EXPECT_EQ(tiefe, c.count) << c.name;
    }
}

TEST(IterateJulia, AFarStartPointEscapesAtTheFirstTestForEveryKind)
{
    for (Funktionstyp kind : kAllKinds) {
        std::int32_t tiefe = -1;
        EXPECT_FALSE(IterateJulia(100, kind, tiefe, 0, 0, 100, 0)) << kind;
        EXPECT_EQ(tiefe, 1) << kind;
    }
}

TEST(IterateJulia, StartingAtZeroAgreesWithTheParameterPlane)
{
    // The fixed seed gives the same points on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-2.5, 2.5);
    for (Funktionstyp kind : kAllKinds) {
        for (int i = 0; i < 200; ++i) {
            const long double cr = coordinate(random);
            const long double ci = coordinate(random);
            // Limits run from 1 to 60 and start over, so short limits and escapes on the last step
            // occur too.
            const std::int32_t limit = 1 + i % 60;
            std::int32_t mandelCount = 0;
            std::int32_t juliaCount = 0;
            EXPECT_EQ(IterateMandel(limit, kind, mandelCount, cr, ci),
                      IterateJulia(limit, kind, juliaCount, cr, ci, 0, 0));
            EXPECT_EQ(mandelCount, juliaCount);
        }
    }
}

TEST(IterateJulia, MatchesTheFullyParenthesisedFormulasBitForBit)
{
    // Random orbits near the sets' boundaries: any change of grouping,
    // fusion or precision shows up as a different count somewhere.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-1.6, 1.6);
    std::uniform_real_distribution<double> tail(0, 1);
    for (Funktionstyp kind : kAllKinds) {
        for (int i = 0; i < 3000; ++i) {
            // The tail adds digits too fine for a double near 1, so a calculation that drops to
            // double somewhere starts to drift.
            const long double x = coordinate(random) + tail(random) * 1e-19L;
            const long double y = coordinate(random) + tail(random) * 1e-19L;
            const long double cr = coordinate(random) * 0.7L;
            const long double ci = coordinate(random) * 0.7L;
            std::int32_t count = 0;
            const bool captive = IterateJulia(500, kind, count, cr, ci, x, y);
            const literal::OrbitResult expected = literal::Iterate(500, kind, cr, ci, x, y);
            // The reference must finish without a fault, or its count would mean nothing.
            ASSERT_FALSE(expected.fault);
            ASSERT_EQ(captive, expected.captive) << "kind " << kind << " point " << i;
            ASSERT_EQ(count, expected.count) << "kind " << kind << " point " << i;
        }
    }
}

TEST(IterateJulia, OverflowEndsTheCallWithTheOverflowError)
{
    std::int32_t tiefe = 0;
    try {
        // The sixth power of 1e823 is 1e4938, beyond long double's largest value of about
        // 1.19e4932. The try block is there because the fault's kind and text are checked, not
        // only its type.
        IterateJulia(100, Grad6, tiefe, 0, 0, 1e823L, 0);
        FAIL() << "no fault";
    } catch (const ArithmeticFault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::Overflow);
        EXPECT_STREQ(fault.what(), "Gleitkommaüberlauf");
    }
    // The squares of a finite step can overflow too.
    EXPECT_THROW(IterateMandel(100, Grad2, tiefe, 2e2466L, 0), ArithmeticFault);
    // The largest argument whose exp still fits is about 11356.
    EXPECT_THROW(IterateJulia(100, Expo, tiefe, 0, 0, 12000, 0), ArithmeticFault) << "exp beyond the range";
}

TEST(Kernels, RefuseKindCodesOutsideOneToSix)
{
    std::int32_t tiefe = 0;
    // 0 and 7 lie just outside the valid codes on either side, and −1 covers negative ones.
    for (int code : {0, 7, -1}) {
        EXPECT_THROW(IterateMandel(10, static_cast<Funktionstyp>(code), tiefe, 0, 0), std::invalid_argument);
        EXPECT_THROW(IterateJulia(10, static_cast<Funktionstyp>(code), tiefe, 0, 0, 0, 0), std::invalid_argument);
    }
}

TEST(Faults, MessagesAreTheWindowsTexts)
{
    // Compared byte for byte, so the umlauts must have the same encoding here as in the engine.
    EXPECT_STREQ(FaultMessage(FaultKind::Overflow), "Gleitkommaüberlauf");
    EXPECT_STREQ(FaultMessage(FaultKind::DivisionByZero), "Gleitkommadivision durch Null");
    EXPECT_STREQ(FaultMessage(FaultKind::InvalidOperation), "Ungültige Gleitkommaoperation");
}

}  // namespace
