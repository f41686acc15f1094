// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "output/recipe.h"
#include "output/video_file.h"
#include "tools/messages.h"
#include "tools/outcome_words.h"
#include "tools/version_text.h"

namespace quarzblume {

namespace {

// What the command line sets, before the defaults that depend on the plane
// and on each other apply.
struct Parsed {
    RenderOptions options;
    RecipeFields recipe;
    std::optional<Ausschnitt> filmTo;
    std::optional<std::pair<long double, long double>> juliaTo;
    std::optional<PathPlaces> path;  // --path FILE, read
    std::vector<std::string> videoOnly;  // the video's options given, for the message without --video
    std::optional<std::pair<std::int32_t, std::int32_t>> frames;
    std::vector<std::string> filmOnly;  // the film's options given, for the message without --film
    std::optional<ImageFormat> format;
    std::optional<std::string> from;         // --from FILE
    std::vector<std::string> recipeWords;    // the recipe's options given, which change FILE's recipe
    bool help = false;
    bool version = false;
};

using Refusal = std::optional<std::string>;

// An option without values, which only sets a flag.
auto Flag(bool RenderOptions::*flag, bool filmOnly = false)
{
    return [flag, filmOnly](ArgumentReader&, const std::string& option, Parsed& parsed) -> Refusal {
        parsed.options.*flag = true;
        if (filmOnly) parsed.filmOnly.push_back(option);
        return std::nullopt;
    };
}

Refusal ReadFrames(ArgumentReader& reader, const std::string&, Parsed& parsed)
{
    if (!reader.has(1)) return "--frames needs A-B or A";
    const std::string& text = reader.take();
    const auto dash = text.find('-', 1);
    const auto first = ReadInt32(text.substr(0, dash));
    const auto last = dash == std::string::npos ? first : ReadInt32(text.substr(dash + 1));
    if (!first || !last || *first < 0 || *last < *first) return "--frames: '" + text + "' is not A-B (from frame A to frame B) or A";
    parsed.frames = {*first, *last};
    parsed.filmOnly.push_back("--frames");
    return std::nullopt;
}

using Reals2 = std::array<long double, 2>;
using Reals4 = std::array<long double, 4>;
using Int1 = std::array<std::int32_t, 1>;

// An option that names a file.
template <typename Store>
auto FileOption(Store store)
{
    return [store](ArgumentReader& reader, const std::string& option, Parsed& parsed) -> Refusal {
        if (!reader.has(1)) return option + " needs FILE";
        store(parsed, reader.take());
        return std::nullopt;
    };
}

// The renderer's own options, after the recipe's in the usage.
// --format's help, with the formats' names from their table.
const char* FormatHelp()
{
    static const std::string help = FormatNameList("", " or ") +
                                    ": the format whatever OUTPUT's extension; needed for OUTPUT - (standard output, for pipes)";
    return help.c_str();
}

const OptionRow<Parsed> kRendererOptions[] = {
    {"--from", "FILE",
     "take the recipe (every option above) from FILE, a PNG made by Quarzblume; the options given here change it",
     FileOption([](Parsed& p, const std::string& file) { p.from = file; })},
    {"--recipe", "FILE", "print the recipe inside FILE as a command line, and exit",
     FileOption([](Parsed& p, const std::string& file) { p.options.recipeOf = file; })},
    {"--film", "N",
     "a zoom film of N frames from --view (frame 0) to --to (frame N-1) at a constant rate; PATTERN names the frames "
     "with one integer conversion, such as film/frame-%05d.png",
     NumbersOption<Parsed, std::int32_t, 1>([](Parsed& p, const Int1& frames) -> Refusal {
         if (frames[0] < 1) return "--film takes a number of frames of at least 1";
         p.options.filmFrames = frames[0];
         return std::nullopt;
     })},
    {"--to", "L R U O", "the last frame's view (default: the first frame's)",
     NumbersOption<Parsed, long double, 4>([](Parsed& p, const Reals4& e) -> Refusal {
         p.filmTo = Ausschnitt{e[0], e[1], e[2], e[3]};
         p.filmOnly.push_back("--to");
         return std::nullopt;
     })},
    {"--julia-to", "CR CI", "the last frame's C; C moves linearly over the frames",
     NumbersOption<Parsed, long double, 2>([](Parsed& p, const Reals2& c) -> Refusal {
         p.juliaTo = {c[0], c[1]};
         p.filmOnly.push_back("--julia-to");
         return std::nullopt;
     })},
    {"--path", "FILE",
     "a film through the places in FILE, one a line (a recipe's --view and --julia, or a line of --list-views): each "
     "place is a frame, the zoom rate is constant between two, and the frames are shared so that the film moves at "
     "an even pace; --film N gives the frames in all",
     FileOption([](Parsed& p, const std::string& file) {
         p.options.pathFile = file;
         p.filmOnly.push_back("--path");
     })},
    {"--video", "FILE",
     "write the film as one video in place of PATTERN: H.264 in .mp4 or .mkv, VP9 in .webm, in full colour "
     "(4:4:4); it appears only when complete",
     FileOption([](Parsed& p, const std::string& file) {
         p.options.video = file;
         p.filmOnly.push_back("--video");
     })},
    {"--fps", "N", "the video's frames a second (default 25)",
     NumbersOption<Parsed, std::int32_t, 1>([](Parsed& p, const Int1& fps) -> Refusal {
         if (fps[0] < 1 || fps[0] > kMostFps) return "--fps takes a number from 1 to " + std::to_string(kMostFps);
         p.options.videoSettings.fps = fps[0];
         p.videoOnly.push_back("--fps");
         return std::nullopt;
     })},
    {"--crf", "N",
     "the video's quality, lower is better: H.264 0 to 51 (default 10), VP9 0 to 63 (default 20); the defaults keep "
     "contour lines sharp",
     NumbersOption<Parsed, std::int32_t, 1>([](Parsed& p, const Int1& crf) -> Refusal {
         if (crf[0] < 0) return std::string("--crf takes a number of at least 0");
         p.options.videoSettings.crf = crf[0];
         p.videoOnly.push_back("--crf");
         return std::nullopt;
     })},
    {"--frames", "A-B", "draw frames A to B only (A alone: one frame)", ReadFrames},
    {"--resume", "",
     "a film: skip frames whose file exists (files appear only when complete); one image: keep it in OUTPUT.partial "
     "when stopped, and go on from there when run again",
     Flag(&RenderOptions::resume)},
    {"--list-views", "", "print each frame's number, view (and C), exactly, and exit",
     Flag(&RenderOptions::listViews, true)},
    {"--threads", "N", "worker threads (default: one for each CPU this process may use; 1 computes the pixels in order)",
     NumbersOption<Parsed, std::int32_t, 1>([](Parsed& p, const Int1& threads) -> Refusal {
         if (threads[0] < 1 || threads[0] > 1024) return "--threads takes a number from 1 to 1024";
         p.options.threads = threads[0];
         return std::nullopt;
     })},
    {"--band-rows", "N", "rows computed and written at a time (default: about a quarter million pixels)",
     NumbersOption<Parsed, std::int32_t, 1>([](Parsed& p, const Int1& rows) -> Refusal {
         if (rows[0] < 1) return "--band-rows takes a number of at least 1";
         p.options.partRows = rows[0];
         return std::nullopt;
     })},
    {"--trace-parts", "FILE",
     "one image: write each part's cost to FILE as it is made (its rows, scan and encoding time, bytes before and "
     "after compression), for the MPI deal's simulator",
     FileOption([](Parsed& p, const std::string& file) { p.options.traceFile = file; })},
    {"--format", "F",
     FormatHelp(),
     [](ArgumentReader& reader, const std::string&, Parsed& parsed) -> Refusal {
         if (!reader.has(1)) return "--format needs " + FormatNameList("", " or ");
         const std::string& name = reader.take();
         parsed.format = FormatNamed(name);
         if (!parsed.format) return "--format: '" + name + "' is not " + FormatNameList("", " or ");
         return std::nullopt;
     }},
    {"--quiet", "", "no progress line (it is shown only on a terminal anyway)", Flag(&RenderOptions::quiet)},
    {"--version", "", "show the version",
     [](ArgumentReader&, const std::string&, Parsed& p) -> Refusal {
         p.version = true;
         return std::nullopt;
     }},
    {"--help", "", "show this text",
     [](ArgumentReader&, const std::string&, Parsed& p) -> Refusal {
         p.help = true;
         return std::nullopt;
     }},
};

constexpr const char* kEndOfOptionsHelp = "ends the options: OUTPUT may start with a dash";

std::string UsageTail()
{
    return "OUTPUT's extension chooses the format: " + FormatNameList(".", " or ") +
           ". The image is written\n"
           "part by part to a temporary file beside OUTPUT and renamed to OUTPUT when it is\n"
           "complete; a link as OUTPUT stays a link to the new file. Exit status: 0 done,\n"
           "1 arithmetic fault, write error, not enough memory or no permission, 2 bad usage\n"
           "or an OUTPUT that cannot be written, 128 + the signal when stopped by one\n"
           "(130 Ctrl+C, 143 SIGTERM, 129 SIGHUP, 131 SIGQUIT).\n";
}

// Applies the recipe's defaults and the film's rules once everything is read.
std::variant<RenderOptions, UsageError> Settle(Parsed& parsed, const std::optional<std::string>& output);

}  // namespace

std::string RenderUsage(const std::string& program)
{
    return "usage: " + program + " [options] OUTPUT\n       " + program +
           " --film N [--to L R U O | --path FILE] [options] PATTERN | --video FILE\n" + OptionUsage(RecipeOptions()) +
           OptionUsage<Parsed>(kRendererOptions) + OptionUsageLine("--", "", kEndOfOptionsHelp) + UsageTail();
}

std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args)
{
    Parsed parsed;
    std::optional<std::string> output;
    ArgumentReader reader(args);
    bool optionsEnded = false;  // after "--", every argument is OUTPUT
    while (!reader.done()) {
        const std::string& arg = reader.take();
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            const std::string name = arg == "-h" ? "--help" : arg;
            const auto own = std::find_if(std::begin(kRendererOptions), std::end(kRendererOptions),
                                          [&](const auto& row) { return name == row.name; });
            const auto recipe = std::find_if(RecipeOptions().begin(), RecipeOptions().end(),
                                             [&](const auto& row) { return name == row.name; });
            Refusal refused;
            const std::size_t at = reader.position() - 1;
            if (own != std::end(kRendererOptions)) {
                refused = own->read(reader, name, parsed);
            } else if (recipe != RecipeOptions().end()) {
                refused = recipe->read(reader, name, parsed.recipe);
                for (const std::string& word : reader.since(at)) parsed.recipeWords.push_back(word);
            } else {
                refused = "unknown option '" + arg + "'";
            }
            if (refused) return UsageError{*refused};
            if (parsed.help) return UsageError{};
            if (parsed.version) return UsageError{"", true};
            continue;
        }
        if (output) return UsageError{"only one OUTPUT may be given"};
        output = arg;
    }
    return Settle(parsed, output);
}

