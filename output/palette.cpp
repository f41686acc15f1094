// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/palette.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/big_real.h"
#include "output/option_parser.h"
#include "output/small_file.h"

namespace quarzblume {

namespace {

// Turns palette names, map files and GIMP gradients into lists of packed colours, and looks
// colours up in such a list. Mixing is done on long double channels from 0 to 1, packed to 8 bits
// at the end. Built-in palettes and gradients are sampled at i / kMostPaletteColours, so position
// 1 itself is not sampled; PaletteColour closes the cycle by blending the last colour into the
// first. The parsers fill a local palette and move it into the caller's only on success, so a
// refusal leaves the caller's palette as it was.
struct Rgb {
    long double r = 0, g = 0, b = 0;  // 0 to 1
};

// The added half makes the cast round to the nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps
// the result in 0 to 255, since 255.5 is cut to 255, so a channel cannot spill into its neighbour
// when packed.
std::uint32_t Channel(long double value)
{
    const long double scaled = std::clamp(value, 0.0L, 1.0L) * 255.0L + 0.5L;
    return static_cast<std::uint32_t>(scaled);
}

// Red goes into the lowest byte, the reverse of what Hex reads: Hex(0xff8000) comes out as
// 0x0080ff.
TColor ColourOf(const Rgb& c)
{
    return Channel(c.r) | Channel(c.g) << 8 | Channel(c.b) << 16;
}

Rgb Mix(const Rgb& a, const Rgb& b, long double f)
{
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// A built-in palette: colours at positions round the cycle, the first at 0
// and the cycle closing back onto it.
struct Stop {
    // Sampled divides by the distance between stops and starts at the first one, so the positions
    // must begin at 0, rise strictly and stay below 1.
    long double at;
    Rgb colour;
};
struct BuiltIn {
    PaletteName name;
    std::vector<Stop> stops;
};

Rgb Hex(std::uint32_t rgb)
{
    return {((rgb >> 16) & 0xff) / 255.0L, ((rgb >> 8) & 0xff) / 255.0L, (rgb & 0xff) / 255.0L};
}

const std::vector<BuiltIn>& BuiltIns()
{
    static const std::vector<BuiltIn> list = {
        {{"Feuer", "fire"}, {{0.0L, Hex(0x000000)}, {0.3L, Hex(0xb00000)}, {0.55L, Hex(0xff8000)}, {0.8L, Hex(0xffff60)}}},
        {{"Eis", "ice"}, {{0.0L, Hex(0x000010)}, {0.35L, Hex(0x1030a0)}, {0.65L, Hex(0x40d0ff)}, {0.85L, Hex(0xffffff)}}},
        {{"Meer", "ocean"}, {{0.0L, Hex(0x001030)}, {0.4L, Hex(0x006080)}, {0.7L, Hex(0x40c0b0)}, {0.85L, Hex(0xf0e0a0)}}},
        {{"Abendrot", "sunset"},
         {{0.0L, Hex(0x200040)}, {0.3L, Hex(0xa01060)}, {0.55L, Hex(0xf05020)}, {0.8L, Hex(0xffd040)}}},
        {{"Regenbogen", "rainbow"},
         {{0.0L, Hex(0xff0000)}, {1 / 6.0L, Hex(0xffff00)}, {2 / 6.0L, Hex(0x00ff00)}, {3 / 6.0L, Hex(0x00ffff)},
          {4 / 6.0L, Hex(0x0000ff)}, {5 / 6.0L, Hex(0xff00ff)}}},
        {{"Graustufen", "greys"}, {{0.0L, Hex(0x000000)}, {0.5L, Hex(0xffffff)}}},
    };
    return list;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Palette Sampled(const BuiltIn& builtIn)
{
    Palette palette{std::string(builtIn.name.english), {}};
    const std::vector<Stop>& stops = builtIn.stops;
    for (std::size_t i = 0; i < kMostPaletteColours; ++i) {
        const long double t = static_cast<long double>(i) / kMostPaletteColours;
        std::size_t s = 0;
        while (s + 1 < stops.size() && stops[s + 1].at <= t) ++s;
        const Stop& a = stops[s];
        // Past the last stop the partner is the first colour, placed at 1, which closes the cycle.
        // The conditional yields a temporary Stop either way, and the reference keeps it alive for
        // the loop body.
        const Stop& b = s + 1 < stops.size() ? stops[s + 1] : Stop{1.0L, stops.front().colour};
        palette.colours.push_back(ColourOf(Mix(a.colour, b.colour, (t - a.at) / (b.at - a.at))));
    }
    return palette;
}

// The words of a line, and whether it is text at all.
std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    std::istringstream split{std::string(line)};
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

constexpr std::size_t kMostLineBytes = 1024;

// Why a line is not one a palette file can hold: too long, or bytes that
// are no printable text.
Refusal LineProblem(std::string_view line)
{
    if (line.size() > kMostLineBytes)
        return "longer than the " + std::to_string(kMostLineBytes) + " characters a line may have";
    // Bytes from 0x80 up pass, so names and comments in UTF-8 are accepted.
    for (const char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return std::string("holds bytes that are no text");
    return std::nullopt;
}

std::string Where(std::size_t number)
{
    return "line " + std::to_string(number) + ": ";
}

// The number must fill the whole word: "12x", "+5" and a value too large for int all give nothing,
// as does one outside least to most.
std::optional<int> WholeNumber(const std::string& word, int least, int most)
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < least || value > most) return std::nullopt;
    return value;
}

// GIMP's blending of a segment: the share of the right colour at pos, for
// a segment from 0 to 1 whose middle is middle. The curved and sine blends
// take their logarithm, power and sine from MPFR, correctly rounded, so that
// a gradient gives the same colours on every machine.
long double Blend(int type, long double pos, long double middle)
{
    constexpr long double kTiny = 1e-10L;
    // Maps the middle to 0.5, with a straight line on either side: for middle 0.2, pos 0.6 gives
    // 0.5 + 0.5 * 0.4 / 0.8 = 0.75. The kTiny checks avoid dividing by zero when the middle lies
    // on an end of the segment.
    const auto linear = [&] {
        if (pos <= middle) return middle < kTiny ? 0.0L : 0.5L * pos / middle;
        const long double beyond = pos - middle;
        const long double rest = 1.0L - middle;
        return rest < kTiny ? 1.0L : 0.5L + 0.5L * beyond / rest;
    };
    switch (type) {
    case 1: {  // curved: pos^(log 0.5 / log middle)
        // The exponent makes pos = middle come out as 0.5: for middle 0.25 it is log 0.5 / log
        // 0.25 = 0.5, and 0.25^0.5 = 0.5. The floor of kTiny keeps the logarithm of a middle at 0
        // finite.
        BigReal p(64), m(64), e(64), half(64);
        mpfr_set_ld(p.get(), pos, MPFR_RNDN);
        mpfr_set_ld(m.get(), std::max(middle, kTiny), MPFR_RNDN);
        mpfr_set_ld(half.get(), 0.5L, MPFR_RNDN);
        mpfr_log(half.get(), half.get(), MPFR_RNDN);
        mpfr_log(m.get(), m.get(), MPFR_RNDN);
        mpfr_div(e.get(), half.get(), m.get(), MPFR_RNDN);
        mpfr_pow(p.get(), p.get(), e.get(), MPFR_RNDN);
        return mpfr_get_ld(p.get(), MPFR_RNDN);
    }
    case 2: {  // sine: (sin(-pi/2 + pi f) + 1) / 2 = (1 - cos(pi f)) / 2
        BigReal f(64);
        mpfr_set_ld(f.get(), linear(), MPFR_RNDN);
        // cospi multiplies by pi internally, so no rounded pi enters the result; f = 0.5 gives
        // exactly 0 and hence a share of 0.5.
        mpfr_cospi(f.get(), f.get(), MPFR_RNDN);
        return (1.0L - mpfr_get_ld(f.get(), MPFR_RNDN)) / 2.0L;
    }
    case 3: {  // sphere, increasing
        // Rises steeply and then flattens: a linear share of 0.5 becomes sqrt(0.75), about 0.866.
        // The decreasing case mirrors it and gives about 0.134.
        const long double f = linear() - 1.0L;
        return std::sqrt(1.0L - f * f);
    }
    case 4: {  // sphere, decreasing
        const long double f = linear();
        return 1.0L - std::sqrt(1.0L - f * f);
    }
    case 5:  // step
        return pos >= middle ? 1.0L : 0.0L;
    // ParseGradientPalette lets only 0 to 5 through, so for its segments this is type 0, the
    // linear blend.
    default:
        return linear();
    }
}

struct Hsv {
    long double h = 0, s = 0, v = 0;  // h in [0, 1)
};

// Hue counts sixths of a turn from red, with green at 2/6 and blue at 4/6. Magenta (1, 0, 1) first
// gives -1/6 and is lifted to 5/6. Greys keep hue 0, and black gets saturation 0 instead of a
// division by zero.
Hsv HsvOf(const Rgb& c)
{
    const long double most = std::max({c.r, c.g, c.b});
    const long double least = std::min({c.r, c.g, c.b});
    const long double spread = most - least;
    Hsv out{0, most > 0 ? spread / most : 0, most};
    if (spread > 0) {
        long double h = most == c.r ? (c.g - c.b) / spread : most == c.g ? 2 + (c.b - c.r) / spread : 4 + (c.r - c.g) / spread;
        h /= 6;
        if (h < 0) h += 1;
        out.h = h;
    }
    return out;
}

Rgb RgbOf(const Hsv& c)
{
    if (c.s <= 0) return {c.v, c.v, c.v};
    // A hue of 1 is folded back to 0, and the min below holds the sector at 5 at most, so the
    // switch covers the whole turn.
    const long double h = (c.h >= 1 ? c.h - 1 : c.h) * 6;
    const int sector = std::min(static_cast<int>(h), 5);
    const long double f = h - sector;
    const long double p = c.v * (1 - c.s), q = c.v * (1 - c.s * f), t = c.v * (1 - c.s * (1 - f));
    switch (sector) {
    case 0: return {c.v, t, p};
    case 1: return {q, c.v, p};
    case 2: return {p, c.v, t};
    case 3: return {p, q, c.v};
    case 4: return {t, p, c.v};
    default: return {c.v, p, q};
    }
}

struct Segment {
    long double left, middle, right;
    Rgb from, to;
    int blend;
    int colouring;  // 0 RGB, 1 HSV counter-clockwise, 2 HSV clockwise
};

// Takes the first segment whose right end reaches pos, so a shared boundary belongs to the left
// segment, and a position beyond them all uses the last. The segments must be in order and not
// empty.
Rgb GradientAt(const std::vector<Segment>& segments, long double pos)
{
    const Segment* in = &segments.back();
    for (const Segment& s : segments)
        if (pos <= s.right) {
            in = &s;
            break;
        }
    const long double length = in->right - in->left;
    // These values stand for a segment of no length, where dividing by the length is impossible.
    long double middle = 0.5L, at = 0.5L;
    if (length > 1e-10L) {
        middle = (in->middle - in->left) / length;
        // A first segment may start a little after 0: its blend sees no
        // position before its start.
        at = std::clamp((pos - in->left) / length, 0.0L, 1.0L);
    }
    const long double f = std::clamp(Blend(in->blend, at, middle), 0.0L, 1.0L);
    if (in->colouring == 0) return Mix(in->from, in->to, f);
    const Hsv a = HsvOf(in->from), b = HsvOf(in->to);
    Hsv out{0, a.s + (b.s - a.s) * f, a.v + (b.v - a.v) * f};
    if (in->colouring == 1) {
        // Hue only grows here and wraps at 1: from 0.9 to 0.1 the way is 0.2, so f = 0.75 gives
        // 1.05, then 0.05. The clockwise branch is the mirror image. Equal hues travel a full turn
        // in either direction.
        out.h = a.h + (a.h < b.h ? b.h - a.h : 1 - (a.h - b.h)) * f;
        if (out.h >= 1) out.h -= 1;
    } else {
        out.h = a.h - (b.h < a.h ? a.h - b.h : 1 - (b.h - a.h)) * f;
        if (out.h < 0) out.h += 1;
    }
    return RgbOf(out);
}

}  // namespace

std::vector<PaletteName> BuiltInPaletteNames()
{
    std::vector<PaletteName> names;
    for (const BuiltIn& builtIn : BuiltIns()) names.push_back(builtIn.name);
    return names;
}

// Samples anew on each call, and the palette carries the English name even when it was found by
// the German one.
std::optional<Palette> BuiltInPalette(std::string_view name)
{
    for (const BuiltIn& builtIn : BuiltIns())
        if (SameName(name, builtIn.name.german) || SameName(name, builtIn.name.english)) return Sampled(builtIn);
    return std::nullopt;
}

Refusal ParseMapPalette(std::string_view text, Palette& palette)
{
    Palette read;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const std::string_view line = lines[number - 1];
        if (auto problem = LineProblem(line)) return Where(number) + *problem;
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words.front().front() == '#' || words.front().front() == ';') continue;
        // Checked only after blank and comment lines are skipped, so those may still follow the
        // last permitted colour.
        if (read.colours.size() == kMostPaletteColours)
            return Where(number) + "a map holds at most " + std::to_string(kMostPaletteColours) + " colours";
        if (words.size() < 3)
            return Where(number) + "holds " + std::to_string(words.size()) + " of the 3 numbers of a colour (R G B)";
        std::uint32_t colour = 0;
        // Only the first three words are read, so what follows them is the comment. "200 100 50"
        // becomes 0x3264c8, with red in the lowest byte as in ColourOf.
        for (int c = 0; c < 3; ++c) {
            const auto value = WholeNumber(words[std::size_t(c)], 0, 255);
            if (!value) return Where(number) + "'" + words[std::size_t(c)] + "' is no whole number from 0 to 255";
            colour |= std::uint32_t(*value) << (8 * c);
        }
        read.colours.push_back(colour);
    }
    if (read.colours.empty()) return std::string("it holds no colour");
    palette = std::move(read);
    return std::nullopt;
}

