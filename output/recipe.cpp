// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/recipe.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "engine/colour_names.h"
#include "engine/faults.h"
#include "engine/start_up.h"
#include "output/antialias.h"

namespace quarzblume {

namespace {

// The C locale, whatever the process locale is: a point is the separator.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::optional<std::string> ReadSize(ArgumentReader& reader, const std::string&, RecipeFields& fields)
{
    if (!reader.has(1)) return "--size needs WxH";
    const std::string& text = reader.take();
    const auto cross = text.find('x');
    const std::string width = text.substr(0, cross);
    const std::string height = cross == std::string::npos ? std::string() : text.substr(cross + 1);
    // Sides of digits alone that do not fit: too large, not malformed.
    const auto tooLarge = [](const std::string& side) {
        return !side.empty() && side.size() <= 30 &&
               std::all_of(side.begin(), side.end(), [](char c) { return c >= '0' && c <= '9'; }) && !ReadInt32(side);
    };
    if (cross != std::string::npos && (tooLarge(width) || tooLarge(height)))
        return "--size: '" + text + "' has a side of more than 2147483647 pixels, the most any image has";
    const auto w = ReadInt32(width);
    const auto h = cross == std::string::npos ? std::nullopt : ReadInt32(height);
    if (!w || !h || *w < 1 || *h < 1) return "--size: '" + text + "' is not WxH with both at least 1";
    fields.size = {*w, *h};
    return std::nullopt;
}

std::optional<std::string> ReadColours(ArgumentReader& reader, const std::string&, RecipeFields& fields)
{
    if (!reader.has(6)) return "--colours needs 6 colours: B1 B2 B3 B4 F1 F2";
    for (TColor Farbeinstellungen::*field : kColourFields) {
        const std::string& text = reader.take();
        const auto colour = ReadColour(text);
        if (!colour) return "--colours: '" + text + "' is neither a colour name (such as clYellow) nor #RRGGBB";
        fields.settings.*field = *colour;
    }
    return std::nullopt;
}

using Reals2 = std::array<long double, 2>;
using Reals4 = std::array<long double, 4>;
using Int1 = std::array<std::int32_t, 1>;
using Int4 = std::array<std::int32_t, 4>;
using Refusal = std::optional<std::string>;

const OptionRow<RecipeFields> kRecipeOptions[] = {
    {"--julia", "CR CI", "render the Julia set (dynamic plane) for C = CR + i*CI; without it, the parameter plane",
     NumbersOption<RecipeFields, long double, 2>([](RecipeFields& f, const Reals2& c) -> Refusal {
         f.iteration = Iteration::DynamicPlane(c[0], c[1]);
         return std::nullopt;
     })},
    {"--kind", "K", "function kind code 1..6 (default 1)",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& kind) -> Refusal {
         if (kind[0] < Grad2 || kind[0] > Expo) return "--kind takes a code from 1 to 6";
         f.kind = static_cast<Funktionstyp>(kind[0]);
         return std::nullopt;
     })},
    {"--view", "L R U O",
     "links, rechts, unten, oben (default: the start-up view of the chosen plane: -1.5 2.5 -1.5 1.5, or -2 2 -1.5 "
     "1.5)",
     NumbersOption<RecipeFields, long double, 4>([](RecipeFields& f, const Reals4& e) -> Refusal {
         f.view = Ausschnitt{e[0], e[1], e[2], e[3]};
         return std::nullopt;
     })},
    {"--limit", "N", "iteration limit (default 100, or 40 for --julia)",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& limit) -> Refusal {
         f.limit = limit[0];
         return std::nullopt;
     })},
    {"--size", "WxH", "pixels, both at least 1 (default 160x120, or 700x525 for --julia)", ReadSize},
    {"--bands", "H B1 B2 B3", "hoehenlinien, bereich1, bereich2, bereich3 in percent (default 5 20 15 10)",
     NumbersOption<RecipeFields, std::int32_t, 4>([](RecipeFields& f, const Int4& bands) -> Refusal {
         for (std::size_t i = 0; i < 4; ++i) f.settings.*kThresholdFields[i] = bands[i];
         return std::nullopt;
     })},
    {"--colours", "B1 B2 B3 B4 F1 F2",
     "the colours of transition bands 1 to 3, of band 4, and of the contour lines for odd (F1) and even (F2) "
     "counts: names of the window's colour list (clYellow, clMoneyGreen, clBtnFace, ...) or #RRGGBB (default: the "
     "start-up colours, clYellow clRed clGreen clCream clMedGray clGray)",
     ReadColours},
    {"--antialias", "K",
     "anti-aliasing: each pixel is the mean of K x K samples of the same view (the image rendered at K times its "
     "width and height), per channel, rounded half up; 1 to 8 (default 1, one sample)",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& k) -> Refusal {
         if (k[0] < 1 || k[0] > kMostAntialias)
             return "--antialias takes a number from 1 to " + std::to_string(kMostAntialias);
         f.antialias = k[0];
         return std::nullopt;
     })},
};

}  // namespace

