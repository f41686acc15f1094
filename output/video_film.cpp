// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/video_film.h"

#include <new>
#include <optional>
#include <vector>

#include "engine/faults.h"
#include "output/part_maker.h"

namespace quarzblume {

namespace {

// Frame request's colours in scan order, part by part; why not, when a
// fault or cancel stopped them.
std::optional<Outcome> FrameColours(const RenderRequest& request, std::vector<TColor>& frame, std::vector<TColor>& part,
                                    const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone)
{
    const PartMaker maker(request, MakePartLayout(ImageFormat::Ppm, request.width, request.height, request.partRows));
    if (maker.faultAtOnce()) return Outcome::Faulted(*maker.faultAtOnce());
    frame.resize(std::size_t(request.width) * std::size_t(request.height));
    for (std::int64_t p = 0; p < maker.layout().count(); ++p) {
        if (const auto stop = maker.scan(p, part, &cancel, &pixelsDone))
            return stop->cancelled ? Outcome::Cancel() : Outcome::Faulted(FaultKind::Overflow);
        std::copy(part.begin(), part.end(), frame.begin() + maker.layout().scanRows(p).firstRow * request.width);
    }
    return std::nullopt;
}

}  // namespace

FilmOutcome RenderVideoFilm(const VideoFilmJob& job, const std::atomic<bool>& cancel,
                            std::atomic<std::int64_t>& pixelsDone)
{
    FilmOutcome outcome;
    outcome.video = true;
    const RenderRequest& first = job.film.first;
    std::unique_ptr<VideoFile> video =
        VideoFile::Create(job.path, first.width, first.height, job.settings, outcome.last);
    if (!video) return outcome;
    std::vector<TColor> frame, part;
    const std::vector<std::int32_t> at = PlaceFrames(job.film);
    for (std::int32_t k = 0; k < job.film.frames; ++k) {
        std::optional<Outcome> stopped;
        try {
            stopped = cancel.load() ? Outcome::Cancel()
                                    : FrameColours(FrameRequest(job.film, at, k), frame, part, cancel, pixelsDone);
            if (!stopped && !video->add(frame)) stopped = video->failure();
        } catch (const ArithmeticFault& fault) {
            stopped = Outcome::Faulted(fault.kind());
        } catch (const std::bad_alloc&) {
            stopped = Outcome(Outcome::End::NoMemory);
        }
        if (stopped) {
            outcome.last = *stopped;
            outcome.frame = k;
            outcome.name = job.path;
            return outcome;  // the video is dropped: no file
        }
        outcome.drawn.push_back(k);
    }
    outcome.last = video->finish();
    return outcome;
}

}  // namespace quarzblume
