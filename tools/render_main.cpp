// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render: renders one image of either plane without a window,
// exactly as the window's scan draws it, band by band into a file.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <string>
#include <variant>
#include <vector>

#include "engine/faults.h"
#include "engine/fpu_mode.h"
#include "output/file_render.h"
#include "output/image_file.h"
#include "tools/progress.h"
#include "tools/render_options.h"
#include "tools/version_text.h"

using namespace quarzblume;

namespace {

// Set by Ctrl+C (or a termination request); the workers stop within milliseconds.
std::atomic<bool> gInterrupted{false};
volatile sig_atomic_t gSignal = 0;

extern "C" void OnInterrupt(int signal)
{
    gSignal = signal;
    gInterrupted.store(true);
}

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A file-size limit makes a write fail (EFBIG) instead of ending the
    // program, so that the temporary file is still removed; and a reader
    // that has gone (a pipe whose end was closed, such as a `tee` stopped by
    // the same Ctrl+C) makes a message fail to arrive, not the run end.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool Succeeded(const FileRenderOutcome& outcome)
{
    return outcome.status == FileRenderOutcome::Done;
}

bool Succeeded(const FilmOutcome& outcome)
{
    return outcome.last.status == FileRenderOutcome::Done;
}

int Interrupted(const std::string& what)
{
    std::fprintf(stderr, "quarzblume-render: interrupted, %s\n", what.c_str());
    return 128 + (gSignal ? gSignal : SIGINT);
}

// Runs render() while a second thread shows the progress line a few times
// a second, from the pixels the scan has finished out of totalPixels (and
// the whole frames, for a film).
template <typename Render>
auto WithProgressLine(const RenderOptions& options, std::int64_t totalPixels,
                      const std::atomic<std::int64_t>& pixelsDone, Render render)
{
    if (options.quiet || !isatty(STDERR_FILENO)) return render();

    const std::int64_t framePixels = std::int64_t{options.width} * options.height;
    ProgressLine progress(totalPixels, options.filmFrames > 0 ? framePixels : 0);
    std::jthread ticker;
    try {
        ticker = std::jthread([&](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // Sleeps a quarter of a second, or until asked to stop.
            while (!wake.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; }) &&
                   !stop.stop_requested())
                progress.update(pixelsDone.load());
        });
    } catch (const std::system_error&) {
        return render();  // no thread for the progress line: render without it
    }
    const auto outcome = render();
    ticker.request_stop();
    ticker.join();
    if (Succeeded(outcome)) progress.update(pixelsDone.load());
    progress.finish();
    return outcome;
}

int Fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "quarzblume-render: %s\n", message.c_str());
    return status;
}

// What goes to standard output must arrive there, or the run fails.
int FlushStandardOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
}

// What the request needs in memory, a note about it said; nothing when it
// cannot be held, which is said too.
std::optional<MemoryPlan> PlanOrRefuse(const RenderOptions& options)
{
    MemoryPlan plan = PlanMemory(options, options.format, AvailableMemory());
    if (!plan.refusal.empty()) {
        Fail(plan.refusal);
        return std::nullopt;
    }
    if (!plan.note.empty()) Fail(plan.note);
    return plan;
}

int Render(const RenderOptions& options)
{
    if (options.output == "-" && isatty(STDOUT_FILENO))
        return Fail("standard output is a terminal: redirect it to a file or a pipe for the image", 2);
    const auto plan = PlanOrRefuse(options);
    if (!plan) return 1;

    std::atomic<std::int64_t> pixelsDone{0};
    const FileRenderOutcome outcome =
        WithProgressLine(options, std::int64_t{options.width} * options.height, pixelsDone, [&] {
            return RenderToFile(options, plan->bandRows, options.output, options.format, gInterrupted, pixelsDone);
        });
    switch (outcome.status) {
    case FileRenderOutcome::Done:
        return 0;
    case FileRenderOutcome::Cancelled:
        return Interrupted(options.output == "-" ? "the image on standard output is incomplete"
                                                 : options.output + " not written");
    default:
        return Fail(outcome.message, outcome.exitStatus);
    }
}

// Each frame's number, view and C, with every digit, one line a frame.
int ListViews(const RenderOptions& options)
{
    const Film film = MakeFilm(options);
    for (std::int32_t k = options.firstFrame; k <= options.lastFrame; ++k) {
        try {
            const RenderRequest frame = FrameRequest(film, k);
            const Ausschnitt& v = frame.view;
            std::printf("%d --view %s %s %s %s", k, ExactReal(v.links).c_str(), ExactReal(v.rechts).c_str(),
                        ExactReal(v.unten).c_str(), ExactReal(v.oben).c_str());
            if (frame.iteration.julia)
                std::printf(" --julia %s %s", ExactReal(frame.iteration.cr).c_str(),
                            ExactReal(frame.iteration.ci).c_str());
            std::printf("\n");
        } catch (const ArithmeticFault& fault) {
            FlushStandardOutput();
            return Fail("frame " + std::to_string(k) + ": " + FaultMessage(fault.kind()));
        }
    }
    return FlushStandardOutput();
}

int RenderFilm(const RenderOptions& options)
{
    const auto plan = PlanOrRefuse(options);
    if (!plan) return 1;

    std::string why;
    const FilmJob job{MakeFilm(options), *FramePattern::Parse(options.output, why), options.format,
                      options.firstFrame, options.lastFrame, options.resume, plan->bandRows};
    const std::int64_t frames = std::int64_t{options.lastFrame} - options.firstFrame + 1;
    std::atomic<std::int64_t> pixelsDone{0};
    const FilmOutcome outcome =
        WithProgressLine(options, frames * options.width * options.height, pixelsDone,
                         [&] { return quarzblume::RenderFilm(job, gInterrupted, pixelsDone); });
    const std::string frame = "frame " + std::to_string(outcome.frame) + " (" + outcome.name + ")";
    switch (outcome.last.status) {
    case FileRenderOutcome::Done:
        return 0;
    case FileRenderOutcome::Cancelled:
        return Interrupted(frame + " not written; the frames before it are complete");
    default:
        return Fail(frame + ": " + outcome.last.message, outcome.last.exitStatus);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->message.empty()) {
            std::fputs(usage->version ? VersionText("quarzblume-render").c_str() : kRenderUsage, stdout);
            return FlushStandardOutput();
        }
        std::fprintf(stderr, "quarzblume-render: %s\nTry 'quarzblume-render --help' for more information.\n",
                     usage->message.c_str());
        return 2;
    }
    EnsureExtendedPrecision();
    CatchInterrupts();
    // Whatever still runs out is caught here: the output's temporary file
    // is gone by then, and an earlier OUTPUT untouched.
    try {
        const RenderOptions& options = std::get<RenderOptions>(parsed);
        if (options.listViews) return ListViews(options);
        return options.filmFrames > 0 ? RenderFilm(options) : Render(options);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory: the system would not give the memory this image needs");
    } catch (const std::system_error& error) {
        return Fail(std::string("the system refused a resource: ") + error.what());
    }
}