namespace {

// The places of --path, before the picture's defaults: the first place is
// frame 0's view and C, and the lines' C makes the film a Julia film.
std::optional<std::string> SettlePath(Parsed& parsed)
{
    const std::string& file = parsed.options.pathFile;
    if (file.empty()) return std::nullopt;
    if (parsed.filmTo || parsed.juliaTo)
        return std::string("--path names every place of the film: leave out --to and --julia-to");
    PathPlaces read;
    if (auto refused = ReadPathPlaces(file, read)) return "--path: " + file + ": " + *refused;
    RecipeFields& recipe = parsed.recipe;
    if (read.julia) recipe.iteration = Iteration::DynamicPlane(read.places.front().cr, read.places.front().ci);
    else
        for (FilmPlace& place : read.places) {
            place.cr = recipe.iteration.cr;
            place.ci = recipe.iteration.ci;
        }
    recipe.view = read.places.front().view;
    parsed.path = std::move(read);
    return std::nullopt;
}

// The film's options, once the first view is known.
std::optional<std::string> SettleFilm(Parsed& parsed)
{
    RenderOptions& options = parsed.options;
    if (parsed.path) {
        const std::vector<FilmPlace>& places = parsed.path->places;
        if (std::size_t(options.filmFrames) < places.size())
            return "--film " + std::to_string(options.filmFrames) + ": " + options.pathFile + " names " +
                   std::to_string(places.size()) + " places, each one a frame: give at least that many frames";
        options.filmPlaces.assign(places.begin() + 1, places.end());
    } else {
        const FilmPlace last{parsed.filmTo.value_or(options.view),
                             parsed.juliaTo ? parsed.juliaTo->first : options.iteration.cr,
                             parsed.juliaTo ? parsed.juliaTo->second : options.iteration.ci};
        options.filmPlaces = {last};
        // One frame is the first and the last at once: it cannot be two places.
        const Ausschnitt& a = options.view;
        const Ausschnitt& b = last.view;
        const bool sameView = a.links == b.links && a.rechts == b.rechts && a.unten == b.unten && a.oben == b.oben;
        const bool sameC = last.cr == options.iteration.cr && last.ci == options.iteration.ci;
        if (options.filmFrames == 1 && (!sameView || !sameC))
            return std::string("--film 1 makes one frame, which cannot be both the first view and ") +
                   (sameView ? "--julia-to" : "--to") + ": give at least 2 frames, or leave it out";
    }
    const auto [first, last] = parsed.frames.value_or(std::pair{0, options.filmFrames - 1});
    if (last >= options.filmFrames)
        return "--frames " + std::to_string(first) + "-" + std::to_string(last) + ": the film has frames 0 to " +
               std::to_string(options.filmFrames - 1);
    options.firstFrame = first;
    options.lastFrame = last;
    const FilmCheck check = FilmProblemOf(MakeFilm(options));
    if (check.problem == FilmProblem::None) return std::nullopt;
    const std::string way =
        check.problem == FilmProblem::MirroredLeftRight ? "left to right" : "top to bottom";
    if (parsed.path)
        return "--path: place " + std::to_string(check.place + 1) + " of " + options.pathFile + " is mirrored " + way +
               " against the place before it: a zoom cannot turn it over";
    return "--to is mirrored " + way + " against --view: a zoom cannot turn it over";
}

// A film as one video: its file, in place of PATTERN.
std::optional<std::string> SettleVideo(Parsed& parsed, const std::optional<std::string>& output)
{
    RenderOptions& options = parsed.options;
    if (options.video.empty()) {
        if (!parsed.videoOnly.empty()) return parsed.videoOnly.front() + " needs --video FILE";
        return std::nullopt;
    }
    if (const auto why = VideoUnsupported())
        return "--video: " + ModuleWords(*why) + "; write the frames as files with PATTERN";
    const auto format = VideoFormatOf(options.video);
    if (!format) return "--video: '" + options.video + "' must end in .mp4, .mkv or .webm";
    if (output) return std::string("--video names the film's one file: give no PATTERN beside it");
    if (parsed.frames || options.resume)
        return std::string("--video makes the whole film in one run: --frames and --resume are for frames as files");
    if (options.videoSettings.crf && *options.videoSettings.crf > MostCrf(*format))
        return "--crf: " + std::string(*format == VideoFormat::WebM ? "VP9" : "H.264") + " takes 0 to " +
               std::to_string(MostCrf(*format));
    return std::nullopt;
}

// OUTPUT (or PATTERN) and its format.
std::optional<std::string> SettleOutput(Parsed& parsed, const std::string& output)
{
    RenderOptions& options = parsed.options;
    const bool film = options.filmFrames > 0;
    std::optional<ImageFormat> format = parsed.format;
    const bool toStandardOutput = output == "-";
    if (toStandardOutput && film) return "a film's frames are files: PATTERN cannot be -";
    if (toStandardOutput && options.resume) return "--resume keeps a partial file: OUTPUT cannot be -";
    if (toStandardOutput && !format) return "OUTPUT - (standard output) needs --format " + FormatNameList("", " or ");
    if (!format) format = FormatOf(output);
    if (!format)
        return std::string(film ? "PATTERN" : "OUTPUT") + " must end in " + FormatNameList(".", " or ") +
               " (or name its format with --format)";
    std::string why;
    if (film && !FramePattern::Parse(output, why)) return "PATTERN " + why;
    options.output = output;
    options.format = *format;
    return std::nullopt;
}

// With --from, FILE's recipe, changed by the recipe's options given.
std::optional<std::string> SettleRecipe(Parsed& parsed)
{
    if (!parsed.from) return std::nullopt;
    FileRecipe found = ReadRecipeOf(*parsed.from);
    if (found.problem != RecipeProblem::None) return RecipeProblemWords("--from", *parsed.from, found);
    if (auto refused = ReadRecipe(parsed.recipeWords, found.fields)) return refused;
    parsed.recipe = found.fields;
    return std::nullopt;
}

std::variant<RenderOptions, UsageError> Settle(Parsed& parsed, const std::optional<std::string>& output)
{
    RenderOptions& options = parsed.options;
    if (!options.recipeOf.empty()) return options;  // nothing else is asked
    if (auto refused = SettleRecipe(parsed)) return UsageError{*refused};
    const bool film = options.filmFrames > 0;
    if (!film && !parsed.filmOnly.empty()) return UsageError{parsed.filmOnly.front() + " needs --film N"};
    if (film && !options.traceFile.empty()) return UsageError{"--trace-parts traces one image, not a film"};
    if (parsed.juliaTo && !parsed.recipe.iteration.julia) return UsageError{"--julia-to needs --julia CR CI"};
    if (auto refused = SettlePath(parsed)) return UsageError{*refused};
    if (auto refused = SettleVideo(parsed, output)) return UsageError{*refused};
    // A list of the film's views needs no file, nor a video film a PATTERN.
    if (!output && !options.listViews && options.video.empty())
        return UsageError{film ? "PATTERN is missing" : "OUTPUT is missing"};
    if (output)
        if (auto refused = SettleOutput(parsed, *output)) return UsageError{*refused};
    static_cast<Picture&>(options) = parsed.recipe.picture();
    options.antialias = parsed.recipe.antialias;
    if (auto refused = AntialiasRefusal(options.antialias, options.width, options.height)) return UsageError{*refused};
    const auto sized = output ? SizeProblemOf(options.format, options.width, options.height) : SizeProblem::None;
    if (sized == SizeProblem::BmpTooLarge)
        return UsageError{"--size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          ": a BMP file holds at most 4 GiB; use " + FormatNameList(".", " or ", true) +
                          " for an image this large"};
    if (film)
        if (auto refused = SettleFilm(parsed)) return UsageError{*refused};
    return options;
}

}  // namespace

