// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's exp, sin and cos against MPFR's correctly rounded values,
// over the families of hard_arguments.h (about a million arguments each),
// the fast paths' error bounds against MPFR at 400 bits, and the special
// values and faults as the C library gives them.
#include "engine/correct_math.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cctype>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/hard_arguments.h"
#include "tests/rounded_reference.h"

namespace hard_arguments {
// A family by its name in the tests' output.
void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }
}  // namespace hard_arguments

namespace quarzblume {
namespace {

using hard_arguments::Family;
using hard_arguments::Random;

// Equal to the bit (NaN to NaN, and the sign of a zero).
bool Same(long double a, long double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

std::string Hex(long double v)
{
    std::ostringstream text;
    text << std::hexfloat << v;
    return text.str();
}

// A family's name as a test's name: its letters and digits.
std::string TestName(const testing::TestParamInfo<Family>& info)
{
    std::string name;
    bool gap = false;
    for (const char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        name += c;
        gap = false;
    }
    return name;
}

constexpr int kExpArgumentsPerFamily = 1000000 / std::size(hard_arguments::kExpFamilies) + 1;
constexpr int kTrigArgumentsPerFamily = 1000000 / std::size(hard_arguments::kTrigFamilies) + 1;

struct Mismatches {
    long count = 0;
    std::string first;
    void note(const char* what, long double x, long double got, long double want)
    {
        if (count++ < 5) first += std::string(what) + "(" + Hex(x) + ") = " + Hex(got) + ", not " + Hex(want) + "\n";
    }
};

class ExpFamily : public testing::TestWithParam<Family> {};

TEST_P(ExpFamily, IsCorrectlyRoundedEverywhere)
{
    Random random(0x5eed0001);
    Mismatches wrong;
    for (int i = 0; i < kExpArgumentsPerFamily; ++i) {
        const long double x = GetParam().draw(random);
        const long double want = reference::Exp(x);
        const long double got = CorrectExp(x);
        if (!Same(got, want)) wrong.note("exp", x, got, want);
    }
    EXPECT_EQ(wrong.count, 0) << wrong.first;
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExpFamily, testing::ValuesIn(hard_arguments::kExpFamilies),
                         TestName);

class TrigFamily : public testing::TestWithParam<Family> {};

TEST_P(TrigFamily, IsCorrectlyRoundedEverywhere)
{
    Random random(0x5eed0002);
    Mismatches wrong;
    for (int i = 0; i < kTrigArgumentsPerFamily; ++i) {
        const long double y = GetParam().draw(random);
        const long double wantSine = reference::Sin(y);
        const long double wantCosine = reference::Cos(y);
        long double sine = 0;
        long double cosine = 0;
        CorrectSinCos(y, sine, cosine);
        if (!Same(sine, wantSine)) wrong.note("sincos's sin", y, sine, wantSine);
        if (!Same(cosine, wantCosine)) wrong.note("sincos's cos", y, cosine, wantCosine);
        if (!Same(CorrectSin(y), wantSine)) wrong.note("sin", y, CorrectSin(y), wantSine);
        if (!Same(CorrectCos(y), wantCosine)) wrong.note("cos", y, CorrectCos(y), wantCosine);
        // The exponential kind's step: exp of an orbit value beside them.
        const long double x = hard_arguments::OrbitValue(random);
        long double exponential = 0;
        CorrectExpSinCos(x, y, exponential, sine, cosine);
        if (!Same(sine, wantSine)) wrong.note("expsincos's sin", y, sine, wantSine);
        if (!Same(cosine, wantCosine)) wrong.note("expsincos's cos", y, cosine, wantCosine);
        if (!Same(exponential, reference::Exp(x))) wrong.note("expsincos's exp", x, exponential, reference::Exp(x));
    }
    EXPECT_EQ(wrong.count, 0) << wrong.first;
}

INSTANTIATE_TEST_SUITE_P(Arguments, TrigFamily, testing::ValuesIn(hard_arguments::kTrigFamilies),
                         TestName);

// |exact - value| / bound for a fast path's value, the exact value from
// MPFR at 400 bits (far beyond the 2^-121 the bounds speak of).
double ErrorOverBound(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), long double x, const detail::FixedValue& value)
{
    mpfr_t a;
    mpfr_t exact;
    mpfr_t v;
    mpfr_init2(a, 64);
    mpfr_init2(exact, 400);
    mpfr_init2(v, 400);
    mpfr_set_ld(a, x, MPFR_RNDN);
    f(exact, a, MPFR_RNDN);
    if (value.negative) mpfr_neg(exact, exact, MPFR_RNDN);
    mpfr_mul_2si(exact, exact, -value.exponent, MPFR_RNDN);
    mpfr_set_ui(v, value.high, MPFR_RNDN);
    mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
    mpfr_add_ui(v, v, value.low, MPFR_RNDN);
    mpfr_sub(exact, exact, v, MPFR_RNDN);
    const double error = std::fabs(mpfr_get_d(exact, MPFR_RNDN));
    mpfr_clear(a);
    mpfr_clear(exact);
    mpfr_clear(v);
    return error / static_cast<double>(value.bound);
}

TEST(FastPaths, StayWithinTheirBounds)
{
    Random random(0x5eed0003);
    double worstExp = 0;
    double worstSine = 0;
    double worstCosine = 0;
    long taken = 0;
    for (const Family& family : hard_arguments::kExpFamilies) {
        for (int i = 0; i < 20000; ++i) {
            const long double x = family.draw(random);
            const detail::FixedValue value = detail::FastExp(x);
            if (!value.taken) continue;
            ++taken;
            worstExp = std::max(worstExp, ErrorOverBound(mpfr_exp, x, value));
        }
    }
    for (const Family& family : hard_arguments::kTrigFamilies) {
        for (int i = 0; i < 20000; ++i) {
            const long double y = family.draw(random);
            detail::FixedValue sine;
            detail::FixedValue cosine;
            detail::FastSinCos(y, sine, cosine);
            if (!sine.taken) continue;
            ++taken;
            worstSine = std::max(worstSine, ErrorOverBound(mpfr_sin, y, sine));
            worstCosine = std::max(worstCosine, ErrorOverBound(mpfr_cos, y, cosine));
        }
    }
    EXPECT_GT(taken, 200000);  // the fast paths do cover most of the families
    EXPECT_LT(worstExp, 1.0);
    EXPECT_LT(worstSine, 1.0);
    EXPECT_LT(worstCosine, 1.0);
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

struct SpecialCase {
    const char* what;
    long double argument;
    long double exp, sin, cos;
};

const SpecialCase kSpecialCases[] = {
    {"zero", 0.0L, 1.0L, 0.0L, 1.0L},
    {"negative zero", -0.0L, 1.0L, -0.0L, 1.0L},
    {"infinity", kInf, kInf, kNaN, kNaN},
    {"negative infinity", -kInf, 0.0L, kNaN, kNaN},
    {"NaN", kNaN, kNaN, kNaN, kNaN},
    {"the least subnormal", LDBL_TRUE_MIN, 1.0L, LDBL_TRUE_MIN, 1.0L},
    {"the greatest finite number", LDBL_MAX, kInf, reference::Sin(LDBL_MAX), reference::Cos(LDBL_MAX)},
    {"far below the subnormals' exp", -12000.0L, 0.0L, reference::Sin(-12000.0L), reference::Cos(-12000.0L)},
    {"a subnormal exp", -11380.0L, reference::Exp(-11380.0L), reference::Sin(-11380.0L), reference::Cos(-11380.0L)},
};

TEST(SpecialValues, AreTheCLibrarys)
{
    for (const SpecialCase& c : kSpecialCases) {
        EXPECT_TRUE(Same(CorrectExp(c.argument), c.exp)) << c.what << ": " << Hex(CorrectExp(c.argument));
        EXPECT_TRUE(Same(CorrectSin(c.argument), c.sin)) << c.what << ": " << Hex(CorrectSin(c.argument));
        EXPECT_TRUE(Same(CorrectCos(c.argument), c.cos)) << c.what << ": " << Hex(CorrectCos(c.argument));
    }
    EXPECT_GT(reference::Exp(-11380.0L), 0.0L);
    EXPECT_LT(reference::Exp(-11380.0L), LDBL_MIN);  // the subnormal case is one
}

// The kernels' faults hang on exp's overflow: it must come from the same
// argument on as the C library's expl, and raise the same flag.
TEST(SpecialValues, ExpOverflowsWhereTheCLibraryDoes)
{
    long double x = 11356.5234062941439488L;
    for (int i = 0; i < 2000; ++i) x = std::nextafter(x, -kInf);
    int finite = 0;
    for (int i = 0; i < 4000; ++i, x = std::nextafter(x, kInf)) {
        EXPECT_EQ(std::isinf(CorrectExp(x)), std::isinf(expl(x))) << Hex(x);
        finite += std::isfinite(CorrectExp(x));
    }
    EXPECT_GT(finite, 0);
    EXPECT_LT(finite, 4000);  // the edge lies within the stretch
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isinf(CorrectExp(12000.0L)));
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(CorrectSin(kInf)));
    EXPECT_TRUE(std::fetestexcept(FE_INVALID));
}

}  // namespace
}  // namespace quarzblume
