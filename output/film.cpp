// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/film.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sstream>

#include "engine/big_real.h"
#include "engine/faults.h"
#include "output/command_options.h"
#include "output/film_texts.h"
#include "output/image_render.h"
#include "output/recipe.h"
#include "output/small_file.h"
#include "output/video_file.h"

namespace quarzblume {

namespace {

// The last view's width over the first's, on one axis.
Coordinate WidthRatio(Coordinate low0, Coordinate high0, Coordinate low1, Coordinate high1)
{
    // A first view without width gives an infinity or a NaN here, not a ratio. FrameAxis tests for
    // that before it uses the result. The sign matters too: FilmProblemOf reads a negative ratio
    // as a mirrored axis.
    return (high1 - low1) / (high0 - low0);
}

Coordinate Linear(Coordinate first, Coordinate last, Coordinate t)
{
    // At t = 0 this gives first exactly, but at t = 1 rounding may miss last by a little, so
    // FrameRequest copies a place's own numbers when a frame lands on it.
    return first + (last - first) * t;
}

// One axis at t = k / (frames - 1): scaled about the fixed point when the
// ends are a zoom (a finite ratio other than 0 and 1), else moved linearly.
// The order of every operation is fixed.
void FrameAxis(Coordinate low0, Coordinate high0, Coordinate low1, Coordinate high1, Coordinate t,
               Coordinate& low, Coordinate& high)
{
    const Coordinate r = WidthRatio(low0, high0, low1, high1);
    // A negative r passes this test, and std::pow of it at a fractional t is NaN, which the
    // RequireFinite loop in FrameRequest meets. Callers are expected to have asked FilmProblemOf
    // first.
    if (IsFinite(r) && r != 1.0L && r != 0.0L) {
        // p is the point the scaling leaves where it is, from p + (low0 - p) r = low1. From 0..4
        // to 1..2, r is 1/4 and p is 4/3. Half way s is 1/2, so the frame is 2/3..8/3: its width 2
        // is the geometric mean of 4 and 1, which is what keeps the zoom rate constant.
        const Coordinate p = (low1 - r * low0) / (1.0L - r);
        const Coordinate s = std::pow(r, t);
        low = p + (low0 - p) * s;
        high = p + (high0 - p) * s;
    } else {
        low = Linear(low0, low1, t);
        high = Linear(high0, high1, t);
    }
}

}  // namespace

namespace {

FilmPlace PlaceOf(const RenderRequest& request, const std::optional<DeepTexts>& texts)
{
    // Texts already in the request win over those kept beside the film, since they are what the
    // first frame would be drawn from.
    return {request.view, request.plane.cr, request.plane.ci, request.deep ? request.deep : texts};
}

// The place a frame number p of the film's places names (0: frame 0's).
FilmPlace NthPlace(const Film& film, std::size_t p)
{
    // Returns a copy in both cases. p may be at most places.size(), and it is not checked here.
    return p == 0 ? PlaceOf(film.first, film.firstTexts) : film.places[p - 1];
}

// A place's texts: each as given where it is a decimal number, else its
// 80-bit value's own (a number given in hexadecimal reads as its value),
// so that the other texts keep their digits.
DeepTexts TextsOf(const FilmPlace& place)
{
    // Needed even when the place has texts, as the replacement for each field that is not a
    // decimal number.
    const DeepTexts exact = ExactTexts(place.view, place.cr, place.ci);
    if (!place.texts) return exact;
    DeepTexts texts = *place.texts;
    for (std::string DeepTexts::*field :
         {&DeepTexts::links, &DeepTexts::rechts, &DeepTexts::unten, &DeepTexts::oben, &DeepTexts::cr, &DeepTexts::ci})
        if (!IsDecimalText(texts.*field)) texts.*field = exact.*field;
    return texts;
}

// How far the eye travels from a to b: the zoom depth in powers of two and
// the pan in widths of the wider view. A view without a finite width adds
// nothing.
Coordinate Travel(const Ausschnitt& a, const Ausschnitt& b)
{
    // Widths are taken without sign, so a view given right to left counts the same. Going from
    // width 4 to width 1 with the centre moved by 1 gives 2 for the depth and 1/4 for the pan,
    // 2.25 together.
    const Coordinate wa = std::fabs(a.rechts - a.links);
    const Coordinate wb = std::fabs(b.rechts - b.links);
    Coordinate travel = 0;
    const Coordinate depth = std::fabs(std::log2(wb / wa));
    // A zero width on either side makes the logarithm infinite or NaN. It is left out so that one
    // such pair does not spoil the total of the whole film.
    if (IsFinite(depth)) travel += depth;
    const Coordinate pan = std::hypot((b.links + b.rechts) / 2 - (a.links + a.rechts) / 2,
                                       (b.unten + b.oben) / 2 - (a.unten + a.oben) / 2) /
                            std::max(wa, wb);
    if (IsFinite(pan)) travel += pan;
    return travel;
}

}  // namespace

bool FilmGoesDeep(const Film& film)
{
    // An explicit choice of road settles the matter before any place is looked at. Only the
    // automatic case goes on to the kind and the texts.
    if (film.first.precision == Precision::Eighty) return false;
    if (film.first.precision == Precision::Deep) return true;
    const std::optional<KindFacts> facts = FactsOf(film.first.kind);
    if (!facts || !facts->deep) return false;
    for (std::size_t p = 0; p <= film.places.size(); ++p) {
        const FilmPlace place = NthPlace(film, p);
        // A place without texts does not send the film deep. For frame 0 the texts may come from
        // the request itself, through PlaceOf. One deep place is enough for the whole film to be
        // worked out on texts.
        if (place.texts && NeedsDeepRoad(*place.texts, film.first.width, film.first.height)) return true;
    }
    return false;
}

Refusal FilmDeepRefusal(const Film& film)
{
    if (!FilmGoesDeep(film)) return std::nullopt;
    // The deep road draws the samples, which anti-aliasing makes finer. A
    // frame between two places is no deeper than the deeper of them.
    Picture samples = film.first;
    // Only the refusal below is asked with the finer sample grid. The test of which road a place
    // takes keeps the size of the finished image, as TextFrameRequest does for each frame.
    samples.width *= std::max(film.first.antialias, 1);
    samples.height *= std::max(film.first.antialias, 1);
    for (std::size_t p = 0; p <= film.places.size(); ++p) {
        DeepTexts texts = TextsOf(NthPlace(film, p));
        // C plays no part in a film that is not a Julia film, so its digits must not decide the
        // road or the refusal. TextFrameRequest sets the same "0".
        if (!film.first.plane.julia) texts.cr = texts.ci = "0";
        // With the road left to the rule, places that stay in 80 bits are passed over: a limit of
        // the deep road does not concern them.
        if (film.first.precision != Precision::Deep && !NeedsDeepRoad(texts, film.first.width, film.first.height))
            continue;
        if (auto refused = DeepRefusal(DeepPictureOf(samples, texts))) return refused;
    }
    return std::nullopt;
}

FilmCheck FilmProblemOf(const Film& film)
{
    // Deep places are compared by their texts, because edges that differ only past 80 bits would
    // round to equal numbers and hide which way round the view is. The first mirrored pair is
    // reported, left and right before top and bottom.
    if (FilmGoesDeep(film)) {
        for (std::size_t p = 1; p <= film.places.size(); ++p) {
            const DeepTexts a = TextsOf(NthPlace(film, p - 1));
            const DeepTexts b = TextsOf(NthPlace(film, p));
            if (TextMirroredLeftRight(a, b)) return {FilmProblem::MirroredLeftRight, p};
            if (TextMirroredTopBottom(a, b)) return {FilmProblem::MirroredTopBottom, p};
        }
        return {};
    }
    for (std::size_t p = 1; p <= film.places.size(); ++p) {
        // NthPlace returns a temporary. Binding a reference directly to its member keeps the whole
        // object alive to the end of the loop body.
        const Ausschnitt& a = NthPlace(film, p - 1).view;
        const Ausschnitt& b = NthPlace(film, p).view;
        if (WidthRatio(a.links, a.rechts, b.links, b.rechts) < 0) return {FilmProblem::MirroredLeftRight, p};
        if (WidthRatio(a.unten, a.oben, b.unten, b.oben) < 0) return {FilmProblem::MirroredTopBottom, p};
    }
    return {};
}

namespace {
// Declared ahead because PlanFrames calls it from above its definition.
std::vector<std::int32_t> SharedFrames(const Film& film, bool deep);
}  // namespace

std::vector<std::int32_t> PlaceFrames(const Film& film)
{
    return PlanFrames(film).at;
}

FilmFrames PlanFrames(const Film& film)
{
    FilmFrames plan;
    // The road must be known before the frames are shared, since SharedFrames measures the travel
    // differently for a deep film.
    plan.deep = FilmGoesDeep(film);
    plan.at = SharedFrames(film, plan.deep);
    return plan;
}

namespace {

// PlaceFrames, the travel measured on the texts where the film goes deep
// (where its 80-bit views may have no width left).
std::vector<std::int32_t> SharedFrames(const Film& film, bool deep)
{
    const std::size_t stretches = film.places.size();
    // at[0] stays 0 for frame 0. The numbers after it rise strictly, because each stretch gets at
    // least one step, and both ways of working out a frame divide by the difference of two
    // neighbours.
    std::vector<std::int32_t> at(stretches + 1, 0);
    if (stretches == 0) return at;
    // With fewer frames than places the steps are raised to one a stretch, and the last number
    // then lies beyond frames - 1.
    const std::int64_t steps = std::max<std::int64_t>(film.frames - 1, std::int64_t(stretches));
    std::vector<Coordinate> travel(stretches);
    Coordinate total = 0;
    for (std::size_t s = 0; s < stretches; ++s)
        total += travel[s] = deep ? TextTravel(TextsOf(NthPlace(film, s)), TextsOf(NthPlace(film, s + 1)))
                                  : Travel(NthPlace(film, s).view, NthPlace(film, s + 1).view);
    // Written as a negation so that a NaN total is caught as well. Equal weights then share the
    // steps evenly.
    if (!(total > 0) || !IsFinite(total)) {
        std::fill(travel.begin(), travel.end(), 1.0L);
        total = static_cast<Coordinate>(stretches);
    }
    // One step each, the rest in proportion, the leftovers to the largest
    // remainders (the earlier stretch first on a tie).
    const std::int64_t spare = steps - std::int64_t(stretches);
    std::vector<std::int64_t> share(stretches, 1);
    std::vector<std::pair<Coordinate, std::size_t>> remainders(stretches);
    std::int64_t given = 0;
    for (std::size_t s = 0; s < stretches; ++s) {
        const Coordinate exact = static_cast<Coordinate>(spare) * (travel[s] / total);
        // The limit keeps rounding in the proportions from handing out more than there is, so the
        // shares add up to steps exactly.
        const auto whole = std::min<std::int64_t>(static_cast<std::int64_t>(exact), spare - given);
        share[s] += whole;
        given += whole;
        remainders[s] = {exact - static_cast<Coordinate>(whole), s};
    }
    // The sort has to be stable: equal remainders keep their stretch order, which makes the result
    // the same on every run.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The modulo starts again at the largest remainder should rounding leave more steps over than
    // there are stretches.
    for (std::size_t i = 0; given < spare; ++i, ++given) ++share[remainders[i % stretches].second];
    for (std::size_t s = 0; s < stretches; ++s) at[s + 1] = static_cast<std::int32_t>(at[s] + share[s]);
    return at;
}

// A frame of a film that goes deep: its texts, and the road its own view
// takes.
RenderRequest TextFrameRequest(const Film& film, const std::vector<std::int32_t>& at, std::int32_t k)
{
    // Starts from the first frame's settings. The view, the road and a Julia film's C are replaced
    // below.
    RenderRequest request = film.first;
    const bool julia = request.plane.julia;
    DeepTexts texts;
    if (k <= 0 || film.places.empty()) {
        texts = TextsOf(NthPlace(film, 0));
    } else {
        // Finds the first place whose frame is not before k. With places at 0, 6 and 10, frame 6
        // gives p = 1 and is that place itself, while frame 7 gives p = 2, one step of four into
        // the second stretch. As at[0] is 0 and k is positive, p is at least 1, and the limit puts
        // a k past the end on the last place.
        const std::size_t p = std::min<std::size_t>(
            static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), k) - at.begin()), film.places.size());
        texts = k >= at[p] ? TextsOf(film.places[p - 1])
                           : TextFrame(TextsOf(NthPlace(film, p - 1)), TextsOf(film.places[p - 1]), julia,
                                       k - at[p - 1], at[p] - at[p - 1], request.width, request.height);
    }
    if (!julia) texts.cr = texts.ci = "0";
    // The 80-bit view is filled in for a deep frame too, as the nearest numbers to its texts. Its
    // edges may coincide there.
    request.view = RoundedTextView(texts);
    if (julia) request.plane = Plane::Dynamic(RoundedText(texts.cr), RoundedText(texts.ci));
    // Decided anew for each frame: a film that starts wide and ends deep draws its early frames in
    // 80 bits unless the deep road was chosen outright.
    const bool deep = request.precision == Precision::Deep || NeedsDeepRoad(texts, request.width, request.height);
    // Clearing matters as much as setting, because the copy of film.first may carry the deep texts
    // of frame 0.
    request.deep = deep ? std::optional<DeepTexts>(texts) : std::nullopt;
    return request;
}

}  // namespace

