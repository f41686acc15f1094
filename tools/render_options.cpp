// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

#include "engine/colour_names.h"
#include "engine/faults.h"
#include "engine/start_up.h"
#include "output/image_file.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace quarzblume {

const char* const kRenderUsage =
    "usage: quarzblume-render [options] OUTPUT\n"
    "       quarzblume-render --film N [--to L R U O] [options] PATTERN\n"
    "  --julia CR CI       render the Julia set (dynamic plane) for C = CR + i*CI;\n"
    "                      without it, the parameter plane\n"
    "  --kind K            function kind code 1..6 (default 1)\n"
    "  --view L R U O      links, rechts, unten, oben (default: the start-up view of\n"
    "                      the chosen plane: -1.5 2.5 -1.5 1.5, or -2 2 -1.5 1.5)\n"
    "  --limit N           iteration limit (default 100, or 40 for --julia)\n"
    "  --size WxH          pixels, both at least 1 (default 160x120, or 700x525 for --julia)\n"
    "  --bands H B1 B2 B3  hoehenlinien, bereich1, bereich2, bereich3 in percent\n"
    "                      (default 5 20 15 10)\n"
    "  --colours B1 B2 B3 B4 F1 F2\n"
    "                      the colours of transition bands 1 to 3, of band 4, and of\n"
    "                      the contour lines for odd (F1) and even (F2) counts: names\n"
    "                      of the window's colour list (clYellow, clMoneyGreen,\n"
    "                      clBtnFace, ...) or #RRGGBB (default: the start-up colours,\n"
    "                      clYellow clRed clGreen clCream clMedGray clGray)\n"
    "  --film N            a zoom film of N frames from --view (frame 0) to --to\n"
    "                      (frame N-1) at a constant rate; PATTERN names the frames\n"
    "                      with one integer conversion, such as film/frame-%05d.png\n"
    "  --to L R U O        the last frame's view (default: the first frame's)\n"
    "  --julia-to CR CI    the last frame's C; C moves linearly over the frames\n"
    "  --frames A-B        draw frames A to B only (A alone: one frame)\n"
    "  --resume            a film: skip frames whose file exists (files appear only\n"
    "                      when complete); one image: keep it in OUTPUT.partial when\n"
    "                      stopped, and go on from there when run again\n"
    "  --list-views        print each frame's number, view (and C), exactly, and exit\n"
    "  --threads N         worker threads (default: all cores; 1 computes the pixels in order)\n"
    "  --band-rows N       rows computed and written at a time (default: about a million pixels)\n"
    "  --format F          png, ppm or bmp: the format whatever OUTPUT's extension;\n"
    "                      needed for OUTPUT - (standard output, for pipes)\n"
    "  --quiet             no progress line (it is shown only on a terminal anyway)\n"
    "  --version           show the version\n"
    "  --help              show this text\n"
    "  --                  ends the options: OUTPUT may start with a dash\n"
    "OUTPUT's extension chooses the format: .png, .ppm or .bmp. The image is written\n"
    "band by band to a temporary file beside OUTPUT and renamed to OUTPUT when it is\n"
    "complete; a link as OUTPUT stays a link to the new file. Exit status: 0 done,\n"
    "1 arithmetic fault, write error, not enough memory or no permission, 2 bad usage\n"
    "or an OUTPUT that cannot be written, 128 + the signal when stopped by one\n"
    "(130 Ctrl+C, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n";