Refusal ParseGradientPalette(std::string_view text, Palette& palette)
{
    const ThreadCacheFreed freed;  // the curved and sine blends' constants
    const std::vector<std::string_view> lines = Lines(text);
    std::size_t number = 0;
    // After a successful call, number is the 1-based number of the line just handed out, which is
    // what Where needs. At the end of the text it stays put, so a missing segment line is reported
    // as number + 1.
    const auto next = [&]() -> std::optional<std::string_view> {
        if (number >= lines.size()) return std::nullopt;
        return lines[number++];
    };
    // The whole text is checked before parsing, including lines after the last segment, which are
    // otherwise ignored.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (auto problem = LineProblem(lines[i])) return Where(i + 1) + *problem;
    const auto first = next();
    if (!first || Words(*first) != std::vector<std::string>{"GIMP", "Gradient"})
        return Where(1) + "a gradient starts \"GIMP Gradient\"";
    Palette read;
    auto line = next();
    if (line && line->substr(0, 5) == "Name:") {
        // The name is cut from the raw line, not taken from Words, so spaces inside it survive.
        const std::size_t from = line->find_first_not_of(" \t", 5);
        read.name = from == std::string_view::npos ? "" : std::string(line->substr(from));
        line = next();
    }
    const std::vector<std::string> count = line ? Words(*line) : std::vector<std::string>{};
    const auto segments = count.size() == 1 ? WholeNumber(count[0], 1, int(kMostGradientSegments)) : std::nullopt;
    if (!segments)
        return Where(number) + "names no number of segments from 1 to " + std::to_string(kMostGradientSegments);
    std::vector<Segment> parts;
    for (int s = 0; s < *segments; ++s) {
        const auto segmentLine = next();
        if (!segmentLine)
            return Where(number + 1) + "is missing: the gradient names " + std::to_string(*segments) + " segments";
        const std::vector<std::string> words = Words(*segmentLine);
        if (words.size() != 13 && words.size() != 15)
            return Where(number) + "holds " + std::to_string(words.size()) +
                   " numbers; a segment has 13 (or 15): left middle right, R G B A twice, blending, colouring";
        // Three positions, then two colours of four values. The alphas, value[6] and value[10],
        // must be in range but are not used.
        long double value[11];
        for (int i = 0; i < 11; ++i) {
            const auto real = ReadReal(words[std::size_t(i)]);
            if (!real || *real < 0 || *real > 1)
                return Where(number) + "'" + words[std::size_t(i)] + "' is no number from 0 to 1";
            value[i] = *real;
        }
        const auto blend = WholeNumber(words[11], 0, 5);
        const auto colouring = WholeNumber(words[12], 0, 2);
        if (!blend) return Where(number) + "'" + words[11] + "' is no blending from 0 to 5";
        if (!colouring) return Where(number) + "'" + words[12] + "' is no colouring from 0 to 2";
        for (std::size_t i = 13; i < words.size(); ++i)
            if (!WholeNumber(words[i], 0, 3)) return Where(number) + "'" + words[i] + "' is no colour source from 0 to 3";
        const Segment segment{value[0], value[1], value[2], {value[3], value[4], value[5]}, {value[7], value[8], value[9]},
                              *blend, *colouring};
        // With left, middle and right in order, the middle's share of the length in GradientAt
        // stays within 0 to 1.
        if (!(segment.left <= segment.middle && segment.middle <= segment.right))
            return Where(number) + "its left, middle and right positions are out of order";
        // The first segment must start at 0. The tolerance allows for positions rounded in the
        // text, such as 0.333333 followed by 0.333334.
        const long double start = parts.empty() ? 0.0L : parts.back().right;
        if (std::fabs(segment.left - start) > 1e-4L)
            return Where(number) + "the segment does not start where the one before it ends";
        parts.push_back(segment);
    }
    if (std::fabs(parts.back().right - 1.0L) > 1e-4L) return Where(number) + "the last segment does not end at 1";
    for (std::size_t i = 0; i < kMostPaletteColours; ++i)
        read.colours.push_back(ColourOf(GradientAt(parts, static_cast<long double>(i) / kMostPaletteColours)));
    palette = std::move(read);
    return std::nullopt;
}

