// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderers (one process, or many through MPI) share around the
// render itself: reading the command line, the signals that stop a run,
// the progress line, the memory plan, and how an outcome becomes a message
// and an exit status. Messages begin with the program's name.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>

#include "output/film.h"
#include "output/stream_render.h"
#include "tools/progress.h"
#include "tools/render_options.h"

namespace quarzblume {

// The name messages begin with ("quarzblume-render" until set).
void SetProgramName(const char* name);

// The options, or the exit status when the run ends here: after --help or
// --version (printed unless silent) or a usage error (said unless silent).
std::variant<RenderOptions, int> ReadCommandLine(int argc, char** argv, bool silent = false);

// Makes Ctrl+C, SIGTERM, SIGHUP and SIGQUIT set the stop flag instead of
// ending the process, and ignores SIGPIPE and SIGXFSZ (a failed write is
// reported as one).
void CatchInterrupts();
const std::atomic<bool>& StopRequested();
// Asks the run to stop as that signal does (safe in a signal handler).
void RequestStop(int signal);
// The signal that asked to stop (SIGINT when none did).
int StopSignal();
// "<name>: interrupted, <what>" on stderr; returns 128 + the signal.
int Interrupted(const std::string& what);

// "<name>: <message>" on stderr; returns status.
int Fail(const std::string& message, int status = 1);
// "<name>: <message>" on stderr, for a note that changes nothing.
void Warn(const std::string& message);
// With quiet, this process says nothing at all (an MPI rank other than 0,
// whose rank 0 speaks for the job).
void SetQuiet(bool quiet);
int FlushStandardOutput();

// What the request needs in memory, a note about it said (unless silent);
// nothing when it cannot be held, which is said (unless silent).
std::optional<MemoryPlan> PlanOrRefuse(const RenderOptions& options, bool silent = false);

inline bool Succeeded(const FileRenderOutcome& outcome) { return outcome.status == FileRenderOutcome::Done; }
inline bool Succeeded(const FilmOutcome& outcome) { return outcome.last.status == FileRenderOutcome::Done; }

// Refuses standard output when it is a terminal; the exit status, or 0.
int RefuseTerminalOutput(const RenderOptions& options);

// Runs render() while a second thread shows the progress line a few times
// a second on a terminal, from the pixels the scan has finished out of
// totalPixels (and the whole frames, for a film).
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

// The message and exit status for one image's outcome, and for a film's.
int StillExit(const RenderOptions& options, const FileRenderOutcome& outcome);
int FilmExit(const FilmOutcome& outcome);

// Each frame's number, view and C, with every digit, one line a frame.
int ListViews(const RenderOptions& options);

// One process's share of a film: the frames from options.firstFrame + share
// on, every shares-th (all of them for share 0 of 1).
FilmJob MakeFilmJob(const RenderOptions& options, const MemoryPlan& plan, std::int32_t share = 0,
                    std::int32_t shares = 1);

// What a partial image is kept under: the request and nothing else.
std::string ResumeKey(const RenderOptions& options);

// For a run without --resume: says that a partial file of OUTPUT lies
// beside it (from a stopped --resume run), which this run does not take up;
// and, once this run has written OUTPUT, removes that partial file when it
// is of this very image (and no other run holds it).
void SayPartialBeside(const RenderOptions& options);
void RemoveObsoletePartial(const RenderOptions& options);

// Runs body, turning what still runs out of memory or resources into a
// message and exit status 1.
int Guarded(const std::function<int()>& body);

}  // namespace quarzblume