namespace {

// The C locale, whatever the process locale is: a point is the separator.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::optional<long double> ParseReal(const std::string& text)
{
    // strtold would skip any leading white space; every kind is refused alike.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long double value = strtold_l(text.c_str(), &end, CLocale());
    if (end != text.c_str() + text.size() || !IsFinite(value)) return std::nullopt;
    return value;
}

// A colour of the window's list by name (a system colour as the window
// shows it with the default palette: a render has no desktop), or #RRGGBB.
std::optional<TColor> ParseColour(const std::string& text)
{
    if (const auto named = ColourByName(text)) return ResolveColour(*named, DefaultDesktopPalette());
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // 0xRRGGBB to 0x00BBGGRR
}

std::optional<std::int32_t> ParseInt(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// For a number typed with a decimal comma (as a German window shows it):
// what to type instead.
std::string CommaHint(const std::string& text)
{
    std::string pointed = text;
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed == text || !ParseReal(pointed)) return {};
    return " (use a decimal point: " + pointed + ")";
}

// How each kind of number is read and named in the messages.
template <typename T>
struct Number;
template <>
struct Number<long double> {
    static std::optional<long double> Parse(const std::string& text) { return ParseReal(text); }
    static constexpr const char* kPlural = "numbers";
    static constexpr const char* kOne = "a finite number";
};
template <>
struct Number<std::int32_t> {
    static std::optional<std::int32_t> Parse(const std::string& text) { return ParseInt(text); }
    static constexpr const char* kPlural = "whole numbers";
    static constexpr const char* kOne = "a 32-bit whole number";
};

// Walks the argument list, handing out the values behind an option.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return next_ >= args_.size(); }
    const std::string& take() { return args_[next_++]; }
    bool has(std::size_t count) const { return args_.size() - next_ >= count; }