Refusal ReadPaletteFile(const std::string& path, Palette& palette)
{
    std::string text;
    if (auto why = ReadSmallFile(path, kMostPaletteFileBytes, "palette file", text)) return why;
    Palette read;
    // rfind with position 0 tests only the start of the text. The parser is stricter and wants
    // those two words alone on the line, so "GIMP Gradient 2" is refused as a gradient and not
    // tried as a map.
    const bool gradient = text.rfind("GIMP Gradient", 0) == 0;
    if (auto why = gradient ? ParseGradientPalette(text, read) : ParseMapPalette(text, read)) return why;
    // A map never sets a name, and a gradient's may be absent or blank; the last component of the
    // path then stands in.
    if (read.name.empty()) {
        const std::size_t slash = path.find_last_of('/');
        read.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    palette = std::move(read);
    return std::nullopt;
}

TColor PaletteColour(const Palette& palette, long double t)
{
    const std::size_t n = palette.colours.size();
    if (n == 0) return clBlack;
    // floor brings negative values into the cycle too: -0.25 gives 0.75.
    const long double fraction = t - std::floor(t);
    const long double at = fraction * static_cast<long double>(n);
    // For a tiny negative t the fraction can round up to 1, making at equal to n. The min then
    // keeps the last index with f = 1, which yields the first colour, as it should at the seam.
    const std::size_t i = std::min(static_cast<std::size_t>(at), n - 1);
    const long double f = at - static_cast<long double>(i);
    const TColor a = palette.colours[i];
    // The modulo wraps the last colour to the first, and lets a palette of one colour mix with
    // itself.
    const TColor b = palette.colours[(i + 1) % n];
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const long double from = (a >> shift) & 0xff;
        const long double to = (b >> shift) & 0xff;
        // Rounds to the nearest: halfway from 0 to 255 is 127.5 + 0.5 = 128. With f from 0 to 1
        // the sum stays below 256, so nothing carries into the next channel.
        out |= static_cast<TColor>(from + (to - from) * f + 0.5L) << shift;
    }
    return out;
}

}  // namespace quarzblume
