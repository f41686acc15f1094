// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/film_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/faults.h"
#include "output/image_render.h"
#include "output/memory_plan.h"
#include "output/recipe.h"
#include "output/video_film.h"
#include "tools/messages.h"
#include "tools/outcome_words.h"
#include "tools/progress.h"
#include "tools/signals.h"

namespace quarzblume {

FilmJob MakeFilmJob(const RenderOptions& options)
{
    std::string why;
    return FilmJob{MakeFilm(options),
                   *FramePattern::Parse(options.output, why),
                   options.format,
                   options.firstFrame,
                   options.lastFrame,
                   options.resume,
                   options.frameStep};
}

std::int64_t FramesOf(const FilmJob& job)
{
    // Frames 10 to 20 with stride 4 give 10 / 4 + 1 = 3 (10, 14, 18). Empty shares need their own
    // case: 12 to 11 would give -1 / 4 + 1 = 1, as division truncates towards zero.
    return job.firstFrame > job.lastFrame ? 0 : (std::int64_t{job.lastFrame} - job.firstFrame) / job.stride + 1;
}

RenderRequest FilmPlanned(const RenderOptions& options)
{
    // A film that goes deep holds a reference orbit for each frame it draws
    // on the deep road, one at a time.
    RenderRequest planned = options;
    if (FilmGoesDeep(MakeFilm(options))) planned.deep = DeepTexts{};
    return planned;
}

int ListViews(const RenderOptions& options)
{
    const Film film = MakeFilm(options);
    const FilmFrames at = PlanFrames(film);
    for (std::int64_t frame = options.firstFrame; frame <= options.lastFrame; frame += options.frameStep) {
        const auto k = static_cast<std::int32_t>(frame);
        // A list of two billion frames stops as a render does: at a signal,
        // and once its reader has gone (SIGPIPE is ignored, so the write fails).
        if (StopRequested().load()) return Interrupted("the list of views is cut short");
        try {
            // A deep frame's view as its texts, with the digits its depth needs.
            const RenderRequest frame = FrameRequest(film, at, k);
            const std::string place =
                frame.deep ? JoinedWords(DeepPlaceWords(*frame.deep, frame.plane.julia)) : PlaceText(frame);
            if (std::printf("%d %s\n", k, place.c_str()) < 0 || std::ferror(stdout))
                return FlushStandardOutput();
        } catch (const ArithmeticFault& fault) {
            FlushStandardOutput();
            return Fail("frame " + std::to_string(k) + ": " + FaultMessage(fault.kind()));
        }
    }
    return FlushStandardOutput();
}

int RenderWholeFilm(const RenderOptions& options)
{
    const MemoryPlan plan = PlanMemory(FilmPlanned(options), options.format, PartsHeld(0), AvailableMemory());
    if (!plan.fits()) {
        Outcome refused{Outcome::End::NoMemory};
        refused.memory = plan.need;
        return StillExit(refused, options.output, false);
    }
    for (const std::string& note : PlanNotes(options, plan)) Warn(note);
    std::atomic<std::int64_t> pixelsDone{0};
    const std::int64_t framePixels = std::int64_t{options.width} * options.height;
    if (!options.video.empty()) {
        VideoFilmJob job{MakeFilm(options), options.video, options.videoSettings};
        job.film.first = Planned(job.film.first, plan);
        return FilmExit(WithProgressLine(options.quiet, options.filmFrames * framePixels, framePixels, pixelsDone,
                                         [&] { return RenderVideoFilm(job, StopRequested(), pixelsDone); }));
    }
    FilmJob job = MakeFilmJob(options);
    job.film.first = Planned(job.film.first, plan);
    return FilmExit(WithProgressLine(options.quiet, FramesOf(job) * framePixels, framePixels, pixelsDone,
                                     [&] { return RenderFilm(job, StopRequested(), pixelsDone); }));
}

}  // namespace quarzblume
