// SPDX-License-Identifier: GPL-3.0-or-later
// The four conversions between the texts of the window's numeric fields and
// numbers. Decimal separator as given (the user's locale's); no grouping.
#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <stdexcept>

#include "engine/types.h"

namespace quarzblume {

// A field text that is not a number; what() is the window's message (UTF-8).
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Blanks, sign, digits with an optional separator and fraction, an optional
// exponent; the nearest 80-bit value for ordinary texts. Throws
// ConversionError "'text' ist kein gültiger Gleitkommawert".
Coordinate TextToReal(const QString& text, QChar separator);

// Decimal or hexadecimal ($, x, X, 0x, 0X) 32-bit integers; leading blanks
// only. Throws ConversionError "'text' ist kein gültiger Integerwert".
std::int32_t TextToInt(const QString& text);

// At most 15 significant digits, fixed notation for magnitudes from 0.0001
// to below 1E15, scientific outside; never "-0".
QString RealToText(Coordinate value, QChar separator);

QString IntToText(std::int32_t value);

// A number text written with a decimal comma (as the window's start-up
// texts are), with separator in the comma's place.
QString WithSeparator(QString commaText, QChar separator);

// The user's locale's decimal separator (LC_ALL, LC_NUMERIC, LANG), a full
// stop when the locale names none.
QChar SystemDecimalSeparator();

}  // namespace quarzblume
