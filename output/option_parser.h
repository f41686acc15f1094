// SPDX-License-Identifier: GPL-3.0-or-later
// The parser of a command line made of option rows: each row names an
// option, the words of its values and its help, and reads those values
// into a target. The rows are the one list of what a program takes; its
// usage is made from them, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/types.h"

namespace quarzblume {

// A number the way the renderer reads it: a decimal point whatever the
// locale, to the nearest 80-bit value; finite only.
std::optional<Coordinate> ReadReal(const std::string& text);
std::optional<std::int32_t> ReadInt32(const std::string& text);

// For a number typed with a decimal comma (as a German window shows it):
// " (use a decimal point: ...)", or nothing.
std::string CommaHint(const std::string& text);

// Walks an argument list, handing out the words behind an option.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return next_ >= args_.size(); }
    const std::string& take() { return args_[next_++]; }
    bool has(std::size_t count) const { return args_.size() - next_ >= count; }
    // The words from word number from up to the next to be taken.
    std::vector<std::string> since(std::size_t from) const
    {
        return {args_.begin() + std::ptrdiff_t(from), args_.begin() + std::ptrdiff_t(next_)};
    }
    std::size_t position() const { return next_; }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

// An option as the command line spells it: its name and the words of its
// values, one word a value ("L R U O" takes four, "WxH" one, "" none).
struct OptionShape {
    std::string_view name;
    std::string_view values;

    // How many words follow the name.
    constexpr std::size_t valueCount() const
    {
        std::size_t count = 0;
        bool inWord = false;
        for (char c : values) {
            if (c != ' ' && !inWord) ++count;
            inWord = c != ' ';
        }
        return count;
    }
};

// The words of option with its values, which must be as many as its shape
// names (a program error otherwise: std::logic_error).
std::vector<std::string> OptionWords(const OptionShape& option, const std::vector<std::string>& values);
// Words as text, one blank between two.
std::string JoinedWords(const std::vector<std::string>& words);
// "--film N": the name and the words of its values, as the usage shows them.
std::string Spelled(const OptionShape& option);

// One option of a command line: its shape and its help (for the usage,
// which is made from the rows), and how it reads its values into a Target.
template <typename Target>
struct OptionRow {
    OptionShape shape;
    std::string help;
    std::function<Refusal(ArgumentReader&, const std::string& name, Target&)> read;
};

// The row named name, or null.
template <typename Target>
const OptionRow<Target>* FindOption(std::span<const OptionRow<Target>> rows, const std::string& name)
{
    for (const auto& row : rows)
        if (row.shape.name == name) return &row;
    return nullptr;
}

// The next count arguments as numbers of type T (Coordinate or
// std::int32_t) into values, or why not, for option.
template <typename T, std::size_t count>
Refusal ReadNumbers(ArgumentReader& reader, const std::string& option, std::array<T, count>& values)
{
    constexpr bool kReal = std::is_same_v<T, Coordinate>;
    if (!reader.has(count))
        return option + " needs " + std::to_string(count) + (kReal ? " numbers" : " whole numbers");
    for (T& value : values) {
        const std::string& text = reader.take();
        std::optional<T> read;
        if constexpr (kReal) read = ReadReal(text);
        else read = ReadInt32(text);
        if (!read) return option + ": '" + text + "' is not " + (kReal ? "a finite number" : "a 32-bit whole number") + CommaHint(text);
        value = *read;
    }
    return std::nullopt;
}

// An option's reader for count numbers of type T, handed to apply(target,
// values), which may refuse them (a reason) or take them (nothing).
template <typename Target, typename T, std::size_t count, typename Apply>
auto NumbersOption(Apply apply)
{
    return [apply](ArgumentReader& reader, const std::string& option, Target& target) -> Refusal {
        std::array<T, count> values;
        if (auto refused = ReadNumbers<T, count>(reader, option, values)) return refused;
        return apply(target, values);
    };
}

// Reads args into target, every word an option of rows with its values;
// a word that names none is refused with unknown(word).
template <typename Target, typename Unknown>
Refusal ReadOptions(std::span<const OptionRow<Target>> rows, const std::vector<std::string>& args, Target& target,
                    Unknown unknown)
{
    ArgumentReader reader(args);
    while (!reader.done()) {
        const std::string& arg = reader.take();
        const OptionRow<Target>* row = FindOption(rows, arg);
        if (!row) return unknown(arg);
        if (auto refused = row->read(reader, arg, target)) return refused;
    }
    return std::nullopt;
}

// The usage lines of option rows: the name and values, then the help
// wrapped at 80 columns, from column 22.
std::string OptionUsageLine(std::string_view name, std::string_view values, std::string_view help);

template <typename Target>
std::string OptionUsage(std::span<const OptionRow<Target>> rows)
{
    std::string text;
    for (const auto& row : rows) text += OptionUsageLine(row.shape.name, row.shape.values, row.help);
    return text;
}

}  // namespace quarzblume
