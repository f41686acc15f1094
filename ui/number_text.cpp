// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/number_text.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/faults.h"

namespace quarzblume {

namespace {

// Parses and prints the numbers of text fields by hand, with the decimal separator passed in by
// the caller. Both parsers step an index past blanks and a sign, read what follows and report a
// bad text through ThrowConversion; because that throws, code after a check can rely on it.
// Printing takes decimal digits from the C library, rounds them and lays them out as text.
[[noreturn]] void ThrowConversion(const char* what, const QString& text)
{
    throw ConversionError(("'" + text + "' ist kein gültiger " + QString::fromUtf8(what)).toStdString());
}

bool IsDigit(QChar c)
{
    // ASCII digits only, since callers subtract '0' from the character; QChar::isDigit would also
    // accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// 10^k; exact up to 10^27 (5^27 fits in the 64-bit significand), so one
// scaling of an exact digit value rounds once.
long double PowerOfTen(int k)
{
    long double power = 1.0L;
    if (k <= 27) {
        for (int i = 0; i < k; ++i) power *= 10.0L;
        return power;
    }
    return powl(10.0L, static_cast<long double>(k));
}

// value * 10^exponent in steps that stay inside the extended range, so that
// long fractions and large exponents still meet in the middle.
long double Scale(long double value, long long exponent)
{
    // 10^4000 is still finite in the 80-bit format, so an exponent of -4500 is divided out as
    // 10^4000 and then 10^500.
    constexpr int kChunk = 4000;
    if (value == 0.0L) return value;
    while (exponent > kChunk && IsFinite(value)) {
        value *= PowerOfTen(kChunk);
        exponent -= kChunk;
    }
    while (exponent < -kChunk && value != 0.0L) {
        value /= PowerOfTen(kChunk);
        exponent += kChunk;
    }
    // Dividing by 10^k avoids the inexact reciprocal: "2.5" arrives as 25 with exponent -1 and
    // becomes 25 / 10.
    return exponent >= 0 ? value * PowerOfTen(static_cast<int>(exponent))
                         : value / PowerOfTen(static_cast<int>(-exponent));
}

// Leading blanks (spaces only), then an optional sign; true for "-".
bool SkipBlanksAndSign(const QString& text, qsizetype& i)
{
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    // The increment passes over either sign. Blanks after the sign are not skipped, so both
    // parsers reject "- 5".
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) return text[i++] == QLatin1Char('-');
    return false;
}

}  // namespace

// The digits are read as one integer and the separator is made up for in the exponent: "1,25E3"
// gives 125 with two fraction digits, hence 125 * 10^(3 - 2) = 1250.
Coordinate TextToReal(const QString& text, QChar separator)
{
    const auto invalid = [&text] { ThrowConversion("Gleitkommawert", text); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = SkipBlanksAndSign(text, i);

    // Every digit goes into one integer, accumulated in 80-bit.
    long double digits = 0.0L;
    long long fractionDigits = 0;
    bool numberSeen = false;
    while (i < n && IsDigit(text[i])) {
        digits = digits * 10.0L + (text[i++].unicode() - u'0');
        numberSeen = true;
    }
    if (i < n && text[i] == separator) {
        ++i;
        // A separator alone counts as a number: "," reads as 0, "5," as 5 and ",5" as 0.5.
        numberSeen = true;
        while (i < n && IsDigit(text[i])) {
            digits = digits * 10.0L + (text[i++].unicode() - u'0');
            ++fractionDigits;
        }
    }
    if (!numberSeen) invalid();

    long long exponent = 0;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negativeExponent = text[i++] == QLatin1Char('-');
        // Digits are taken only while the exponent is below 500; one left
        // over fails the end test below.
        while (i < n && IsDigit(text[i]) && exponent < 500) exponent = exponent * 10 + (text[i++].unicode() - u'0');
        if (negativeExponent) exponent = -exponent;
    }

    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    if (i != n) invalid();
    if (!IsFinite(digits)) invalid();

    const long double value = Scale(digits, exponent - fractionDigits);
    // Overflow throws, but underflow does not: "1E-4999" becomes 0.
    if (!IsFinite(value)) invalid();
    return negative ? -value : value;
}

std::int32_t TextToInt(const QString& text)
{
    const auto invalid = [&text] { ThrowConversion("Integerwert", text); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = SkipBlanksAndSign(text, i);

    const auto startsWith = [&](const char* prefix) { return text.mid(i).startsWith(QLatin1String(prefix)); };
    qsizetype hexStart = -1;
    if (startsWith("$") || startsWith("x") || startsWith("X")) hexStart = i + 1;
    else if (startsWith("0x") || startsWith("0X")) hexStart = i + 2;

    if (hexStart >= 0) {
        i = hexStart;
        if (i == n) invalid();
        std::uint32_t pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0) invalid();
            // Leading zeros do not count towards the eight digits, so "$0000000001" is 1.
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) invalid();
            pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
        }
        // A 32-bit pattern: $FFFFFFFF is -1, and "-" negates it.
        if (negative) pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }

    if (i == n) invalid();
    long long value = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i])) invalid();
        value = value * 10 + (text[i].unicode() - u'0');
        // Checking after each digit keeps value from overflowing on a long text. The bound is one
        // above the largest int32 because the sign is applied later: "-2147483648" is valid, and
        // the check after the negation rejects the positive one.
        if (value > 2147483648LL) invalid();
    }
    if (negative) value = -value;
    if (value > 2147483647LL) invalid();
    return static_cast<std::int32_t>(value);
}

QString RealToText(Coordinate value, QChar separator)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero of either sign and denormal values end here, which keeps a minus sign from appearing
    // before a lone 0.
    if (std::fabs(value) < LDBL_MIN) return QStringLiteral("0");

    // 18 significant digits, correctly rounded by the C library...
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    // Collecting digits alone skips the decimal point, whatever character the C locale prints for
    // it.
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... * 10^exponent

    // ...then half up at the fifteenth, carrying to the left.
    const bool roundUp = digits[15] >= '5';
    digits.resize(15);
    if (roundUp) {
        // Nines turn to zeros until a smaller digit takes the carry. If all fifteen were nines, a
        // 1 goes in front and the exponent grows: 0.9999999999999996 becomes digits 1000... with
        // exponent 1, printed as "1".
        int k = 14;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    QString out;
    if (value < 0) out += QLatin1Char('-');
    const int k = static_cast<int>(digits.size());
    // The exponent belongs to the form 0.d1d2..., so -3 is the decade of 0.0001 and 15 that of
    // 999999999999999.
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            out += QLatin1Char('0');
            out += separator;
            out += QString(-exponent, QLatin1Char('0'));
            out += QString::fromLatin1(digits);
        } else {
            // Digits "15" with exponent 4 are padded to 1500; "125" with exponent 2 splits into 12
            // and a fraction of 5.
            const std::string whole = digits.substr(0, std::min(k, exponent));
            out += QString::fromLatin1(whole) + QString(std::max(0, exponent - k), QLatin1Char('0'));
            if (k > exponent) out += separator + QString::fromLatin1(digits.substr(exponent));
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (k > 1) out += separator + QString::fromLatin1(digits.substr(1));
        // One less than the stored exponent, because one digit now stands before the separator.
        out += QLatin1Char('E') + QString::number(exponent - 1);
    }
    return out;
}

QString IntToText(std::int32_t value)
{
    return QString::number(value);
}

QString WithSeparator(QString commaText, QChar separator)
{
    return commaText.replace(QLatin1Char(','), separator);
}

QChar SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

}  // namespace quarzblume
