// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/command_options.h"

#include <algorithm>
#include <array>

#include "engine/kinds.h"
#include "engine/start_up.h"
#include "output/antialias.h"

namespace quarzblume {

namespace {

using Reals2 = std::array<Coordinate, 2>;
using Reals4 = std::array<Coordinate, 4>;
using Int1 = std::array<std::int32_t, 1>;
using Int4 = std::array<std::int32_t, 4>;

// The words of a help that names a value or an option, as the command
// line would spell them.
std::string Name(const OptionShape& option)
{
    return std::string(option.name);
}

// The words come in the order links, rechts, unten, oben, the same as the reader of --view takes
// them, so a default shown in the help can be typed back as it stands.
std::string ViewWords(const Ausschnitt& view)
{
    return ExactReal(view.links) + " " + ExactReal(view.rechts) + " " + ExactReal(view.unten) + " " +
           ExactReal(view.oben);
}

std::string SizeWord(const StartUp& startUp)
{
    // The default is spelled in the WxH form that ReadSize takes apart again.
    return std::to_string(startUp.width) + "x" + std::to_string(startUp.height);
}

// Walks kThresholdFields, the same table of member pointers through which the --bands reader
// stores its numbers, so the defaults in the help stand in the order in which the option takes
// them.
std::string ThresholdWords(const Farbeinstellungen& settings)
{
    std::string words;
    // A space goes in front of each word but the first, which is the one met while words is still
    // empty.
    for (std::int32_t Farbeinstellungen::*field : kThresholdFields)
        words += (words.empty() ? "" : " ") + std::to_string(settings.*field);
    return words;
}

// The colours' counterpart of ThresholdWords: it shares kColourFields with ReadColours, so a
// change of order there moves the help and the reader together.
std::string ColourWords(const Farbeinstellungen& settings)
{
    std::string words;
    for (TColor Farbeinstellungen::*field : kColourFields)
        words += (words.empty() ? "" : " ") + ColourWord(settings.*field);
    return words;
}

// Splits the word at its first 'x' and writes fields.size only when both sides have passed, so a
// refused word leaves the size as it was. 800x600 gives {800, 600}.
Refusal ReadSize(ArgumentReader& reader, const std::string&, RecipeFields& fields)
{
    if (!reader.has(1)) return "--size needs WxH";
    const std::string& text = reader.take();
    const auto cross = text.find('x');
    // Without an 'x', cross is npos and this takes the whole word. The height needs its own test
    // for that case: npos + 1 wraps to 0, so substr would give the whole word again, and "800"
    // would pass as 800x800.
    const std::string width = text.substr(0, cross);
    const std::string height = cross == std::string::npos ? std::string() : text.substr(cross + 1);
    // Sides of digits alone that do not fit: too large, not malformed.
    const auto tooLarge = [](const std::string& side) {
        // For 3000000000x10 the left side is ten digits that ReadInt32 does not take, so it counts
        // as too large. A side with a minus sign or a letter, an empty one, or one of more than 30
        // characters gets the general message below instead.
        return !side.empty() && side.size() <= 30 &&
               std::all_of(side.begin(), side.end(), [](char c) { return c >= '0' && c <= '9'; }) && !ReadInt32(side);
    };
    // The test for an 'x' comes first so that a lone 3000000000 is told about the missing WxH
    // form, not about its size.
    if (cross != std::string::npos && (tooLarge(width) || tooLarge(height)))
        return "--size: '" + text + "' has a side of more than 2147483647 pixels, the most any image has";
    const auto w = ReadInt32(width);
    const auto h = cross == std::string::npos ? std::nullopt : ReadInt32(height);
    // The optionals are tested before they are dereferenced; zero and negative sides read as
    // numbers and are refused here.
    if (!w || !h || *w < 1 || *h < 1) return "--size: '" + text + "' is not WxH with both at least 1";
    fields.size = {*w, *h};
    return std::nullopt;
}

// The six words are asked for before the first is taken, so a short command line gets the message
// about the count. Colours are stored one by one: if the third does not read, the first two are
// already in fields.settings, and the caller has to give up on the refusal, as ReadCommandWords
// does.
Refusal ReadColours(ArgumentReader& reader, const std::string&, RecipeFields& fields)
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

// A row's place in this table decides more than its line in the usage: ReadCommandWords copies the
// words of options found here into recipeWords, which it does not do for kRendererRows. An option
// that changes an image's pixels therefore belongs here. The help texts are joined from the
// defaults while the program's static objects are set up, not at compile time.
const OptionRow<RecipeFields> kRecipeRows[] = {
    {kJuliaOption, "render the Julia set (dynamic plane) for C = CR + i*CI; without it, the parameter plane",
     [](ArgumentReader& reader, const std::string& option, RecipeFields& f) -> Refusal {
         // Remembers where the values begin, so that since(from) can give back the words as typed
         // once ReadNumbers has moved past them. The numbers go into the plane and the texts are
         // kept beside them, because a Coordinate may hold fewer digits than the user wrote.
         const std::size_t from = reader.position();
         Reals2 c;
         if (auto refused = ReadNumbers<Coordinate, 2>(reader, option, c)) return refused;
         const std::vector<std::string> words = reader.since(from);
         f.plane = Plane::Dynamic(c[0], c[1]);
         f.juliaTexts = std::array{words[0], words[1]};
         return std::nullopt;
     }},
    {kKindOption,
     "function kind code " + std::to_string(AllKinds::first) + ".." + std::to_string(AllKinds::codes[kKindCount - 1]) +
         " (default " + std::to_string(RecipeFields{}.kind) + ")",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& kind) -> Refusal {
         // The code must be checked before the cast below, since static_cast would turn other
         // integers into a Funktionstyp without complaint.
         if (!IsKind(kind[0]))
             return "--kind takes a code from " + std::to_string(AllKinds::first) + " to " +
                    std::to_string(AllKinds::codes[kKindCount - 1]);
         f.kind = static_cast<Funktionstyp>(kind[0]);
         return std::nullopt;
     })},
    {kViewOption,
     "links, rechts, unten, oben (default: the start-up view of the chosen plane: " +
         ViewWords(kParameterPlaneStartUp.view) + ", or " + ViewWords(kDynamicPlaneStartUp.view) + ")",
     [](ArgumentReader& reader, const std::string& option, RecipeFields& f) -> Refusal {
         // As for --julia, both forms are kept: the four numbers as the view, and their texts with
         // every digit given. Both are set together, after all four have read, so they cannot come
         // from different uses of the option.
         const std::size_t from = reader.position();
         Reals4 e;
         if (auto refused = ReadNumbers<Coordinate, 4>(reader, option, e)) return refused;
         const std::vector<std::string> words = reader.since(from);
         f.view = Ausschnitt{e[0], e[1], e[2], e[3]};
         f.viewTexts = std::array{words[0], words[1], words[2], words[3]};
         return std::nullopt;
     }},
    {kLimitOption,
     "iteration limit (default " + std::to_string(kParameterPlaneStartUp.limit) + ", or " +
         std::to_string(kDynamicPlaneStartUp.limit) + " for " + Name(kJuliaOption) + ")",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& limit) -> Refusal {
         f.limit = limit[0];
         return std::nullopt;
     })},
    {kSizeOption,
     "pixels, both at least 1 (default " + SizeWord(kParameterPlaneStartUp) + ", or " +
         SizeWord(kDynamicPlaneStartUp) + " for " + Name(kJuliaOption) + ")",
     ReadSize},
    {kThresholdsOption,
     "hoehenlinien, bereich1, bereich2, bereich3 in percent (default " + ThresholdWords(Farbeinstellungen{}) + ")",
     NumbersOption<RecipeFields, std::int32_t, 4>([](RecipeFields& f, const Int4& thresholds) -> Refusal {
         // The i-th number goes to the i-th field of kThresholdFields, so that table's order is
         // the order of the option's values.
         for (std::size_t i = 0; i < 4; ++i) f.settings.*kThresholdFields[i] = thresholds[i];
         return std::nullopt;
     })},
    {kColoursOption,
     "the colours of transition bands 1 to 3, of band 4, and of the contour lines for odd (F1) and even (F2) "
     "counts: names of the window's colour list (clYellow, clMoneyGreen, clBtnFace, ...) or #RRGGBB (default: the "
     "start-up colours, " +
         ColourWords(Farbeinstellungen{}) + ")",
     ReadColours},
    {kAntialiasOption,
     "anti-aliasing: each pixel is the mean of K x K samples of the same view (the image rendered at K times its "
     "width and height), per channel, rounded half up; 1 to " +
         std::to_string(kMostAntialias) + " (default " + std::to_string(RecipeFields{}.antialias) + ", one sample)",
     NumbersOption<RecipeFields, std::int32_t, 1>([](RecipeFields& f, const Int1& k) -> Refusal {
         // K counts samples along each side of a pixel, so the cost grows with its square: the
         // most, 8, means 64 samples for each pixel.
         if (k[0] < 1 || k[0] > kMostAntialias)
             return "--antialias takes a number from 1 to " + std::to_string(kMostAntialias);
         f.antialias = k[0];
         return std::nullopt;
     })},
    {kCentreOption,
     "with " + Name(kWidthOption) + ", the view by its centre RE + i*IM and its width, the height following the "
     "size's aspect, in place of " + Name(kViewOption) + " (the recipe records the view's edges)",
     [](ArgumentReader& reader, const std::string& option, RecipeFields& f) -> Refusal {
         // The numbers in c serve to refuse words that do not read; what is kept is the texts. The
         // view cannot be worked out here, because it also needs --width and the size, which may
         // come later on the command line.
         const std::size_t from = reader.position();
         Reals2 c;
         if (auto refused = ReadNumbers<Coordinate, 2>(reader, option, c)) return refused;
         const std::vector<std::string> words = reader.since(from);
         f.centre = std::array{words[0], words[1]};
         return std::nullopt;
     }},
    {kWidthOption, "the view's width, with " + Name(kCentreOption),
     [](ArgumentReader& reader, const std::string& option, RecipeFields& f) -> Refusal {
         const std::size_t from = reader.position();
         std::array<Coordinate, 1> w;
         if (auto refused = ReadNumbers<Coordinate, 1>(reader, option, w)) return refused;
         // Written as "not above 0" rather than "at most 0" so that a NaN, which compares false
         // with everything, is refused too.
         if (!(w[0] > 0)) return option + " takes a width above 0";
         f.width = reader.since(from)[0];
         return std::nullopt;
     }},
    {kPrecisionOption,
     "80 or deep: the 80-bit road, exactly as without this option at any depth, or the deep road, for views of "
     "any depth given by decimal texts of any length (default: the deep road where the 80-bit road's pixels would "
     "be finer than 2^-60 of the view's largest coordinate)",
     [](ArgumentReader& reader, const std::string& option, RecipeFields& f) -> Refusal {
         if (!reader.has(1)) return option + " needs 80 or deep";
         const std::string& word = reader.take();
         // The word must match exactly. Without this option the field keeps its initial value,
         // which leaves the choice of the road to later code.
         if (word == "80") f.precision = Precision::Eighty;
         else if (word == "deep") f.precision = Precision::Deep;
         else return option + ": '" + word + "' is not 80 or deep";
         return std::nullopt;
     }},
};

