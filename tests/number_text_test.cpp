// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>

#include "ui/number_text.h"

using namespace quarzblume;

namespace {

// Checks the conversions between field text and numbers in both directions, for extended reals and
// 32-bit integers. Tables pin down which texts are read, which are refused and with what message,
// and how values are printed. A round trip then feeds printed values back into the reader, and
// random texts must end in a finite number or a ConversionError. The decimal separator is passed
// to the real conversions as an argument, so both separators can be tested in one process; just
// the test of the system's separator starts a child.
const QChar kComma = QLatin1Char(',');
const QChar kPoint = QLatin1Char('.');

// Turns the outcome into text, so a conversion that wrongly succeeds shows as "(no error)" in the
// failed comparison. Exceptions of other types pass through and fail the test.
std::string ConversionMessage(auto&& convert)
{
    try {
        convert();
    } catch (const ConversionError& error) {
        return error.what();
    }
    return "(no error)";
}

// The nearest extended value, from the C library, for texts with a point.
long double Nearest(const char* text)
{
    // strtold follows the process's LC_NUMERIC: under a locale with a comma, "0.5" would be read
    // as 0 and the expectations would be wrong.
    return strtold(text, nullptr);
}

// Compares without tolerance, so a result one last place off fails.
TEST(TextToReal, ReadsTheNearestExtendedValue)
{
    // Besides plain numbers these hold incomplete forms that still count: an exponent without
    // digits is 0 ("2,5E-" is 2.5), a lone separator is 0, and leading zeros in an exponent are
    // skipped, so "1E0000000000002" is 1E2 = 100.
    const struct {
        const char* text;
        QChar separator;
        const char* nearest;  // the same number for strtold
    } cases[] = {
        {"0,5", kComma, "0.5"},
        {"-1,5", kComma, "-1.5"},
        {"0,1", kComma, "0.1"},
        {"2,5", kComma, "2.5"},
        {"+3", kComma, "3"},
        {"  -0,149", kComma, "-0.149"},
        {"0,6567  ", kComma, "0.6567"},
        {"0.7436389", kPoint, "0.7436389"},
        {"-0.1318297", kPoint, "-0.1318297"},
        {"123456789,0123456789", kComma, "123456789.0123456789"},
        {"1E", kComma, "1"},
        {"1e-5", kComma, "1e-5"},
        {"1E+3", kComma, "1000"},
        {"2,5E-", kComma, "2.5"},
        {",", kComma, "0"},
        {",5", kComma, "0.5"},
        {"5,", kComma, "5"},
        {",E7", kComma, "0"},
        {"1E0000000000002", kComma, "100"},
        {"0,000000000000000000000000001", kComma, "1e-27"},
        {"3,333333333333333333", kComma, "3.333333333333333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToReal(QString::fromUtf8(c.text), c.separator), Nearest(c.nearest)) << c.text;
    }
}

TEST(TextToReal, TinyValuesBecomeZeroOrSubnormalWithoutError)
{
    // 1E-4940 lies below the smallest normal 80-bit value, about 3.4E-4932, so either zero or a
    // subnormal passes.
    const long double tiny = TextToReal(QStringLiteral("1E-4940"), kComma);
    EXPECT_GE(tiny, 0.0L);
    EXPECT_LT(tiny, LDBL_MIN);
    // A value flushed to zero would give a product of 0; 1E-499 has to survive as a number near
    // its true size.
    EXPECT_EQ(TextToReal(QStringLiteral("1E-499"), kComma) * 1e499L > 0.99L, true);
    EXPECT_EQ(TextToReal(QStringLiteral("0,") + QString(6000, QLatin1Char('0')) + QStringLiteral("1"), kComma), 0.0L);
}

TEST(TextToReal, LargeExponentsMayLoseALastPlace)
{
    // The last text piles up 1E4000 in its digits before E-4000 brings it back to 1, so the value
    // on the way must stay finite too.
    const struct {
        QString text;
        long double nearest;
    } cases[] = {
        {QStringLiteral("1E4932"), 1e4932L},
        {QStringLiteral("1,18E4932"), 1.18e4932L},
        {QStringLiteral("-2,5E-300"), -2.5e-300L},
        {QStringLiteral("1") + QString(4000, QLatin1Char('0')) + QStringLiteral("E-4000"), 1.0L},
    };
    // The ratio is rounded to double, whose neighbours of 1 are at least 1.1e-16 away. A tolerance
    // of 1e-17 thus demands exactly 1.0 after rounding, which still forgives an error of a last
    // extended place, about 1e-19.
    for (const auto& c : cases)
        EXPECT_NEAR(double(TextToReal(c.text, kComma) / c.nearest), 1.0, 1e-17) << c.text.left(20).toStdString();
}

TEST(TextToReal, InvalidTextsNameTheWholeFieldText)
{
    // A separator other than the one passed in is refused, as are tabs, where blanks at the ends
    // would do, and digits outside ASCII. 1E4933 is refused for its size, the largest extended
    // value being about 1.19E4932.
    const struct {
        const char* text;
        QChar separator;
    } invalid[] = {
        {"", kComma},         {" ", kComma},       {"-", kComma},          {"+", kComma},
        {"-1,5", kPoint},     {"1.5", kComma},     {"1,5,5", kComma},      {"1,5.5", kComma},
        {"E5", kComma},       {"1E5x", kComma},    {"1E5000", kComma},     {"1E4933", kComma},
        {"-1E99999", kComma}, {"1 2", kComma},     {"\t1", kComma},        {"1\t", kComma},
        {"NaN", kComma},      {"INF", kComma},     {"$10", kComma},        {"0x10", kComma},
        {"--1", kComma},      {"1e--1", kComma},   {"١٢", kComma},         {"１", kComma},
    };
    for (const auto& c : invalid) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ConversionMessage([&] { TextToReal(text, c.separator); }),
                  "'" + std::string(c.text) + "' ist kein gültiger Gleitkommawert")
            << c.text;
    }
    // A digit left over once the exponent has reached 500 is invalid.
    EXPECT_THROW(TextToReal(QStringLiteral("1E5001"), kComma), ConversionError);
    EXPECT_THROW(TextToReal(QStringLiteral("1E-50000"), kComma), ConversionError);
    // The exponent grows 4, 49, 499 and is still below 500, so the last 9 is read too. The text is
    // then complete and merely too small, which gives 0 and no error.
    EXPECT_EQ(TextToReal(QStringLiteral("1E-4999"), kComma), 0.0L);
}