RenderRequest FrameRequest(const Film& film, std::int32_t k)
{
    const FilmFrames plan = PlanFrames(film);
    // Frame 0 is handed back untouched only in an 80-bit film. In a deep film it must pass through
    // TextFrameRequest to get its texts and its road.
    if (!plan.deep && (k <= 0 || film.places.empty())) return film.first;
    return FrameRequest(film, plan, k);
}

RenderRequest FrameRequest(const Film& film, const FilmFrames& plan, std::int32_t k)
{
    if (plan.deep) return TextFrameRequest(film, plan.at, k);
    const std::vector<std::int32_t>& at = plan.at;
    RenderRequest request = film.first;
    if (k <= 0 || film.places.empty()) return request;
    // The stretch from place p - 1 to place p that holds frame k.
    const std::size_t p = std::min<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), k) - at.begin()), film.places.size());
    const FilmPlace a = NthPlace(film, p - 1);
    const FilmPlace& b = film.places[p - 1];
    const bool julia = request.plane.julia;
    // A frame that is a place takes the place's numbers as they are, since the power and the sums
    // in FrameAxis could round them off.
    if (k >= at[p]) {
        request.view = b.view;
        if (julia) request.plane = Plane::Dynamic(b.cr, b.ci);
        return request;
    }
    // Here k lies strictly between the two places' frames, so t is above 0 and below 1 and the
    // divisor is at least 2.
    const Coordinate t = static_cast<Coordinate>(k - at[p - 1]) / static_cast<Coordinate>(at[p] - at[p - 1]);
    Ausschnitt& v = request.view;
    FrameAxis(a.view.links, a.view.rechts, b.view.links, b.view.rechts, t, v.links, v.rechts);
    FrameAxis(a.view.unten, a.view.oben, b.view.unten, b.view.oben, t, v.unten, v.oben);
    if (julia) request.plane = Plane::Dynamic(Linear(a.cr, b.cr, t), Linear(a.ci, b.ci, t));
    // Checked after all six values are set, so a bad one ends in an ArithmeticFault, which
    // RenderFilm turns into the frame's outcome, and not in a drawn image.
    for (Coordinate value : {v.links, v.rechts, v.unten, v.oben, request.plane.cr, request.plane.ci})
        RequireFinite(value);
    return request;
}