// An option without values, which only sets a flag.
auto Flag(bool RenderOptions::*flag, bool filmOnly = false)
{
    // The captures are copies, because the returned reader lives on in the table long after Flag
    // has returned. The reader takes no word from the command line, so the next one is read as an
    // option or as OUTPUT.
    return [flag, filmOnly](ArgumentReader&, const std::string& option, CommandFields& fields) -> Refusal {
        fields.options.*flag = true;
        // Noted under the name given, for the message when the option comes without --film.
        if (filmOnly) fields.filmOnly.push_back(option);
        return std::nullopt;
    };
}

// Takes the word apart from the right: first the step after '/', then the range at its '-'. For
// 3-9/2 the range is 3-9 and the step 2, which asks for frames 3, 5, 7 and 9. A word of 7 gives
// frames {7, 7} and step 1.
Refusal ReadFrames(ArgumentReader& reader, const std::string&, CommandFields& fields)
{
    if (!reader.has(1)) return "--frames needs A-B or A";
    const std::string& text = reader.take();
    const auto slash = text.find('/');
    const std::string range = text.substr(0, slash);
    // The search starts at the second character so that a leading minus is not taken for the dash
    // of a range: -5 then reads as the single number -5, which the test for negative frames
    // refuses. An empty range finds no dash.
    const auto dash = range.find('-', 1);
    const auto first = ReadInt32(range.substr(0, dash));
    const auto last = dash == std::string::npos ? first : ReadInt32(range.substr(dash + 1));
    const auto step = slash == std::string::npos ? std::optional<std::int32_t>(1) : ReadInt32(text.substr(slash + 1));
    // The order matters: the three optionals are tested before any is dereferenced. 4-4 passes,
    // 9-3 does not, and 5/2 is refused because a step needs a range to step through.
    if (!first || !last || !step || *first < 0 || *last < *first || *step < 1 || (slash != std::string::npos && dash == std::string::npos))
        return "--frames: '" + text +
               "' is not A-B (from frame A to frame B), A-B/S (every S-th frame of them, from A) or A";
    // Whether the last frame lies within the film is not tested here, as --film may follow later
    // on the command line.
    fields.frames = {*first, *last};
    fields.options.frameStep = *step;
    fields.filmOnly.push_back(Name(kFramesOption));
    return std::nullopt;
}

