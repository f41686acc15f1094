// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/recipe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "engine/colour_names.h"
#include "engine/start_up.h"
#include "output/command_options.h"

namespace quarzblume {

namespace {

// Turns a picture request into the option words that describe it, and such words back into fields.
// Writing starts at RecipeWords, which spells each setting as text; reading runs through
// ReadRecipeText into RecipeFields, which keeps unsaid values empty until picture() fills them
// from the plane's start-up image. Views travel twice, as 80-bit numbers and as the texts they
// were given in, so that request() can still take the deep road with digits the numbers cannot
// hold. SettleCentre has to run before picture() or request(), since neither looks at a centre or
// width. A Refusal without a value means success.
void Append(std::vector<std::string>& words, const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
}

}  // namespace

std::optional<TColor> ReadColour(const std::string& text)
{
    if (const auto named = ColourByName(text)) return ResolveColour(*named, DefaultDesktopPalette());
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    // from_chars takes neither a sign nor a "0x" for an unsigned value, and it stops at the first
    // character that is no hex digit. The test of end therefore refuses "#12G456", where it stops
    // after "12".
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // "#FF8000" is read as 0xFF8000: red FF moves to the low byte, green 80 stays, blue 00 goes to
    // the top, giving 0x0080FF.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // 0xRRGGBB to 0x00BBGGRR
}

std::string ExactReal(Coordinate value)
{
    char text[64];
    // 21 significant digits are enough to tell any two values with a 64-bit mantissa apart. The
    // general format drops trailing zeros, so a half is written "0.5".
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 21);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string ColourWord(TColor colour)
{
    // System colours are passed over because their values are flagged references that need a
    // palette, not RGB values.
    for (const NamedColour& named : kColourList)
        if (!(named.colour & kSystemColourFlag) && named.colour == colour) return named.name;
    // Exactly room for "#", six digits and the closing NUL. Only the low three bytes of colour are
    // written, lowest first, so 0x0080FF gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
    return text;
}

std::string ShellWord(const std::string& word)
{
    // An empty word counts as not plain, since unquoted it would vanish from the command. The
    // unsigned char parameter keeps bytes above 0x7F within the range isalnum accepts.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("%+,-./:=@_").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Picture RecipeFields::picture() const
{
    // The defaults depend on the plane, so they are chosen here and not while options are read;
    // the options may then come in any order.
    const StartUp& startUp = plane.julia ? kDynamicPlaneStartUp : kParameterPlaneStartUp;
    Picture picture;
    picture.plane = plane;
    picture.kind = kind;
    picture.view = view.value_or(startUp.view);
    picture.limit = limit.value_or(startUp.limit);
    std::tie(picture.width, picture.height) = size.value_or(std::pair{startUp.width, startUp.height});
    picture.settings = settings;
    return picture;
}

DeepTexts RecipeFields::texts() const
{
    const Picture made = picture();
    const Ausschnitt& v = made.view;
    // Given texts win because ExactReal can only repeat what the 80-bit value kept. The order is
    // left, right, bottom, top, as in viewTexts.
    DeepTexts texts = viewTexts ? DeepTexts{(*viewTexts)[0], (*viewTexts)[1], (*viewTexts)[2], (*viewTexts)[3]}
                                : DeepTexts{ExactReal(v.links), ExactReal(v.rechts), ExactReal(v.unten), ExactReal(v.oben)};
    if (made.plane.julia) {
        texts.cr = juliaTexts ? (*juliaTexts)[0] : ExactReal(made.plane.cr);
        texts.ci = juliaTexts ? (*juliaTexts)[1] : ExactReal(made.plane.ci);
    }
    return texts;
}

RenderRequest RecipeFields::request() const
{
    RenderRequest made;
    // Assigns only the Picture part of the request; the members RenderRequest adds are set one by
    // one below.
    static_cast<Picture&>(made) = picture();
    made.antialias = antialias;
    made.precision = precision;
    const DeepTexts texts = this->texts();
    // Only given texts can say more than 80 bits do; a kind the deep road
    // cannot draw stays where it always was unless that road is asked for.
    const std::optional<KindFacts> facts = FactsOf(made.kind);
    // An explicit precision decides alone, in both directions. Without one, all the conditions
    // must hold, and a view that has only numbers never leads to the deep road.
    const bool deep = precision ? *precision == Precision::Deep
                                : viewTexts && facts && facts->deep && NeedsDeepRoad(texts, made.width, made.height);
    if (deep) made.deep = texts;
    return made;
}

Refusal SettleCentre(RecipeFields& fields)
{
    if (!fields.centre && !fields.width) return std::nullopt;
    if (!fields.width) return std::string(kCentreOption.name) + " needs " + Spelled(kWidthOption);
    if (!fields.centre) return std::string(kWidthOption.name) + " needs " + Spelled(kCentreOption);
    // Needed only for its width and height, which fall back to the start-up size of the plane. The
    // size and plane options must already have been read.
    const Picture picture = fields.picture();
    const auto edges = EdgesAround((*fields.centre)[0], (*fields.centre)[1], *fields.width, picture.width, picture.height);
    if (const std::string* why = std::get_if<std::string>(&edges)) return std::string(kCentreOption.name) + ": " + *why;
    const DeepEdges& e = std::get<DeepEdges>(edges);
    const std::array<std::string, 4> texts{e.links, e.rechts, e.unten, e.oben};
    std::array<Coordinate, 4> values;
    // All four edges are converted before any field changes, so a refusal leaves fields as they
    // were.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<Coordinate> value = ReadReal(texts[i]);
        if (!value) return std::string(kCentreOption.name) + ": the view's edges lie beyond the 80-bit range";
        values[i] = *value;
    }
    fields.view = Ausschnitt{values[0], values[1], values[2], values[3]};
    // Keeps the full digits beside the rounded numbers, so request() can judge whether the view
    // needs the deep road.
    fields.viewTexts = texts;
    // With both cleared, a second call returns at the first test and leaves the settled view
    // alone.
    fields.centre.reset();
    fields.width.reset();
    return std::nullopt;
}

Refusal AntialiasRefusal(std::int32_t k, std::int32_t width, std::int32_t height)
{
    constexpr std::int64_t kMostSide = 2147483647;
    // Multiplied in 64 bits, where two 32-bit factors cannot overflow. With k = 4, a side of
    // 536870911 gives 2147483644 and passes; 536870912 gives 2147483648 and is refused.
    if (std::int64_t{k} * std::max(width, height) <= kMostSide) return std::nullopt;
    return "--antialias " + std::to_string(k) + " with --size " + std::to_string(width) + "x" + std::to_string(height) +
           ": the samples would have a side of more than 2147483647 pixels";
}

Refusal ReadRecipe(const std::vector<std::string>& args, RecipeFields& fields)
{
    return ReadOptions(RecipeOptions(), args, fields,
                       [](const std::string& arg) -> Refusal { return "'" + arg + "' is no option of a recipe"; });
}

Refusal ReadRecipeText(const std::string& text, RecipeFields& fields)
{
    if (text.size() > kMostRecipeBytes)
        return "the recipe is longer than the " + std::to_string(kMostRecipeBytes) + " characters a recipe may have";
    // Tabs and line breaks are refused too, which leaves the blank as the only separator below.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return std::string("the recipe holds a character that no recipe has");
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        // After the last blank, find returns npos and min turns it into the text's end. "--kind 1"
        // gives the words at 0 to 6 and 7 to 8; runs of blanks give empty pieces, which are
        // skipped. Quotes have no meaning here, so no word can hold a blank.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (auto refused = ReadRecipe(words, fields)) return refused;
    // A missing size must not fall back to the start-up size silently, and the next line
    // dereferences it.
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
    // The facts stay in the result whatever happens from here on, so a caller still has the header
    // and texts of a file without a usable recipe.
    const auto text = found.facts.text(kRecipeKeyword);
    if (!text) {
        found.problem = RecipeProblem::NoRecipe;
    } else if (auto refused = ReadRecipeText(*text, found.fields)) {
        found.problem = RecipeProblem::Malformed;
        found.refusal = *refused;
    } else if (found.fields.size != std::pair{found.facts.width, found.facts.height}) {
        // The fields were read in full and stay filled; only the size disagrees with the file's
        // header.
        found.problem = RecipeProblem::OtherSize;
    }
    return found;
}

std::vector<std::string> PlaceWords(const Picture& picture)
{
    const Ausschnitt& v = picture.view;
    std::vector<std::string> words =
        OptionWords(kViewOption, {ExactReal(v.links), ExactReal(v.rechts), ExactReal(v.unten), ExactReal(v.oben)});
    // C is written only for the dynamic plane, where it decides the image.
    if (picture.plane.julia)
        Append(words, OptionWords(kJuliaOption, {ExactReal(picture.plane.cr), ExactReal(picture.plane.ci)}));
    return words;
}

std::vector<std::string> DeepPlaceWords(const DeepTexts& texts, bool julia)
{
    // The texts go out as they stand; a detour through Coordinate would round a deep view to 80
    // bits.
    std::vector<std::string> words = OptionWords(kViewOption, {texts.links, texts.rechts, texts.unten, texts.oben});
    if (julia) Append(words, OptionWords(kJuliaOption, {texts.cr, texts.ci}));
    return words;
}

std::string PlaceText(const Picture& picture)
{
    return JoinedWords(PlaceWords(picture));
}

std::vector<std::string> RecipeWords(const RenderRequest& picture, bool withPlace)
{
    const Farbeinstellungen& s = picture.settings;
    std::vector<std::string> words = OptionWords(kKindOption, {std::to_string(picture.kind)});
    // Limit and size below are written even when they equal the start-up values, so a recipe does
    // not depend on those defaults, and ReadRecipeText insists on the size.
    if (withPlace) Append(words, picture.deep ? DeepPlaceWords(*picture.deep, picture.plane.julia) : PlaceWords(picture));
    Append(words, OptionWords(kLimitOption, {std::to_string(picture.limit)}));
    Append(words, OptionWords(kSizeOption, {std::to_string(picture.width) + "x" + std::to_string(picture.height)}));
    std::vector<std::string> thresholds;
    // The table of member pointers fixes the order of the values, which carry no names of their
    // own in the recipe.
    for (std::int32_t Farbeinstellungen::*field : kThresholdFields) thresholds.push_back(std::to_string(s.*field));
    Append(words, OptionWords(kThresholdsOption, thresholds));
    std::vector<std::string> colours;
    for (TColor Farbeinstellungen::*field : kColourFields) colours.push_back(ColourWord(s.*field));
    Append(words, OptionWords(kColoursOption, colours));
    // Left out at 1, the value RecipeFields starts with.
    if (picture.antialias > 1) Append(words, OptionWords(kAntialiasOption, {std::to_string(picture.antialias)}));
    // Written only when it was chosen. Otherwise request() decides the road again from the view's
    // texts when the recipe is read.
    if (picture.precision)
        Append(words, OptionWords(kPrecisionOption, {*picture.precision == Precision::Deep ? "deep" : "80"}));
    return words;
}

std::string RecipeText(const RenderRequest& picture)
{
    return JoinedWords(RecipeWords(picture));
}

std::string RecipeCommand(const std::string& program, const RenderRequest& picture, const std::string& output)
{
    // The recipe's words are plain but for a colour's "#", which would
    // start a comment; an output that starts with a dash would read as an
    // option.
    std::string command = ShellWord(program);
    for (const std::string& word : RecipeWords(picture)) command += " " + ShellWord(word);
    // The prefix goes on before quoting, so "-my file.png" becomes './-my file.png'. An empty
    // output still yields a word, ''.
    return command + " " + ShellWord(!output.empty() && output.front() == '-' ? "./" + output : output);
}

}  // namespace quarzblume