    // The next count arguments as numbers of type T.
    template <typename T, std::size_t count>
    std::variant<std::array<T, count>, UsageError> numbers(const std::string& option)
    {
        if (!has(count)) return UsageError{option + " needs " + std::to_string(count) + " " + Number<T>::kPlural};
        std::array<T, count> values;
        for (T& value : values) {
            const std::string& text = take();
            const auto parsed = Number<T>::Parse(text);
            if (!parsed) return UsageError{option + ": '" + text + "' is not " + Number<T>::kOne + CommaHint(text)};
            value = *parsed;
        }
        return values;
    }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

// What the options set before the defaults that depend on the plane apply.
struct Parsed {
    RenderOptions options;
    std::optional<Ausschnitt> view;
    std::optional<std::int32_t> limit;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    std::optional<Ausschnitt> filmTo;
    std::optional<std::pair<long double, long double>> juliaTo;
    std::optional<std::pair<std::int32_t, std::int32_t>> frames;
    std::vector<std::string> filmOnly;  // the film's options given, for the message without --film
    std::optional<ImageFormat> format;
};

using Failure = std::optional<UsageError>;

// An option that takes count numbers of type T and hands them to apply,
// which may refuse them with a message.
template <typename T, std::size_t count, typename Apply>
auto NumbersOption(Apply apply)
{
    return [apply](ArgumentReader& reader, const std::string& option, Parsed& parsed) -> Failure {
        auto values = reader.numbers<T, count>(option);
        if (auto* failure = std::get_if<UsageError>(&values)) return *failure;
        return apply(parsed, std::get<std::array<T, count>>(values));
    };
}

Failure ReadSize(ArgumentReader& reader, const std::string&, Parsed& parsed)
{
    if (!reader.has(1)) return UsageError{"--size needs WxH"};
    const std::string& text = reader.take();
    const auto cross = text.find('x');
    const auto w = ParseInt(std::string_view(text).substr(0, cross));
    const auto h = cross == std::string::npos ? std::nullopt : ParseInt(std::string_view(text).substr(cross + 1));
    // Sides of digits alone that do not fit: too large, not malformed.
    const auto tooLarge = [](std::string_view side) {
        return !side.empty() && side.size() <= 30 && std::all_of(side.begin(), side.end(), [](char c) {
            return c >= '0' && c <= '9';
        }) && !ParseInt(side);
    };
    if (cross != std::string::npos &&
        (tooLarge(std::string_view(text).substr(0, cross)) || tooLarge(std::string_view(text).substr(cross + 1))))
        return UsageError{"--size: '" + text + "' has a side of more than 2147483647 pixels, the most any image has"};
    if (!w || !h || *w < 1 || *h < 1) return UsageError{"--size: '" + text + "' is not WxH with both at least 1"};
    parsed.size = {*w, *h};
    return std::nullopt;
}

Failure ReadColours(ArgumentReader& reader, const std::string&, Parsed& parsed)
{
    if (!reader.has(6)) return UsageError{"--colours needs 6 colours: B1 B2 B3 B4 F1 F2"};
    TColor Farbeinstellungen::*const fields[] = {
        &Farbeinstellungen::farbeBereich1, &Farbeinstellungen::farbeBereich2, &Farbeinstellungen::farbeBereich3,
        &Farbeinstellungen::farbeBereich4, &Farbeinstellungen::farbe1,        &Farbeinstellungen::farbe2};
    for (TColor Farbeinstellungen::*field : fields) {
        const std::string& text = reader.take();
        const auto colour = ParseColour(text);
        if (!colour) return UsageError{"--colours: '" + text + "' is neither a colour name (such as clYellow) nor #RRGGBB"};
        parsed.options.settings.*field = *colour;
    }
    return std::nullopt;
}

Failure ReadFrames(ArgumentReader& reader, const std::string&, Parsed& parsed)
{
    if (!reader.has(1)) return UsageError{"--frames needs A-B or A"};
    const std::string& text = reader.take();
    const auto dash = text.find('-', 1);
    const auto first = ParseInt(std::string_view(text).substr(0, dash));
    const auto last = dash == std::string::npos ? first : ParseInt(std::string_view(text).substr(dash + 1));
    if (!first || !last || *first < 0 || *last < *first)
        return UsageError{"--frames: '" + text + "' is not A-B (from frame A to frame B) or A"};
    parsed.frames = {*first, *last};
    parsed.filmOnly.push_back("--frames");
    return std::nullopt;
}

using Reals2 = std::array<long double, 2>;
using Reals4 = std::array<long double, 4>;
using Int1 = std::array<std::int32_t, 1>;
using Int4 = std::array<std::int32_t, 4>;

// The options that take values, and what each does with them.
const std::pair<const char*, std::function<Failure(ArgumentReader&, const std::string&, Parsed&)>> kOptions[] = {
    {"--julia", NumbersOption<long double, 2>([](Parsed& p, const Reals2& c) -> Failure {
         p.options.iteration = Iteration::DynamicPlane(c[0], c[1]);
         return std::nullopt;
     })},
    {"--kind", NumbersOption<std::int32_t, 1>([](Parsed& p, const Int1& kind) -> Failure {
         if (kind[0] < Grad2 || kind[0] > Expo) return UsageError{"--kind takes a code from 1 to 6"};
         p.options.kind = static_cast<Funktionstyp>(kind[0]);
         return std::nullopt;
     })},
    {"--view", NumbersOption<long double, 4>([](Parsed& p, const Reals4& e) -> Failure {
         p.view = Ausschnitt{e[0], e[1], e[2], e[3]};
         return std::nullopt;
     })},
    {"--limit", NumbersOption<std::int32_t, 1>([](Parsed& p, const Int1& limit) -> Failure {
         p.limit = limit[0];
         return std::nullopt;
     })},
    {"--size", ReadSize},
    {"--bands", NumbersOption<std::int32_t, 4>([](Parsed& p, const Int4& bands) -> Failure {
         p.options.settings.hoehenlinien = bands[0];
         p.options.settings.bereich1 = bands[1];
         p.options.settings.bereich2 = bands[2];
         p.options.settings.bereich3 = bands[3];
         return std::nullopt;
     })},
    {"--colours", ReadColours},
    {"--threads", NumbersOption<std::int32_t, 1>([](Parsed& p, const Int1& threads) -> Failure {
         if (threads[0] < 1 || threads[0] > 1024) return UsageError{"--threads takes a number from 1 to 1024"};
         p.options.threads = threads[0];
         return std::nullopt;
     })},
    {"--film", NumbersOption<std::int32_t, 1>([](Parsed& p, const Int1& frames) -> Failure {
         if (frames[0] < 1) return UsageError{"--film takes a number of frames of at least 1"};
         p.options.filmFrames = frames[0];
         return std::nullopt;
     })},
    {"--to", NumbersOption<long double, 4>([](Parsed& p, const Reals4& e) -> Failure {
         p.filmTo = Ausschnitt{e[0], e[1], e[2], e[3]};
         p.filmOnly.push_back("--to");
         return std::nullopt;
     })},
    {"--julia-to", NumbersOption<long double, 2>([](Parsed& p, const Reals2& c) -> Failure {
         p.juliaTo = {c[0], c[1]};
         p.filmOnly.push_back("--julia-to");
         return std::nullopt;
     })},
    {"--frames", ReadFrames},
    {"--format",
     [](ArgumentReader& reader, const std::string&, Parsed& parsed) -> Failure {
         if (!reader.has(1)) return UsageError{"--format needs png, ppm or bmp"};
         const std::string& name = reader.take();
         parsed.format = FormatNamed(name);
         if (!parsed.format) return UsageError{"--format: '" + name + "' is not png, ppm or bmp"};
         return std::nullopt;
     }},
    {"--band-rows", NumbersOption<std::int32_t, 1>([](Parsed& p, const Int1& rows) -> Failure {
         if (rows[0] < 1) return UsageError{"--band-rows takes a number of at least 1"};
         p.options.bandRows = rows[0];
         return std::nullopt;
     })},
};

}  // namespace