std::string PathFileText(const Film& film)
{
    std::string text;
    for (std::size_t p = 0; p <= film.places.size(); ++p) {
        const FilmPlace place = NthPlace(film, p);
        // Texts are written as they were given, with all their digits. The 80-bit view is the
        // source only where a place has none.
        if (place.texts) {
            text += JoinedWords(DeepPlaceWords(*place.texts, film.first.plane.julia)) + "\n";
            continue;
        }
        Picture picture = film.first;
        picture.view = place.view;
        if (picture.plane.julia) picture.plane = Plane::Dynamic(place.cr, place.ci);
        text += PlaceText(picture) + "\n";
    }
    return text;
}

std::string FilmCommand(const std::string& program, const Film& film, const std::string& pathFile,
                        const std::string& output, const VideoSettings* videoSettings)
{
    // A name that starts with a dash would read as an option.
    const auto name = [](const std::string& file) { return !file.empty() && file.front() == '-' ? "./" + file : file; };
    // The words are collected bare and quoted only when they are joined at the end, so a file name
    // must get its "./" before that.
    std::vector<std::string> words{program};
    const auto add = [&words](const OptionShape& option, const std::vector<std::string>& values) {
        for (std::string& word : OptionWords(option, values)) words.push_back(std::move(word));
    };
    // The film's own options come first, then the recipe, then the output: a name pattern as a
    // bare last word, or the video options.
    add(kFilmOption, {std::to_string(film.frames)});
    add(kPathOption, {name(pathFile)});
    // The recipe but for the place, which the path file gives.
    for (std::string& word : RecipeWords(film.first, false)) words.push_back(std::move(word));
    if (videoSettings) {
        add(kVideoOption, {name(output)});
        add(kFpsOption, {std::to_string(videoSettings->fps)});
        if (videoSettings->crf) add(kCrfOption, {std::to_string(*videoSettings->crf)});
    } else {
        words.push_back(name(output));
    }
    std::string command;
    for (const std::string& word : words) command += (command.empty() ? "" : " ") + ShellWord(word);
    return command;
}

