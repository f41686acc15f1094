// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_options.h"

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

// What the command line's words say, and the places of --path once read.
struct Parsed : CommandFields {
    // Stays empty until SettlePath has read and accepted the file. SettleFilm then tests it to
    // choose between the file's places and the single last place made from --to and --julia-to.
    std::optional<PathPlaces> path;  // --path FILE, read
};

// The format names come from FormatNameList, while the exit statuses are written out by hand and
// have to be kept in step with the codes the program returns.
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
    return "usage: " + program + " [options] OUTPUT\n       " + program + " " + Spelled(kFilmOption) + " [" +
           Spelled(kToOption) + " | " + Spelled(kPathOption) + "] [options] PATTERN | " + Spelled(kVideoOption) + "\n" +
           CommandOptionsUsage() + UsageTail();
}

// Returns either options that passed the checks in Settle or a UsageError. An empty message there
// is no error: it asks for the usage text, or for the version text when version is true.
std::variant<RenderOptions, UsageError> ParseRenderArguments(const std::vector<std::string>& args)
{
    Parsed parsed;
    // A refused word is reported even when --help or --version stands beside it, because this test
    // comes first. Help in turn wins over version.
    if (auto refused = ReadCommandWords(args, parsed)) return UsageError{*refused};
    if (parsed.help) return UsageError{};
    if (parsed.version) return UsageError{"", true};
    return Settle(parsed, parsed.output);
}