std::variant<RenderOptions, int> ReadCommandLine(int argc, char** argv, bool silent)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->message.empty()) {
            if (silent) return 0;
            std::fputs((usage->version ? VersionText(ProgramName()) : RenderUsage(ProgramName())).c_str(), stdout);
            return FlushStandardOutput();
        }
        if (!silent)
            std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName(),
                         usage->message.c_str(), ProgramName());
        return 2;
    }
    return std::get<RenderOptions>(parsed);
}

std::string RecipeProblemWords(const std::string& option, const std::string& file, const FileRecipe& found)
{
    switch (found.problem) {
    case RecipeProblem::Unreadable:
        return option + ": cannot read " + file + ": " + std::strerror(found.error);
    case RecipeProblem::NotRegular:
        return option + ": cannot read " + file + ": it is no regular file";
    case RecipeProblem::NotPng:
        return option + ": " + file + " is no PNG";
    case RecipeProblem::Damaged:
        return option + ": " + file + " is damaged (a chunk before its image data is cut short or fails its checksum)";
    case RecipeProblem::TooMuchBeforeData:
        return option + ": " + file + " holds more than " + std::to_string(kMostPngBytesBeforeData >> 20) +
               " MiB before its image data; an image saved by Quarzblume holds a few KiB there";
    case RecipeProblem::NoRecipe:
        return option + ": " + file + " carries no recipe (it was not made by Quarzblume)";
    case RecipeProblem::Malformed:
        return option + ": the recipe in " + file + " does not read: " + found.refusal;
    case RecipeProblem::OtherSize:
        return option + ": the recipe in " + file + " is for another size than its image";
    case RecipeProblem::None:
        break;
    }
    return {};
}

Film MakeFilm(const RenderOptions& options)
{
    Film film;
    film.first = options;
    film.places = options.filmPlaces;
    film.frames = options.filmFrames;
    return film;
}

}  // namespace quarzblume