// An option that names a file.
template <typename Store>
auto FileOption(Store store)
{
    // Takes the one word and hands it to store, which says where it belongs. The file is not
    // opened here, so a wrong name does not show while the command line is read. store is captured
    // by value, since the reader outlives this call.
    return [store](ArgumentReader& reader, const std::string& option, CommandFields& fields) -> Refusal {
        if (!reader.has(1)) return option + " needs FILE";
        store(fields, reader.take());
        return std::nullopt;
    };
}

std::string CrfHelp()
{
    return "the video's quality, lower is better: H.264 0 to " + std::to_string(MostCrf(VideoFormat::Mp4)) +
           " (default " + std::to_string(DefaultCrf(VideoFormat::Mp4)) + "), VP9 0 to " +
           std::to_string(MostCrf(VideoFormat::WebM)) + " (default " + std::to_string(DefaultCrf(VideoFormat::WebM)) +
           "); the defaults keep contour lines sharp";
}

// --format's help, with the formats' names from their table.
const char* FormatHelp()
{
    // The string is static because the pointer returned must stay valid after the call; that of an
    // ordinary local would dangle. It is built once, at the first call.
    static const std::string help = FormatNameList("", " or ") +
                                    ": the format whatever OUTPUT's extension; needed for OUTPUT - (standard output, for pipes)";
    return help.c_str();
}