Refusal ReadPathPlaces(const std::string& path, PathPlaces& read)
{
    std::string text;
    if (auto why = ReadSmallFile(path, kMostPathBytes, "path file", text)) return why;
    // Cleared only once the file could be read. A refusal further down leaves the places of the
    // earlier lines in read, so it holds a usable film only when nothing is returned.
    read = {};
    std::size_t withC = 0;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const std::string_view line = lines[number - 1];
        // Blank and comment lines are counted as well, so the number matches what an editor shows.
        const std::string where = "line " + std::to_string(number) + ": ";
        std::vector<std::string> words;
        std::istringstream split{std::string(line)};
        for (std::string word; split >> word;) words.push_back(word);
        // The first word is tested, not the first character of the line, so a comment may be
        // indented. It also comes before the length check and may be of any length.
        if (words.empty() || words.front().front() == '#') continue;
        if (line.size() > kMostRecipeBytes)
            return where + "longer than the " + std::to_string(kMostRecipeBytes) + " characters a place may have";
        // A line of --list-views starts with its frame's number.
        if (ReadInt32(words.front())) words.erase(words.begin());
        // A line is one place: a second view or C would silently win over the
        // first, so a place run together with the next is refused.
        for (const OptionShape& option : {kViewOption, kJuliaOption})
            if (std::count(words.begin(), words.end(), option.name) > 1)
                return where + "names " + std::string(option.name) +
                       " more than once; each place goes on a line of its own";
        RecipeFields fields;
        if (auto refused = ReadRecipe(words, fields)) return where + *refused;
        if (!fields.view) return where + "names no view (--view L R U O)";
        // C is stored whether or not the line named one. Whether it counts is settled for the file
        // as a whole below.
        read.places.push_back({*fields.view, fields.plane.cr, fields.plane.ci, fields.texts()});
        if (fields.plane.julia) ++withC;
    }
    if (read.places.empty()) return std::string("it names no place");
    // Three lines of which two name a C are refused here: withC must be 0 or the number of places.
    if (withC != 0 && withC != read.places.size())
        return std::string("some lines name a C (--julia) and others not: a film is of one plane");
    read.julia = withC != 0;
    return std::nullopt;
}

