// SPDX-License-Identifier: GPL-3.0-or-later
// The recipe of an image: the options of the renderer's command line that
// decide its pixels (the plane or C, the kind, the view, the limit, the
// size, the thresholds and the colours), read and written here, below every
// program that reads or writes them. Every real is written with enough
// digits to give back the exact 80-bit value, with a decimal point whatever
// the locale; the text never goes through a shell when it is read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/picture.h"
#include "output/png_texts.h"
#include "output/render_request.h"

namespace quarzblume {

// A number the way the renderer reads it: a decimal point whatever the
// locale, to the nearest 80-bit value; finite only.
std::optional<long double> ReadReal(const std::string& text);
std::optional<std::int32_t> ReadInt32(const std::string& text);
// A colour of the window's list by name (a system colour as the window
// shows it with the default palette), or #RRGGBB.
std::optional<TColor> ReadColour(const std::string& text);

// The shortest text that reads back as exactly value (at most 21
// significant digits), with a decimal point whatever the locale.
std::string ExactReal(long double value);
// A plain colour by its list name, or #RRGGBB.
std::string ColourWord(TColor colour);
// One word for a POSIX shell: as it is when it holds only harmless
// characters, else in single quotes.
std::string ShellWord(const std::string& word);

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

// For a number typed with a decimal comma (as a German window shows it):
// " (use a decimal point: ...)", or nothing.
std::string CommaHint(const std::string& text);

// The next count arguments as numbers of type T (long double or
// std::int32_t) into values, or why not, for option.
template <typename T, std::size_t count>
std::optional<std::string> ReadNumbers(ArgumentReader& reader, const std::string& option,
                                       std::array<T, count>& values)
{
    constexpr bool kReal = std::is_same_v<T, long double>;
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
    return [apply](ArgumentReader& reader, const std::string& option, Target& target) -> std::optional<std::string> {
        std::array<T, count> values;
        if (auto refused = ReadNumbers<T, count>(reader, option, values)) return refused;
        return apply(target, values);
    };
}

// What a recipe's options say, before the defaults that depend on the
// plane (the view, the limit and the size of either start-up image) apply.
struct RecipeFields {
    Iteration iteration;
    Funktionstyp kind = Grad2;
    std::optional<Ausschnitt> view;
    std::optional<std::int32_t> limit;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    Farbeinstellungen settings;
    std::int32_t antialias = 1;

    // The picture, with the plane's start-up values where nothing was said.
    Picture picture() const;
    // The picture and its anti-aliasing.
    RenderRequest request() const;
};

// Why an image of width x height cannot be anti-aliased k times: its
// samples would have a side of more than 2^31 - 1. Nothing when it can.
std::optional<std::string> AntialiasRefusal(std::int32_t k, std::int32_t width, std::int32_t height);

// One option of a command line: its name, the words of its values and its
// help (for the usage, which is made from the rows), and how it reads its
// values into a Target. read() gives why the values are refused, or nothing.
template <typename Target>
struct OptionRow {
    const char* name;
    const char* values;
    const char* help;
    std::function<std::optional<std::string>(ArgumentReader&, const std::string& name, Target&)> read;
};

// The recipe's options.
std::span<const OptionRow<RecipeFields>> RecipeOptions();

// Reads the options of a recipe from args, nothing else; why not, when it
// cannot.
std::optional<std::string> ReadRecipe(const std::vector<std::string>& args, RecipeFields& fields);

// A recipe as text, read: at most kMostRecipeBytes of printable ASCII,
// words split at blanks, nothing but the recipe's options, and its size
// named. Why not, when it cannot be read.
inline constexpr std::size_t kMostRecipeBytes = 4096;
std::optional<std::string> ReadRecipeText(const std::string& text, RecipeFields& fields);

// Why the recipe of a PNG file cannot be taken up.
enum class RecipeProblem {
    None,
    Unreadable,         // the file cannot be read (error says why)
    NotRegular,         // a folder, a FIFO or a device
    NotPng,             // it is no PNG
    Damaged,            // a chunk before its image data is cut short or fails its checksum
    TooMuchBeforeData,  // its chunks before the image data pass kMostPngBytesBeforeData
    NoRecipe,    // it carries no recipe (not made by this program)
    Malformed,   // its recipe does not read (refusal says why)
    OtherSize,   // its recipe is for another size than the image
};

struct FileRecipe {
    RecipeProblem problem = RecipeProblem::None;
    int error = 0;
    std::string refusal;
    RecipeFields fields;
    PngFacts facts;  // the file's header and texts
};

// The recipe inside the PNG file at path, checked against the file.
FileRecipe ReadRecipeOf(const std::string& path);

// The place picture shows: "--view L R U O", and " --julia CR CI" for the
// dynamic plane.
std::string PlaceText(const Picture& picture);
// The recipe of request as options ("--kind 1 --julia ... --view ...
// --colours ...", and "--antialias K" where K is more than 1), and as the
// command that renders it into output with program.
std::string RecipeText(const RenderRequest& request);
std::string RecipeCommand(const std::string& program, const RenderRequest& request, const std::string& output);

// The usage lines of option rows: the name and values, then the help
// wrapped at 80 columns, from column 22.
template <typename Target>
std::string OptionUsage(std::span<const OptionRow<Target>> rows);
std::string OptionUsageLine(const char* name, const char* values, const char* help);

template <typename Target>
std::string OptionUsage(std::span<const OptionRow<Target>> rows)
{
    std::string text;
    for (const auto& row : rows) text += OptionUsageLine(row.name, row.values, row.help);
    return text;
}

}  // namespace quarzblume