// These readers get the whole CommandFields, where the recipe's get only RecipeFields.
// ReadCommandWords searches this table first, so a name put in both tables would be read by the
// row here.
const OptionRow<CommandFields> kRendererRows[] = {
    {kFromOption,
     "take the recipe (every option above) from FILE, a PNG made by Quarzblume; the options given here change it",
     FileOption([](CommandFields& p, const std::string& file) { p.from = file; })},
    {kRecipeOption, "print the recipe inside FILE as a command line, and exit",
     FileOption([](CommandFields& p, const std::string& file) { p.options.recipeOf = file; })},
    {kFilmOption,
     "a zoom film of N frames from --view (frame 0) to --to (frame N-1) at a constant rate; PATTERN names the frames "
     "with one integer conversion, such as film/frame-%05d.png",
     NumbersOption<CommandFields, std::int32_t, 1>([](CommandFields& p, const Int1& frames) -> Refusal {
         // 0 must be refused because filmFrames uses it to mean a single image, not a film.
         if (frames[0] < 1) return "--film takes a number of frames of at least 1";
         p.options.filmFrames = frames[0];
         return std::nullopt;
     })},
    {kToOption, "the last frame's view (default: the first frame's)",
     [](ArgumentReader& reader, const std::string& option, CommandFields& p) -> Refusal {
         // Reads like --view, but into the film's own fields, which stay empty without the option;
         // that is how later code can tell that no last view was given.
         const std::size_t from = reader.position();
         Reals4 e;
         if (auto refused = ReadNumbers<Coordinate, 4>(reader, option, e)) return refused;
         const std::vector<std::string> words = reader.since(from);
         p.filmTo = Ausschnitt{e[0], e[1], e[2], e[3]};
         p.filmToTexts = std::array{words[0], words[1], words[2], words[3]};
         p.filmOnly.push_back(Name(kToOption));
         return std::nullopt;
     }},
    {kJuliaToOption, "the last frame's C; C moves linearly over the frames",
     [](ArgumentReader& reader, const std::string& option, CommandFields& p) -> Refusal {
         const std::size_t from = reader.position();
         Reals2 c;
         if (auto refused = ReadNumbers<Coordinate, 2>(reader, option, c)) return refused;
         const std::vector<std::string> words = reader.since(from);
         // Numbers and texts are set together, as for --julia, but the plane itself is not
         // touched: this option alone does not choose the Julia set.
         p.juliaTo = {c[0], c[1]};
         p.juliaToTexts = std::array{words[0], words[1]};
         p.filmOnly.push_back(Name(kJuliaToOption));
         return std::nullopt;
     }},
    {kPathOption,
     "a film through the places in FILE, one a line (a recipe's --view and --julia, or a line of --list-views): each "
     "place is a frame, the zoom rate is constant between two, and the frames are shared so that the film moves at "
     "an even pace; --film N gives the frames in all",
     FileOption([](CommandFields& p, const std::string& file) {
         p.options.pathFile = file;
         p.filmOnly.push_back(Name(kPathOption));
     })},
    {kVideoOption,
     "write the film as one video in place of PATTERN: H.264 in .mp4 or .mkv, VP9 in .webm, in full colour "
     "(4:4:4); it appears only when complete",
     FileOption([](CommandFields& p, const std::string& file) {
         p.options.video = file;
         p.filmOnly.push_back(Name(kVideoOption));
     })},
    {kFpsOption, "the video's frames a second (default " + std::to_string(VideoSettings{}.fps) + ")",
     NumbersOption<CommandFields, std::int32_t, 1>([](CommandFields& p, const Int1& fps) -> Refusal {
         if (fps[0] < 1 || fps[0] > kMostFps) return "--fps takes a number from 1 to " + std::to_string(kMostFps);
         p.options.videoSettings.fps = fps[0];
         // Kept apart from filmOnly, since this option needs --video and gets a message of its own
         // without it.
         p.videoOnly.push_back(Name(kFpsOption));
         return std::nullopt;
     })},
    {kCrfOption, CrfHelp(),
     NumbersOption<CommandFields, std::int32_t, 1>([](CommandFields& p, const Int1& crf) -> Refusal {
         // The lower bound alone is tested: the upper one depends on the video's format, as
         // CrfHelp shows, and --video may come after --crf.
         if (crf[0] < 0) return std::string("--crf takes a number of at least 0");
         p.options.videoSettings.crf = crf[0];
         p.videoOnly.push_back(Name(kCrfOption));
         return std::nullopt;
     })},
    {kFramesOption,
     "draw frames A to B only (A alone: one frame; A-B/S: A, A + S, A + 2S, ... up to B, so that jobs given A = 0, "
     "1, ..., S - 1 share the costly frames evenly)",
     ReadFrames},
    {kResumeOption,
     "a film: skip frames whose file exists (files appear only when complete); one image: keep it in OUTPUT.partial "
     "when stopped, and go on from there when run again",
     Flag(&RenderOptions::resume)},
    {kListViewsOption, "print each frame's number, view (and C), exactly, and exit",
     Flag(&RenderOptions::listViews, true)},
    {kThreadsOption,
     "worker threads (default: one for each CPU this process may use; 1 computes the pixels in order)",
     NumbersOption<CommandFields, std::int32_t, 1>([](CommandFields& p, const Int1& threads) -> Refusal {
         if (threads[0] < 1 || threads[0] > 1024) return "--threads takes a number from 1 to 1024";
         p.options.threads = threads[0];
         return std::nullopt;
     })},
    {kPartRowsOption, "rows computed and written at a time (default: about a quarter million pixels)",
     NumbersOption<CommandFields, std::int32_t, 1>([](CommandFields& p, const Int1& rows) -> Refusal {
         if (rows[0] < 1) return "--band-rows takes a number of at least 1";
         p.options.partRows = rows[0];
         return std::nullopt;
     })},
    {kTracePartsOption,
     "one image: write each part's cost to FILE as it is made (its rows, scan and encoding time, bytes before and "
     "after compression), for the MPI deal's simulator",
     FileOption([](CommandFields& p, const std::string& file) { p.options.traceFile = file; })},
    {kFormatOption,
     FormatHelp(),
     [](ArgumentReader& reader, const std::string&, CommandFields& fields) -> Refusal {
         if (!reader.has(1)) return "--format needs " + FormatNameList("", " or ");
         const std::string& name = reader.take();
         // The result is stored first and tested next, so after an unknown name format is empty.
         // It is also empty when the option is not given, and OUTPUT's extension then decides.
         fields.format = FormatNamed(name);
         if (!fields.format) return "--format: '" + name + "' is not " + FormatNameList("", " or ");
         return std::nullopt;
     }},
    {kQuietOption, "no progress line (it is shown only on a terminal anyway)", Flag(&RenderOptions::quiet)},
    {kVersionOption, "show the version",
     [](ArgumentReader&, const std::string&, CommandFields& p) -> Refusal {
         // Sets the flag and prints nothing; ReadCommandWords sees it when this reader returns and
         // stops there.
         p.version = true;
         return std::nullopt;
     }},
    {kHelpOption, "show this text",
     [](ArgumentReader&, const std::string&, CommandFields& p) -> Refusal {
         p.help = true;
         return std::nullopt;
     }},
};