namespace {

// The places of --path, before the picture's defaults: the first place is
// frame 0's view and C, and the lines' C makes the film a Julia film.
Refusal SettlePath(Parsed& parsed)
{
    const std::string& file = parsed.options.pathFile;
    // Without --path nothing changes here, and parsed.path stays empty.
    if (file.empty()) return std::nullopt;
    // Both would name a last place, which the file already does, so they are refused rather than
    // ranked.
    if (parsed.filmTo || parsed.juliaTo)
        return std::string("--path names every place of the film: leave out --to and --julia-to");
    // The file is read into a local first, so a refused file leaves the recipe and parsed.path
    // untouched.
    PathPlaces read;
    if (auto refused = ReadPathPlaces(file, read)) return "--path: " + file + ": " + *refused;
    RecipeFields& recipe = parsed.recipe;
    // When the lines carry a C, the first one replaces whatever plane the recipe had. Otherwise
    // each place is given the recipe's own C, so that C stands still over the whole film.
    if (read.julia) recipe.plane = Plane::Dynamic(read.places.front().cr, read.places.front().ci);
    else
        for (FilmPlace& place : read.places) {
            place.cr = recipe.plane.cr;
            place.ci = recipe.plane.ci;
        }
    // The first place overwrites the recipe's view and its texts together. Both have to change,
    // since the picture is made from the recipe's fields and a film's first texts from its texts.
    // Settle therefore calls this before it asks for picture(), request() or texts().
    recipe.view = read.places.front().view;
    const DeepTexts& texts = *read.places.front().texts;
    // The order links, rechts, unten, oben is the one SettleFilm also uses when it takes the texts
    // of --to apart by index.
    recipe.viewTexts = std::array{texts.links, texts.rechts, texts.unten, texts.oben};
    if (read.julia) recipe.juliaTexts = std::array{texts.cr, texts.ci};
    // The move comes last because the lines above still take the first place out of read.
    parsed.path = std::move(read);
    return std::nullopt;
}

// The film's options, once the first view is known.
Refusal SettleFilm(Parsed& parsed)
{
    RenderOptions& options = parsed.options;
    if (parsed.path) {
        const std::vector<FilmPlace>& places = parsed.path->places;
        // Each place needs a frame of its own, so a file of 5 places is refused with --film 4 and
        // accepted with --film 5. The cast is sound because Settle comes here only when filmFrames
        // is above 0.
        if (std::size_t(options.filmFrames) < places.size())
            return "--film " + std::to_string(options.filmFrames) + ": " + options.pathFile + " names " +
                   std::to_string(places.size()) + " places, each one a frame: give at least that many frames";
        // The first place is left out because the options already hold it as their view and C. A
        // file of 5 places leaves 4 here.
        options.filmPlaces.assign(places.begin() + 1, places.end());
    } else {
        // The last place's texts: as given, else the first place's.
        DeepTexts texts = *options.filmTexts;
        // Only the four edges are replaced, and C's texts are carried over. The next line does the
        // reverse for --julia-to, so either option can be given without the other.
        if (const auto& to = parsed.filmToTexts) texts = DeepTexts{(*to)[0], (*to)[1], (*to)[2], (*to)[3], texts.cr, texts.ci};
        if (const auto& to = parsed.juliaToTexts) std::tie(texts.cr, texts.ci) = std::pair{(*to)[0], (*to)[1]};
        // What was not given is taken from the first place: with --to alone C stands still, with
        // --julia-to alone the view does. With neither, the last place equals the first, which
        // even a film of one frame may have.
        const FilmPlace last{parsed.filmTo.value_or(options.view),
                             parsed.juliaTo ? parsed.juliaTo->first : options.plane.cr,
                             parsed.juliaTo ? parsed.juliaTo->second : options.plane.ci, texts};
        options.filmPlaces = {last};
        // One frame is the first and the last at once: it cannot be two places.
        const Ausschnitt& a = options.view;
        const Ausschnitt& b = last.view;
        // The edges are compared exactly, without a tolerance. If both view and C differ, the
        // message below names --to.
        const bool sameView = a.links == b.links && a.rechts == b.rechts && a.unten == b.unten && a.oben == b.oben;
        const bool sameC = last.cr == options.plane.cr && last.ci == options.plane.ci;
        if (options.filmFrames == 1 && (!sameView || !sameC))
            return std::string("--film 1 makes one frame, which cannot be both the first view and ") +
                   (sameView ? "--julia-to" : "--to") + ": give at least 2 frames, or leave it out";
    }
    // Without --frames the whole film is taken, so --film 100 gives frames 0 to 99. Both ends are
    // included, which is why a last frame of 100 is refused below.
    const auto [first, last] = parsed.frames.value_or(std::pair{0, options.filmFrames - 1});
    if (last >= options.filmFrames)
        return "--frames " + std::to_string(first) + "-" + std::to_string(last) + ": the film has frames 0 to " +
               std::to_string(options.filmFrames - 1);
    options.firstFrame = first;
    options.lastFrame = last;
    // MakeFilm copies filmPlaces, so this check and the next must follow the branches above that
    // fill them.
    if (auto refused = FilmDeepRefusal(MakeFilm(options)))
        return "the deep road: " + *refused + " (--precision 80 takes the 80-bit road)";
    const FilmCheck check = FilmProblemOf(MakeFilm(options));
    if (check.problem == FilmProblem::None) return std::nullopt;
    // Every problem other than None and MirroredLeftRight is worded as top to bottom. A new
    // FilmProblem value would need its own words here.
    const std::string way =
        check.problem == FilmProblem::MirroredLeftRight ? "left to right" : "top to bottom";
    if (parsed.path)
        return "--path: place " + std::to_string(check.place + 1) + " of " + options.pathFile + " is mirrored " + way +
               " against the place before it: a zoom cannot turn it over";
    return "--to is mirrored " + way + " against --view: a zoom cannot turn it over";
}

// A film as one video: its file, in place of PATTERN.
Refusal SettleVideo(Parsed& parsed, const std::optional<std::string>& output)
{
    RenderOptions& options = parsed.options;
    if (options.video.empty()) {
        // Options that make sense only for a video are refused without one, and the first of them
        // is named.
        if (!parsed.videoOnly.empty()) return parsed.videoOnly.front() + " needs --video FILE";
        return std::nullopt;
    }
    // Asked before the file's name is looked at, so that a system unable to write videos says so
    // whatever the extension.
    if (const auto why = VideoUnsupported())
        return "--video: " + ModuleWords(*why) + "; write the frames as files with PATTERN";
    const auto format = VideoFormatOf(options.video);
    if (!format) return "--video: '" + options.video + "' must end in .mp4, .mkv or .webm";
    if (output) return std::string("--video names the film's one file: give no PATTERN beside it");
    if (parsed.frames || options.resume)
        return std::string("--video makes the whole film in one run: --frames and --resume are for frames as files");
    // The upper limit depends on the container, as .webm is worded as VP9 and the other two as
    // H.264. Without --crf there is nothing to check.
    if (options.videoSettings.crf && *options.videoSettings.crf > MostCrf(*format))
        return "--crf: " + std::string(*format == VideoFormat::WebM ? "VP9" : "H.264") + " takes 0 to " +
               std::to_string(MostCrf(*format));
    return std::nullopt;
}

// OUTPUT (or PATTERN) and its format.
Refusal SettleOutput(Parsed& parsed, const std::string& output)
{
    RenderOptions& options = parsed.options;
    const bool film = options.filmFrames > 0;
    // A format given with --format wins, and the extension is consulted only when there is none.
    // An OUTPUT such as picture.dat is thus accepted with --format.
    std::optional<ImageFormat> format = parsed.format;
    const bool toStandardOutput = output == "-";
    if (toStandardOutput && film) return "a film's frames are files: PATTERN cannot be -";
    if (toStandardOutput && options.resume) return "--resume keeps a partial file: OUTPUT cannot be -";
    // Standard output has no extension to go by. Refusing it here also keeps "-" from reaching
    // FormatOf below.
    if (toStandardOutput && !format) return "OUTPUT - (standard output) needs --format " + FormatNameList("", " or ");
    if (!format) format = FormatOf(output);
    if (!format)
        return std::string(film ? "PATTERN" : "OUTPUT") + " must end in " + FormatNameList(".", " or ") +
               " (or name its format with --format)";
    std::string why;
    // Only whether the pattern parses matters here, and the result is dropped. Code that names the
    // frames later parses options.output again and may rely on its being valid.
    if (film && !FramePattern::Parse(output, why)) return "PATTERN " + why;
    options.output = output;
    options.format = *format;
    return std::nullopt;
}

// With --from, FILE's recipe, changed by the recipe's options given.
Refusal SettleRecipe(Parsed& parsed)
{
    if (!parsed.from) return std::nullopt;
    FileRecipe found = ReadRecipeOf(*parsed.from);
    if (found.problem != RecipeProblem::None) return RecipeProblemWords("--from", *parsed.from, found);
    // The command line's recipe words are read on top of the fields found in the file, so an
    // option given beside --from wins and the rest keep the file's values. The merged fields then
    // replace parsed.recipe as a whole.
    if (auto refused = ReadRecipe(parsed.recipeWords, found.fields)) return refused;
    parsed.recipe = found.fields;
    return std::nullopt;
}

// The steps build on one another, and the first refusal ends them: the recipe is completed, then
// --path may change its view and plane, then the picture is copied into the options, and the
// film's rules come last.
std::variant<RenderOptions, UsageError> Settle(Parsed& parsed, const std::optional<std::string>& output)
{
    RenderOptions& options = parsed.options;
    // This returns before the recipe is settled, so picture, format and output hold no checked
    // values. A caller has to test recipeOf before it uses anything else, as both programs do.
    if (!options.recipeOf.empty()) return options;  // nothing else is asked
    if (auto refused = SettleRecipe(parsed)) return UsageError{*refused};
    if (auto refused = SettleCentre(parsed.recipe)) return UsageError{*refused};
    const bool film = options.filmFrames > 0;
    // The first film option given is the one named.
    if (!film && !parsed.filmOnly.empty()) return UsageError{parsed.filmOnly.front() + " needs --film N"};
    if (film && !options.traceFile.empty()) return UsageError{"--trace-parts traces one image, not a film"};
    // Tested before SettlePath, which can itself turn the plane into a Julia plane.
    if (parsed.juliaTo && !parsed.recipe.plane.julia) return UsageError{"--julia-to needs --julia CR CI"};
    if (auto refused = SettlePath(parsed)) return UsageError{*refused};
    // Refuses an output given beside --video, so past this point a video film has none.
    if (auto refused = SettleVideo(parsed, output)) return UsageError{*refused};
    // A list of the film's views needs no file, nor a video film a PATTERN.
    if (!output && !options.listViews && options.video.empty())
        return UsageError{film ? "PATTERN is missing" : "OUTPUT is missing"};
    if (output)
        if (auto refused = SettleOutput(parsed, *output)) return UsageError{*refused};
    // Assigns just the Picture part and leaves output, format and the film's fields alone. The
    // anti-aliasing check below needs the width and height this sets.
    static_cast<Picture&>(options) = parsed.recipe.picture();
    options.antialias = parsed.recipe.antialias;
    if (auto refused = AntialiasRefusal(options.antialias, options.width, options.height)) return UsageError{*refused};
    // The road: as chosen, else by the view's depth; a film's frames each
    // by their own (film.h), from the places' texts.
    const RenderRequest road = parsed.recipe.request();
    options.precision = road.precision;
    // SettleFilm dereferences filmTexts, so a film must have them set here. For a film the
    // request's deep value is not taken over.
    if (film) options.filmTexts = parsed.recipe.texts();
    else options.deep = road.deep;
    if (options.deep) {
        // The deep road draws the samples: anti-aliasing makes their pixels
        // finer still.
        Picture samples = options;
        // Works on a copy, so the image keeps its own size. With 1000x800 and an anti-aliasing of
        // 3, the deep check sees 3000x2400 samples over the same view.
        samples.width *= options.antialias;
        samples.height *= options.antialias;
        if (auto refused = DeepRefusal(DeepPictureOf(samples, *options.deep)))
            return UsageError{"the deep road: " + *refused + " (--precision 80 takes the 80-bit road)"};
    }
    // The limit belongs to a file format, so it is not asked when there is no output, as with a
    // video or a bare list of views.
    const auto sized = output ? SizeProblemOf(options.format, options.width, options.height) : SizeProblem::None;
    if (sized == SizeProblem::BmpTooLarge)
        return UsageError{"--size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          ": a BMP file holds at most 4 GiB; use " + FormatNameList(".", " or ", true) +
                          " for an image this large"};
    // Last because SettleFilm reads the view, the plane and filmTexts from the options, all of
    // which are set above.
    if (film)
        if (auto refused = SettleFilm(parsed)) return UsageError{*refused};
    return options;
}

}  // namespace

std::variant<RenderOptions, int> ReadCommandLine(int argc, char** argv, bool silent)
{
    // Skips the program's name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        // Text that was asked for goes to standard output, and the status of flushing it becomes
        // the run's. A usage error goes to standard error with status 2. With silent, nothing is
        // printed but a usage error still gives 2, so all MPI ranks agree.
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
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new RecipeProblem. None leaves the switch and gives an empty text.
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
        // The shift by 20 turns bytes into whole MiB, rounding down: 3 * 1048576 bytes would read
        // as 3.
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

// The first place comes from the options themselves and the later ones from filmPlaces, so the
// film is complete only once SettleFilm has filled those.
Film MakeFilm(const RenderOptions& options)
{
    Film film;
    film.first = options;
    film.places = options.filmPlaces;
    film.frames = options.filmFrames;
    film.firstTexts = options.filmTexts;
    return film;
}

}  // namespace quarzblume
