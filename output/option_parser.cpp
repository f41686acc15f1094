// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/option_parser.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "engine/faults.h"

namespace quarzblume {

namespace {

// The C locale, whatever the process locale is: a point is the separator.
locale_t CLocale()
{
    // Made on the first call and kept for the life of the process, so reading a number does not
    // build a locale each time.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

// The hint is given only where the text reads as a number once its commas are points: "1,5" gives
// 1.5, while "1,2,3" becomes "1.2.3", which ReadReal refuses, and gives nothing.
std::string CommaHint(const std::string& text)
{
    std::string pointed = text;
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed == text || !ReadReal(pointed)) return {};
    return " (use a decimal point: " + pointed + ")";
}

std::optional<Coordinate> ReadReal(const std::string& text)
{
    // strtold would skip any leading white space; every kind is refused alike.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    const long double value = strtold_l(text.c_str(), &end, CLocale());
    // The whole text must be used up, so "1.5x" is refused; a number too large for the type comes
    // back infinite and is refused as well.
    if (end != text.c_str() + text.size() || !IsFinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ReadInt32(const std::string& text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes neither leading blanks nor a plus sign, and reports 2147483648 as out of
    // range; the check of end refuses "12x", where it stops at the x.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> OptionWords(const OptionShape& option, const std::vector<std::string>& values)
{
    // A writer that gives another count would write a command that does
    // not read back.
    if (values.size() != option.valueCount())
        throw std::logic_error(std::string(option.name) + " written with " + std::to_string(values.size()) + " values");
    std::vector<std::string> words{std::string(option.name)};
    words.insert(words.end(), values.begin(), values.end());
    return words;
}

// Words are not quoted, so one that holds a blank cannot be told from two in the result.
std::string JoinedWords(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string Spelled(const OptionShape& option)
{
    return std::string(option.name) + (option.values.empty() ? "" : " ") + std::string(option.values);
}

std::string OptionUsageLine(std::string_view name, std::string_view values, std::string_view help)
{
    constexpr std::size_t kHelpColumn = 22, kWidth = 80;
    std::string line = "  " + std::string(name) + (!values.empty() ? " " + std::string(values) : std::string());
    // At least two blanks part the name from its help: "  --film N" has 10 characters and gets 12
    // blanks, while 21 characters or more push the help to the next line.
    line += line.size() < kHelpColumn - 1 ? std::string(kHelpColumn - line.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
    std::size_t column = kHelpColumn;
    for (std::string_view rest = help; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // A word may end exactly at column 80: from column 74, five letters and their blank still
        // fit. The first word of a line is never wrapped, so one that is too long runs over
        // instead of leaving an empty line.
        if (column > kHelpColumn && column + 1 + word.size() > kWidth) {
            line += "\n" + std::string(kHelpColumn, ' ');
            column = kHelpColumn;
        } else if (column > kHelpColumn) {
            line += ' ';
            ++column;
        }
        line += word;
        column += word.size();
    }
    return line + "\n";
}

}  // namespace quarzblume