// "--" has no row in the tables, because ReadCommandWords handles it itself and there is nothing
// for a reader to do; its help stands here for CommandOptionsUsage.
constexpr const char* kEndOfOptionsHelp = "ends the options: OUTPUT may start with a dash";

}  // namespace

std::span<const OptionRow<RecipeFields>> RecipeOptions()
{
    return kRecipeRows;
}

std::span<const OptionRow<CommandFields>> RendererOptions()
{
    return kRendererRows;
}

// Goes through the words once, and each is either "--", an option whose reader takes its own
// values, or OUTPUT. Options may stand before or after OUTPUT. A missing OUTPUT is no refusal
// here: fields.output simply stays empty. On a refusal, fields keeps what was read up to then.
Refusal ReadCommandWords(const std::vector<std::string>& args, CommandFields& fields)
{
    ArgumentReader reader(args);
    bool optionsEnded = false;  // after "--", every argument is OUTPUT
    while (!reader.done()) {
        const std::string& arg = reader.take();
        // Only the first "--" ends the options; a second one is taken as OUTPUT.
        if (!optionsEnded && arg == kEndOfOptions.name) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option but OUTPUT, meaning standard output, hence the test for more
        // than one character.
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            const std::string name = arg == "-h" ? Name(kHelpOption) : arg;
            // take has already moved past the option, so its own index is one less. For --size
            // 800x600 at the start, at is 0 and since(at) later gives both words, the name as well
            // as its value.
            const std::size_t at = reader.position() - 1;
            if (const auto* own = FindOption(RendererOptions(), name)) {
                if (auto refused = own->read(reader, name, fields)) return refused;
            } else if (const auto* recipe = FindOption(RecipeOptions(), name)) {
                if (auto refused = recipe->read(reader, name, fields.recipe)) return refused;
                // Copied after the reader has succeeded, so the list holds whole options with all
                // their values, in the order given, ready to be applied on top of the recipe from
                // --from.
                for (const std::string& word : reader.since(at)) fields.recipeWords.push_back(word);
            } else {
                return "unknown option '" + arg + "'";
            }
            // The words after --help or --version are not looked at, so a mistake there goes
            // unreported, while one in front of them has already been refused.
            if (fields.help || fields.version) return std::nullopt;
            continue;
        }
        // Tested before the assignment, so a second OUTPUT is refused rather than replacing the
        // first.
        if (fields.output) return std::string("only one OUTPUT may be given");
        fields.output = arg;
    }
    return std::nullopt;
}

std::string CommandOptionsUsage()
{
    // The tables are joined in the order recipe, then renderer, so the help of --from can speak of
    // "every option above".
    return OptionUsage(RecipeOptions()) + OptionUsage(RendererOptions()) +
           OptionUsageLine(kEndOfOptions.name, kEndOfOptions.values, kEndOfOptionsHelp);
}

}  // namespace quarzblume