std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args)
{
    Parsed parsed;
    RenderOptions& options = parsed.options;
    std::optional<std::string> output;
    auto error = [](const std::string& message) { return UsageError{message}; };

    ArgumentReader reader(args);
    bool optionsEnded = false;  // after "--", every argument is OUTPUT
    while (!reader.done()) {
        const std::string& arg = reader.take();
        if (!optionsEnded) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "--help" || arg == "-h") return UsageError{};
            if (arg == "--version") return UsageError{"", true};
            if (arg == "--quiet") {
                options.quiet = true;
                continue;
            }
            if (arg == "--resume") {
                options.resume = true;
                continue;
            }
            if (arg == "--list-views") {
                options.listViews = true;
                parsed.filmOnly.push_back(arg);
                continue;
            }
            const auto rule = std::find_if(std::begin(kOptions), std::end(kOptions),
                                           [&](const auto& option) { return arg == option.first; });
            if (rule != std::end(kOptions)) {
                if (Failure failure = rule->second(reader, arg, parsed)) return *failure;
                continue;
            }
            if (arg.size() > 1 && arg.front() == '-') return error("unknown option '" + arg + "'");
        }
        if (output) return error("only one OUTPUT may be given");
        output = arg;
    }

    const bool film = options.filmFrames > 0;
    if (!film && !parsed.filmOnly.empty()) return error(parsed.filmOnly.front() + " needs --film N");
    if (parsed.juliaTo && !options.iteration.julia) return error("--julia-to needs --julia CR CI");
    // A list of the film's views needs no file.
    if (!output && !options.listViews) return error(film ? "PATTERN is missing" : "OUTPUT is missing");
    std::optional<ImageFormat> format = parsed.format;
    if (output) {
        const bool toStandardOutput = *output == "-";
        if (toStandardOutput && film) return error("a film's frames are files: PATTERN cannot be -");
        if (toStandardOutput && options.resume) return error("--resume keeps a partial file: OUTPUT cannot be -");
        if (toStandardOutput && !format) return error("OUTPUT - (standard output) needs --format png, ppm or bmp");
        if (!format) format = FormatOf(*output);
        if (!format)
            return error(std::string(film ? "PATTERN" : "OUTPUT") +
                         " must end in .png, .ppm or .bmp (or name its format with --format)");
        std::string why;
        if (film && !FramePattern::Parse(*output, why)) return error("PATTERN " + why);
        options.output = *output;
        options.format = *format;
    }

    const StartUp& startUp = options.iteration.julia ? kDynamicPlaneStartUp : kParameterPlaneStartUp;
    options.view = parsed.view.value_or(startUp.view);
    options.limit = parsed.limit.value_or(startUp.limit);
    const auto [width, height] = parsed.size.value_or(std::pair{startUp.width, startUp.height});
    options.width = width;
    options.height = height;
    if (const auto refusal = format ? SizeRefusal(*format, width, height) : std::nullopt)
        return error("--size " + std::to_string(width) + "x" + std::to_string(height) + ": " + *refusal);

    if (film) {
        options.filmTo = parsed.filmTo.value_or(options.view);
        std::tie(options.juliaToCr, options.juliaToCi) =
            parsed.juliaTo.value_or(std::pair{options.iteration.cr, options.iteration.ci});
        // One frame is the first and the last at once: it cannot be two places.
        const Ausschnitt& a = options.view;
        const Ausschnitt& b = options.filmTo;
        const bool sameView = a.links == b.links && a.rechts == b.rechts && a.unten == b.unten && a.oben == b.oben;
        const bool sameC = options.juliaToCr == options.iteration.cr && options.juliaToCi == options.iteration.ci;
        if (options.filmFrames == 1 && (!sameView || !sameC))
            return error(std::string("--film 1 makes one frame, which cannot be both the first view and ") +
                         (sameView ? "--julia-to" : "--to") + ": give at least 2 frames, or leave it out");
        const auto [first, last] = parsed.frames.value_or(std::pair{0, options.filmFrames - 1});
        if (last >= options.filmFrames)
            return error("--frames " + std::to_string(first) + "-" + std::to_string(last) + ": the film has frames 0 to " +
                         std::to_string(options.filmFrames - 1));
        options.firstFrame = first;
        options.lastFrame = last;
        if (const auto refusal = FilmRefusal(MakeFilm(options))) return error(*refusal);
    }
    return options;
}