std::string CommaHint(const std::string& text)
{
    std::string pointed = text;
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed == text || !ReadReal(pointed)) return {};
    return " (use a decimal point: " + pointed + ")";
}

std::optional<long double> ReadReal(const std::string& text)
{
    // strtold would skip any leading white space; every kind is refused alike.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    const long double value = strtold_l(text.c_str(), &end, CLocale());
    if (end != text.c_str() + text.size() || !IsFinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ReadInt32(const std::string& text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TColor> ReadColour(const std::string& text)
{
    if (const auto named = ColourByName(text)) return ResolveColour(*named, DefaultDesktopPalette());
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // 0xRRGGBB to 0x00BBGGRR
}

std::string ExactReal(long double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 21);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string ColourWord(TColor colour)
{
    for (const NamedColour& named : kColourList)
        if (!(named.colour & kSystemColourFlag) && named.colour == colour) return named.name;
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
    return text;
}

std::string ShellWord(const std::string& word)
{
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("%+,-./:=@_").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Picture RecipeFields::picture() const
{
    const StartUp& startUp = iteration.julia ? kDynamicPlaneStartUp : kParameterPlaneStartUp;
    Picture picture;
    picture.iteration = iteration;
    picture.kind = kind;
    picture.view = view.value_or(startUp.view);
    picture.limit = limit.value_or(startUp.limit);
    std::tie(picture.width, picture.height) = size.value_or(std::pair{startUp.width, startUp.height});
    picture.settings = settings;
    return picture;
}

RenderRequest RecipeFields::request() const
{
    RenderRequest made;
    static_cast<Picture&>(made) = picture();
    made.antialias = antialias;
    return made;
}

std::optional<std::string> AntialiasRefusal(std::int32_t k, std::int32_t width, std::int32_t height)
{
    constexpr std::int64_t kMostSide = 2147483647;
    if (std::int64_t{k} * std::max(width, height) <= kMostSide) return std::nullopt;
    return "--antialias " + std::to_string(k) + " with --size " + std::to_string(width) + "x" + std::to_string(height) +
           ": the samples would have a side of more than 2147483647 pixels";
}

std::span<const OptionRow<RecipeFields>> RecipeOptions()
{
    return kRecipeOptions;
}

std::optional<std::string> ReadRecipe(const std::vector<std::string>& args, RecipeFields& fields)
{
    ArgumentReader reader(args);
    while (!reader.done()) {
        const std::string& arg = reader.take();
        const auto row = std::find_if(std::begin(kRecipeOptions), std::end(kRecipeOptions),
                                      [&](const auto& option) { return arg == option.name; });
        if (row == std::end(kRecipeOptions)) return "'" + arg + "' is no option of a recipe";
        if (auto refused = row->read(reader, arg, fields)) return refused;
    }
    return std::nullopt;
}

std::optional<std::string> ReadRecipeText(const std::string& text, RecipeFields& fields)
{
    if (text.size() > kMostRecipeBytes)
        return "the recipe is longer than the " + std::to_string(kMostRecipeBytes) + " characters a recipe may have";
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return std::string("the recipe holds a character that no recipe has");
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (auto refused = ReadRecipe(words, fields)) return refused;
    if (!fields.size) return std::string("the recipe names no size");
    return AntialiasRefusal(fields.antialias, fields.size->first, fields.size->second);
}

FileRecipe ReadRecipeOf(const std::string& path)
{
    FileRecipe found;
    found.facts = ReadPngFacts(path);
    switch (found.facts.problem) {
    case PngFacts::Problem::Unreadable:
        found.problem = RecipeProblem::Unreadable;
        found.error = found.facts.error;
        return found;
    case PngFacts::Problem::NotRegular:
        found.problem = RecipeProblem::NotRegular;
        return found;
    case PngFacts::Problem::NotPng:
        found.problem = RecipeProblem::NotPng;
        return found;
    case PngFacts::Problem::Damaged:
        found.problem = RecipeProblem::Damaged;
        return found;
    case PngFacts::Problem::TooMuchBeforeData:
        found.problem = RecipeProblem::TooMuchBeforeData;
        return found;
    case PngFacts::Problem::None:
        break;
    }
    const auto text = found.facts.text(kRecipeKeyword);
    if (!text) {
        found.problem = RecipeProblem::NoRecipe;
    } else if (auto refused = ReadRecipeText(*text, found.fields)) {
        found.problem = RecipeProblem::Malformed;
        found.refusal = *refused;
    } else if (found.fields.size != std::pair{found.facts.width, found.facts.height}) {
        found.problem = RecipeProblem::OtherSize;
    }
    return found;
}

std::string PlaceText(const Picture& picture)
{
    const Ausschnitt& v = picture.view;
    std::string text = "--view " + ExactReal(v.links) + " " + ExactReal(v.rechts) + " " + ExactReal(v.unten) + " " +
                       ExactReal(v.oben);
    if (picture.iteration.julia)
        text += " --julia " + ExactReal(picture.iteration.cr) + " " + ExactReal(picture.iteration.ci);
    return text;
}

std::string RecipeText(const RenderRequest& picture)
{
    const Farbeinstellungen& s = picture.settings;
    std::string text = "--kind " + std::to_string(picture.kind) + " " + PlaceText(picture);
    text += " --limit " + std::to_string(picture.limit);
    text += " --size " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    text += " --bands";
    for (std::int32_t Farbeinstellungen::*field : kThresholdFields) text += " " + std::to_string(s.*field);
    text += " --colours";
    for (TColor Farbeinstellungen::*field : kColourFields) text += " " + ColourWord(s.*field);
    if (picture.antialias > 1) text += " --antialias " + std::to_string(picture.antialias);
    return text;
}

std::string RecipeCommand(const std::string& program, const RenderRequest& picture, const std::string& output)
{
    // The recipe's words are plain but for a colour's "#", which would
    // start a comment; an output that starts with a dash would read as an
    // option.
    std::string command = ShellWord(program);
    std::istringstream words(RecipeText(picture));
    for (std::string word; words >> word;) command += " " + ShellWord(word);
    return command + " " + ShellWord(!output.empty() && output.front() == '-' ? "./" + output : output);
}

std::string OptionUsageLine(const char* name, const char* values, const char* help)
{
    constexpr std::size_t kHelpColumn = 22, kWidth = 80;
    std::string line = "  " + std::string(name) + (*values ? std::string(" ") + values : std::string());
    line += line.size() < kHelpColumn - 1 ? std::string(kHelpColumn - line.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
    std::string text;
    std::size_t column = kHelpColumn;
    for (std::string_view rest = help; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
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
