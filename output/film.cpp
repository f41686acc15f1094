// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/film.h"

#include <sys/stat.h>

#include <cmath>

#include "engine/faults.h"
#include "output/image_render.h"

namespace quarzblume {

namespace {

// The last view's width over the first's, on one axis.
long double WidthRatio(long double low0, long double high0, long double low1, long double high1)
{
    return (high1 - low1) / (high0 - low0);
}

long double Linear(long double first, long double last, long double t)
{
    return first + (last - first) * t;
}

// One axis at t = k / (frames - 1): scaled about the fixed point when the
// ends are a zoom (a finite ratio other than 0 and 1), else moved linearly.
// The order of every operation is fixed.
void FrameAxis(long double low0, long double high0, long double low1, long double high1, long double t,
               long double& low, long double& high)
{
    const long double r = WidthRatio(low0, high0, low1, high1);
    if (IsFinite(r) && r != 1.0L && r != 0.0L) {
        const long double p = (low1 - r * low0) / (1.0L - r);
        const long double s = std::pow(r, t);
        low = p + (low0 - p) * s;
        high = p + (high0 - p) * s;
    } else {
        low = Linear(low0, low1, t);
        high = Linear(high0, high1, t);
    }
}

}  // namespace

FilmProblem FilmProblemOf(const Film& film)
{
    const Ausschnitt& a = film.first.view;
    const Ausschnitt& b = film.lastView;
    if (WidthRatio(a.links, a.rechts, b.links, b.rechts) < 0) return FilmProblem::MirroredLeftRight;
    if (WidthRatio(a.unten, a.oben, b.unten, b.oben) < 0) return FilmProblem::MirroredTopBottom;
    return FilmProblem::None;
}

RenderRequest FrameRequest(const Film& film, std::int32_t k)
{
    RenderRequest request = film.first;
    if (k == 0) return request;
    if (k == film.frames - 1) {
        request.view = film.lastView;
        if (request.iteration.julia) request.iteration = Iteration::DynamicPlane(film.lastCr, film.lastCi);
        return request;
    }
    const long double t = static_cast<long double>(k) / static_cast<long double>(film.frames - 1);
    const Ausschnitt& a = film.first.view;
    const Ausschnitt& b = film.lastView;
    Ausschnitt& v = request.view;
    FrameAxis(a.links, a.rechts, b.links, b.rechts, t, v.links, v.rechts);
    FrameAxis(a.unten, a.oben, b.unten, b.oben, t, v.unten, v.oben);
    if (request.iteration.julia)
        request.iteration = Iteration::DynamicPlane(Linear(film.first.iteration.cr, film.lastCr, t),
                                                    Linear(film.first.iteration.ci, film.lastCi, t));
    for (long double value : {v.links, v.rechts, v.unten, v.oben, request.iteration.cr, request.iteration.ci})
        RequireFinite(value);
    return request;
}

std::optional<FramePattern> FramePattern::Parse(const std::string& pattern, std::string& why)
{
    FramePattern parsed;
    int conversions = 0;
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
        i = j;
    }
    if (conversions == 0) {
        why = "'" + pattern + "' holds no conversion for the frame's number, such as %05d in film/frame-%05d.png";
        return std::nullopt;
    }
    return parsed;
}

std::string FramePattern::name(std::int32_t frame) const
{
    std::string number = std::to_string(frame);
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
    FilmOutcome outcome;
    for (std::int64_t frame = job.firstFrame; frame <= job.lastFrame; frame += std::max(job.stride, 1)) {
        const auto k = static_cast<std::int32_t>(frame);
        const std::string name = job.names.name(k);
        struct stat existing;
        if (job.resume && stat(name.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            ++outcome.skipped;
            pixelsDone += framePixels;
            continue;
        }
        if (cancel.load()) {
            outcome.last = Outcome::Cancel();
        } else {
            try {
                ImageJob image(FrameRequest(job.film, k), job.format, name);
                image.software = job.software;
                outcome.last = RenderImage(image, nullptr, cancel, pixelsDone);
            } catch (const ArithmeticFault& fault) {
                outcome.last = Outcome::Faulted(fault.kind());
            }
        }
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