std::optional<FramePattern> FramePattern::Parse(const std::string& pattern, std::string& why)
{
    FramePattern parsed;
    int conversions = 0;
    // Text goes to the prefix until the conversion is met, then part is turned to the suffix.
    std::string* part = &parsed.prefix_;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            *part += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const bool zeros = j < pattern.size() && pattern[j] == '0';
        if (zeros) ++j;
        int width = 0;
        // The bound on width ends the loop after three digits at the latest, so a long row of
        // digits cannot overflow the int. Any width above 20 is refused just below.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
            width = width * 10 + (pattern[j++] - '0');
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i') || width > 20) {
            why = "'" + pattern + "' holds '" + pattern.substr(i, j + 1 - i) +
                  "', which is no integer conversion such as %05d (a literal % is written %%)";
            return std::nullopt;
        }
        if (++conversions > 1) {
            why = "'" + pattern + "' holds more than one conversion; a frame's number goes in one place";
            return std::nullopt;
        }
        parsed.zeros_ = zeros;
        parsed.width_ = width;
        part = &parsed.suffix_;
        // The loop's own step then moves past the conversion letter.
        i = j;
    }
    // Without a conversion all frames would be written under one name.
    if (conversions == 0) {
        why = "'" + pattern + "' holds no conversion for the frame's number, such as %05d in film/frame-%05d.png";
        return std::nullopt;
    }
    return parsed;
}