std::string ExactReal(long double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 21);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

namespace {

// The list's name of a plain colour, or #RRGGBB.
std::string ColourArgument(TColor colour)
{
    for (const NamedColour& named : kColourList)
        if (!(named.colour & kSystemColourFlag) && named.colour == colour) return named.name;
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
    return text;
}

// One shell word: bare when it holds only harmless characters, else in
// single quotes.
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

}  // namespace

Film MakeFilm(const RenderOptions& options)
{
    Film film;
    film.first = options;
    film.lastView = options.filmTo;
    film.lastCr = options.juliaToCr;
    film.lastCi = options.juliaToCi;
    film.frames = options.filmFrames;
    return film;
}

std::string RenderCommandLine(const RenderRequest& request, const std::string& output, const std::string& program)
{
    const Farbeinstellungen& s = request.settings;
    const Ausschnitt& v = request.view;
    std::string command = ShellWord(program) + " --kind " + std::to_string(request.kind);
    if (request.iteration.julia)
        command += " --julia " + ExactReal(request.iteration.cr) + " " + ExactReal(request.iteration.ci);
    command += " --view " + ExactReal(v.links) + " " + ExactReal(v.rechts) + " " + ExactReal(v.unten) + " " +
               ExactReal(v.oben);
    command += " --limit " + std::to_string(request.limit);
    command += " --size " + std::to_string(request.width) + "x" + std::to_string(request.height);
    command += " --bands " + std::to_string(s.hoehenlinien) + " " + std::to_string(s.bereich1) + " " +
               std::to_string(s.bereich2) + " " + std::to_string(s.bereich3);
    command += " --colours";
    for (TColor colour : {s.farbeBereich1, s.farbeBereich2, s.farbeBereich3, s.farbeBereich4, s.farbe1, s.farbe2})
        command += " " + ColourArgument(colour);
    // An output that starts with a dash would read as an option.
    command += " " + ShellWord(!output.empty() && output.front() == '-' ? "./" + output : output);
    return command;
}

}  // namespace quarzblume