TEST(TextToInt, DecimalAndHexadecimalForms)
{
    // Hexadecimal digits fill a 32-bit pattern, so $FFFFFFFF is -1, and a minus is applied
    // afterwards, making -$FFFFFFFF 1. Leading zeros do not count towards the eight digits.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"100", 100},           {"40", 40},          {"  7", 7},           {"+12", 12},
        {"-5", -5},             {"007", 7},          {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"$FF", 255},    {"x1f", 31},          {"X1F", 31},
        {"0x10", 16},           {"0X10", 16},        {"$FFFFFFFF", -1},    {"-$FFFFFFFF", 1},
        {"$000000000010", 16},  {"-$10", -16},       {"$80000000", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TextToInt, InvalidTextsNameTheWholeFieldText)
{
    // Stricter than the reals: a trailing blank is refused here. The decimal bounds fail one step
    // outside the 32-bit range, $100000000 needs a 33rd bit, and a sign must stand before the
    // prefix.
    const char* invalid[] = {"",    " ",    "100 ", "1 0",  "-",     "+",           "2147483648", "-2147483649",
                             "1,5", "1.5",  "1E3",  "$",    "0x",    "$100000000", "$G",         "- 5",
                             "0x-1", "--1", "12a",  "\t1",  "99999999999999999999",     "١"};
    for (const char* text : invalid) {
        EXPECT_EQ(ConversionMessage([&] { TextToInt(QString::fromUtf8(text)); }),
                  "'" + std::string(text) + "' ist kein gültiger Integerwert")
            << text;
    }
}

TEST(RealToText, FifteenDigitsFixedOrScientific)
{
    // Fixed notation runs from 0.0001 to below 1E15, chosen after rounding to 15 digits:
    // 999999999999999.5 rounds up to 1E15 and so changes form. Negative zero and values below
    // LDBL_MIN print as "0", without a sign.
    const struct {
        long double value;
        const char* comma;
    } cases[] = {
        {0.5L, "0,5"},
        {12.5L, "12,5"},
        {-1.5L, "-1,5"},
        {0.0001L, "0,0001"},
        {0.00001L, "1E-5"},
        {1e14L, "100000000000000"},
        {1e15L, "1E15"},
        {1.5e20L, "1,5E20"},
        {1.0L / 3.0L, "0,333333333333333"},
        {2.0L / 3.0L, "0,666666666666667"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {LDBL_MIN / 2, "0"},
        {-LDBL_MIN / 2, "0"},
        {0.5L * (2.5L - -1.5L) + -1.5L, "0,5"},
        {1.5L - (1.5L - -1.5L) * 0.5L, "0"},
        {123456789012345.6L, "123456789012346"},
        {999999999999999.5L, "1E15"},
        {-2.25e-7L, "-2,25E-7"},
        {0.7436439L, "0,7436439"},
        {1e300L, "1E300"},
        {1.2345678901234567e-300L, "1,23456789012346E-300"},
        {100.0L, "100"},
        {-0.1L, "-0,1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RealToText(c.value, kComma).toStdString(), c.comma);
        // The expected text with a point is derived from the one with a comma, so the two may
        // differ in nothing but the separator.
        QString point = QString::fromUtf8(c.comma);
        point.replace(kComma, kPoint);
        EXPECT_EQ(RealToText(c.value, kPoint), point);
    }
}

TEST(RealToText, RoundTripsWithinFifteenDigits)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 5000; ++i) {
        const long double value = mantissa(random) * powl(10.0L, exponent(random));
        const QString text = RealToText(value, kComma);
        const long double back = TextToReal(text, kComma);
        // Fifteen digits are coarsest for a leading 1: the last digit of 1.00000000000000 is worth
        // 1e-14, and rounding loses at most half of that, 5e-15 of the value.
        EXPECT_LE(fabsl(back - value), fabsl(value) * 5e-15L) << text.toStdString();
        EXPECT_EQ(RealToText(back, kComma), text) << "a text reads back to itself";
    }
}

TEST(IntToText, PlainDecimal)
{
    EXPECT_EQ(IntToText(100), QStringLiteral("100"));
    // Written as a difference because 2147483648 does not fit an int. This value has no positive
    // counterpart, so negating it before printing would overflow.
    EXPECT_EQ(IntToText(-2147483647 - 1), QStringLiteral("-2147483648"));
    EXPECT_EQ(IntToText(0), QStringLiteral("0"));
}

TEST(DecimalSeparator, FollowsTheLocaleWithAPointAsFallback)
{
    // QLocale::system() is fixed once Qt has read it, so ask a fresh process.
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {{"C", "."}, {"de_DE.UTF-8", ","}, {"en_US.UTF-8", "."}};
    for (const auto& c : cases) {
        // LC_ALL overrides LANG and the single LC_ variables, so the caller's environment cannot
        // change the child's answer.
        const std::string command = std::string("LC_ALL=") + c.locale + " " + QUARZBLUME_SEPARATOR_PROBE;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char out[8] = {};
        // The comparison takes exactly the bytes read, so even a line break after the separator
        // would fail.
        const size_t n = fread(out, 1, sizeof out - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(out, n), c.expected) << c.locale;
    }
}

// Arbitrary input never crashes, hangs or reads out of bounds; run under
// the sanitizers in the sanitizer build.
TEST(NumberTextFuzz, ArbitraryTextsGiveANumberOrTheConversionError)
{
    std::mt19937_64 random(20261215);
    const char16_t alphabet[] = u"0123456789,.+-eExX$aAfFgG \t\u00e4\u0661\uff11\u0000";
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet / sizeof alphabet[0] - 2);
    std::uniform_int_distribution<int> anyUnit(0, 0xFFFF);
    int numbers = 0;
    int errors = 0;
    for (int i = 0; i < 200000; ++i) {
        QString text;
        const int n = length(random);
        // Every seventh text draws from all 16-bit units, lone surrogates included; the others use
        // the alphabet, which comes far closer to valid numbers.
        for (int k = 0; k < n; ++k) text += QChar(i % 7 == 0 ? char16_t(anyUnit(random)) : alphabet[pick(random)]);
        for (QChar separator : {kComma, kPoint}) {
            try {
                const long double value = TextToReal(text, separator);
                // An exponent too large has to end in the error, not in infinity.
                ASSERT_TRUE(std::isfinite(value));
                ++numbers;
            } catch (const ConversionError&) {
                ++errors;
            }
        }
        try {
            TextToInt(text);
            ++numbers;
        } catch (const ConversionError&) {
            ++errors;
        }
    }
    // Guards the test itself: if nearly all of the 600000 conversions ended the same way, one of
    // the two paths would hardly be tried.
    EXPECT_GT(numbers, 1000);
    EXPECT_GT(errors, 1000);
}

}  // namespace