std::string FramePattern::name(std::int32_t frame) const
{
    std::string number = std::to_string(frame);
    // The width is a minimum that counts the sign, and longer numbers are kept whole. With %05d,
    // 42 becomes 00042 and -42 becomes -0042, the zeros going in after the sign.
    if (static_cast<int>(number.size()) < width_) {
        const std::size_t pad = static_cast<std::size_t>(width_) - number.size();
        if (zeros_) number.insert(frame < 0 ? 1 : 0, pad, '0');
        else number.insert(0, pad, ' ');
    }
    return prefix_ + number + suffix_;
}

FilmOutcome RenderFilm(const FilmJob& job, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone)
{
    const std::int64_t framePixels = std::int64_t{job.film.first.width} * job.film.first.height;
    const FilmFrames at = PlanFrames(job.film);
    FilmOutcome outcome;
    // Counted in 64 bits so that stepping past a lastFrame near the 32-bit limit does not wrap
    // round. A stride below 1 is taken as 1, or the loop would not move on.
    for (std::int64_t frame = job.firstFrame; frame <= job.lastFrame; frame += std::max(job.stride, 1)) {
        const auto k = static_cast<std::int32_t>(frame);
        const std::string name = job.names.name(k);
        struct stat existing;
        // Only a regular file counts as a finished frame. Its contents are not looked at: this
        // relies on an image getting its name only when complete.
        if (job.resume && stat(name.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            ++outcome.skipped;
            pixelsDone += framePixels;
            continue;
        }
        // Asked after the resume test, so existing frames are still counted as skipped when a
        // cancel is pending, and no new frame is begun.
        if (cancel.load()) {
            outcome.last = Outcome::Cancel();
        } else {
            // Working out the request is inside the try as well, because FrameRequest itself can
            // throw for a view that leaves the finite range.
            try {
                ImageJob image(FrameRequest(job.film, at, k), job.format, name);
                image.software = job.software;
                outcome.last = RenderImage(image, nullptr, cancel, pixelsDone);
            } catch (const ArithmeticFault& fault) {
                outcome.last = Outcome::Faulted(fault.kind());
            }
        }
        // Cancel, fault and write error all leave here with the frame's number and name. drawn
        // then holds just the frames finished before it.
        if (!outcome.last.done()) {
            outcome.frame = k;
            outcome.name = name;
            return outcome;
        }
        outcome.drawn.push_back(k);
    }
    return outcome;
}

}  // namespace quarzblume
