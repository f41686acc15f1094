// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

#include "engine/colour_names.h"
#include "engine/faults.h"
#include "engine/start_up.h"
#include "output/image_file.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace quarzblume {

const char* const kRenderUsage =
    "usage: quarzblume-render [options] OUTPUT\n"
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
    "  --threads N         worker threads (default: all cores; 1 computes the pixels in order)\n"
    "  --band-rows N       rows computed and written at a time (default: about a million pixels)\n"
    "  --quiet             no progress line (it is shown only on a terminal anyway)\n"
    "  --version           show the version\n"
    "  --help              show this text\n"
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
    if (text.empty() || text.front() == ' ' || text.front() == '\t') return std::nullopt;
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

// Walks the argument list, handing out the values behind an option.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return next_ >= args_.size(); }
    const std::string& take() { return args_[next_++]; }
    bool has(std::size_t count) const { return args_.size() - next_ >= count; }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

}  // namespace

std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args)
{
    RenderOptions options;
    std::optional<Ausschnitt> view;
    std::optional<std::int32_t> limit;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    std::optional<std::string> output;

    ArgumentReader reader(args);
    auto error = [](const std::string& message) { return UsageError{message}; };
    auto reals = [&](const std::string& option, std::size_t count,
                     std::vector<long double>& values) -> std::optional<UsageError> {
        if (!reader.has(count)) return error(option + " needs " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& text = reader.take();
            const auto value = ParseReal(text);
            if (!value) return error(option + ": '" + text + "' is not a finite number");
            values.push_back(*value);
        }
        return std::nullopt;
    };
    auto integers = [&](const std::string& option, std::size_t count,
                        std::vector<std::int32_t>& values) -> std::optional<UsageError> {
        if (!reader.has(count)) return error(option + " needs " + std::to_string(count) + " whole numbers");
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& text = reader.take();
            const auto value = ParseInt(text);
            if (!value) return error(option + ": '" + text + "' is not a 32-bit whole number");
            values.push_back(*value);
        }
        return std::nullopt;
    };

    while (!reader.done()) {
        const std::string& arg = reader.take();
        if (arg == "--help" || arg == "-h") return UsageError{};
        if (arg == "--version") return UsageError{"", true};
        if (arg == "--julia") {
            std::vector<long double> c;
            if (auto failure = reals(arg, 2, c)) return *failure;
            options.iteration = Iteration::DynamicPlane(c[0], c[1]);
        } else if (arg == "--kind") {
            std::vector<std::int32_t> kind;
            if (auto failure = integers(arg, 1, kind)) return *failure;
            if (kind[0] < Grad2 || kind[0] > Expo) return error("--kind takes a code from 1 to 6");
            options.kind = static_cast<Funktionstyp>(kind[0]);
        } else if (arg == "--view") {
            std::vector<long double> edges;
            if (auto failure = reals(arg, 4, edges)) return *failure;
            view = Ausschnitt{edges[0], edges[1], edges[2], edges[3]};
        } else if (arg == "--limit") {
            std::vector<std::int32_t> value;
            if (auto failure = integers(arg, 1, value)) return *failure;
            limit = value[0];
        } else if (arg == "--size") {
            if (!reader.has(1)) return error("--size needs WxH");
            const std::string& text = reader.take();
            const auto cross = text.find('x');
            const auto w = ParseInt(std::string_view(text).substr(0, cross));
            const auto h = cross == std::string::npos ? std::nullopt
                                                      : ParseInt(std::string_view(text).substr(cross + 1));
            if (!w || !h || *w < 1 || *h < 1) return error("--size: '" + text + "' is not WxH with both at least 1");
            size = {*w, *h};
        } else if (arg == "--bands") {
            std::vector<std::int32_t> bands;
            if (auto failure = integers(arg, 4, bands)) return *failure;
            options.settings.hoehenlinien = bands[0];
            options.settings.bereich1 = bands[1];
            options.settings.bereich2 = bands[2];
            options.settings.bereich3 = bands[3];
        } else if (arg == "--colours") {
            if (!reader.has(6)) return error("--colours needs 6 colours: B1 B2 B3 B4 F1 F2");
            TColor Farbeinstellungen::*const fields[] = {
                &Farbeinstellungen::farbeBereich1, &Farbeinstellungen::farbeBereich2, &Farbeinstellungen::farbeBereich3,
                &Farbeinstellungen::farbeBereich4, &Farbeinstellungen::farbe1,        &Farbeinstellungen::farbe2};
            for (TColor Farbeinstellungen::*field : fields) {
                const std::string& text = reader.take();
                const auto colour = ParseColour(text);
                if (!colour) return error("--colours: '" + text + "' is neither a colour name (such as clYellow) nor #RRGGBB");
                options.settings.*field = *colour;
            }
        } else if (arg == "--threads") {
            std::vector<std::int32_t> threads;
            if (auto failure = integers(arg, 1, threads)) return *failure;
            if (threads[0] < 1 || threads[0] > 1024) return error("--threads takes a number from 1 to 1024");
            options.threads = threads[0];
        } else if (arg == "--band-rows") {
            std::vector<std::int32_t> rows;
            if (auto failure = integers(arg, 1, rows)) return *failure;
            if (rows[0] < 1) return error("--band-rows takes a number of at least 1");
            options.bandRows = rows[0];
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return error("unknown option '" + arg + "'");
        } else if (output) {
            return error("only one OUTPUT may be given");
        } else {
            output = arg;
        }
    }

    if (!output) return error("OUTPUT is missing");
    const auto format = FormatOf(*output);
    if (!format) return error("OUTPUT must end in .png, .ppm or .bmp");
    options.output = *output;

    const StartUp& startUp = options.iteration.julia ? kDynamicPlaneStartUp : kParameterPlaneStartUp;
    options.view = view.value_or(startUp.view);
    options.limit = limit.value_or(startUp.limit);
    const auto [width, height] = size.value_or(std::pair{startUp.width, startUp.height});
    options.width = width;
    options.height = height;
    if (const auto refusal = SizeRefusal(*format, width, height))
        return error("--size " + std::to_string(width) + "x" + std::to_string(height) + ": " + *refusal);
    return options;
}

}  // namespace quarzblume
