// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render: renders one image of either plane without a window,
// exactly as the window's scan draws it, band by band into a file.
#include <atomic>
#include <cstdint>

#include "engine/fpu_mode.h"
#include "output/file_render.h"
#include "output/part_render.h"
#include "tools/render_run.h"

using namespace quarzblume;

namespace {

int Render(const RenderOptions& options)
{
    if (const int refused = RefuseTerminalOutput(options)) return refused;
    std::atomic<std::int64_t> pixelsDone{0};
    const auto render = [&](auto draw) {
        return StillExit(options, WithProgressLine(options, std::int64_t{options.width} * options.height, pixelsDone, draw));
    };
    // A resumable image goes part by part, each part noted once it is in
    // the file.
    if (options.resume)
        return render([&] {
            return RenderInParts({options, options.format, options.output, ResumeKey(options), Warn}, nullptr,
                                 StopRequested(), pixelsDone);
        });
    const auto plan = PlanOrRefuse(options);
    if (!plan) return 1;
    SayPartialBeside(options);
    const int status = render([&] {
        return RenderToFile(options, plan->bandRows, options.output, options.format, StopRequested(), pixelsDone);
    });
    if (status == 0) RemoveObsoletePartial(options);
    return status;
}

int RenderFilm(const RenderOptions& options)
{
    const auto plan = PlanOrRefuse(options);
    if (!plan) return 1;
    const FilmJob job = MakeFilmJob(options, *plan);
    const std::int64_t frames = std::int64_t{options.lastFrame} - options.firstFrame + 1;
    std::atomic<std::int64_t> pixelsDone{0};
    return FilmExit(WithProgressLine(options, frames * options.width * options.height, pixelsDone,
                                     [&] { return quarzblume::RenderFilm(job, StopRequested(), pixelsDone); }));
}

}  // namespace

int main(int argc, char** argv)
{
    const auto read = ReadCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const RenderOptions& options = std::get<RenderOptions>(read);
    EnsureExtendedPrecision();
    CatchInterrupts();
    return Guarded([&] {
        if (options.listViews) return ListViews(options);
        return options.filmFrames > 0 ? RenderFilm(options) : Render(options);
    });
}
