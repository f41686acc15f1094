// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render-mpi: quarzblume-render on many ranks, started by
// mpirun or srun, writing the very bytes one process writes. An image's
// parts are handed out on request; a film's frames are dealt in turn, each
// written whole by the rank that draws it.
#include <mpi.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "engine/fpu_mode.h"
#include "output/part_render.h"
#include "tools/mpi_parts.h"
#include "tools/render_run.h"

using namespace quarzblume;

namespace {

constexpr int kFilmOutcomeTag = 20;

struct Ranks {
    int rank = 0;
    int count = 1;
};

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// With QUARZBLUME_MPI_STATS set, each rank says on stderr what it sent,
// the CPU time of the thread that talks to the others (on rank 0: waiting
// for parts and writing them), and the time from its start to its end.
void Report(const Ranks& ranks, const SentBytes& sent, double talkSeconds, std::chrono::steady_clock::time_point start)
{
    if (!std::getenv("QUARZBLUME_MPI_STATS")) return;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "rank %d: sent %llu bytes in %llu parts; talking thread's CPU %.3f s; render %.3f s\n",
                 ranks.rank, static_cast<unsigned long long>(sent.bytes), static_cast<unsigned long long>(sent.parts),
                 talkSeconds, wall.count());
}

// mpirun, told to stop (Ctrl+C, SIGTERM), wakes each rank with SIGCONT at
// once but sends SIGTERM only a second later. So a SIGCONT from the
// launcher to a rank that was not stopped is taken as the stop it
// announces; a SIGCONT that resumes a stopped rank (after Ctrl+Z) is not.
// A rank was stopped when its clock thread has missed its ticks.
std::atomic<std::int64_t> gLastTick{0};
constexpr std::int64_t kTickNanoseconds = 50'000'000;

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void OnContinue(int, siginfo_t* info, void*)
{
    const bool ticking = MonotonicNanoseconds() - gLastTick.load() < 10 * kTickNanoseconds;
    if (ticking && info && info->si_pid == getppid()) RequestStop(SIGTERM);
}

// Ticks while the rank runs; the handler above reads the ticks.
std::jthread CatchLauncherStop()
{
    gLastTick = MonotonicNanoseconds();
    std::jthread clock([](std::stop_token stop) {
        while (!stop.stop_requested()) {
            gLastTick = MonotonicNanoseconds();
            std::this_thread::sleep_for(std::chrono::nanoseconds(kTickNanoseconds));
        }
    });
    struct sigaction resume = {};
    resume.sa_sigaction = OnContinue;
    resume.sa_flags = SA_SIGINFO;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, nullptr);
    return clock;
}

int RenderStill(const RenderOptions& options, const Ranks& ranks)
{
    SentBytes sent;
    const double start = ThreadSeconds();
    const auto began = std::chrono::steady_clock::now();
    if (ranks.rank != 0) {
        const int status = ServeParts(MPI_COMM_WORLD, options, StopRequested(), sent);
        Report(ranks, sent, ThreadSeconds() - start, began);
        return status;
    }
    MpiPartHelpers helpers(MPI_COMM_WORLD, StopRequested());
    if (!PlanOrRefuse(options)) return 1;
    std::atomic<std::int64_t> pixelsDone{0};
    const PartRenderJob job{options, options.format, options.output, options.resume ? ResumeKey(options) : ""};
    const FileRenderOutcome outcome =
        WithProgressLine(options, std::int64_t{options.width} * options.height, pixelsDone,
                         [&] { return RenderInParts(job, &helpers, StopRequested(), pixelsDone); });
    Report(ranks, sent, ThreadSeconds() - start, began);
    return StillExit(options, outcome);
}

// A film's outcome as a few lines of text, and back.
std::string OutcomeText(const FilmOutcome& outcome)
{
    std::ostringstream text;
    text << int(outcome.last.status) << ' ' << outcome.last.exitStatus << ' ' << outcome.frame << '\n'
         << outcome.name << '\n'
         << outcome.last.message;
    return text.str();
}

FilmOutcome OutcomeOf(const std::string& text)
{
    std::istringstream lines(text);
    FilmOutcome outcome;
    int status = 0;
    lines >> status >> outcome.last.exitStatus >> outcome.frame;
    outcome.last.status = static_cast<FileRenderOutcome::Status>(status);
    lines.ignore(1);
    std::getline(lines, outcome.name);
    std::getline(lines, outcome.last.message, '\0');
    return outcome;
}

int RenderFilmShare(const RenderOptions& options, const Ranks& ranks)
{
    const auto plan = PlanOrRefuse(options, ranks.rank != 0);
    if (!plan) return 1;
    const FilmJob job = MakeFilmJob(options, *plan, ranks.rank, ranks.count);
    std::atomic<std::int64_t> pixelsDone{0};
    const std::int64_t frames =
        job.firstFrame > job.lastFrame ? 0 : (std::int64_t{job.lastFrame} - job.firstFrame) / ranks.count + 1;
    const FilmOutcome mine =
        ranks.rank == 0 ? WithProgressLine(options, frames * options.width * options.height, pixelsDone,
                                           [&] { return RenderFilm(job, StopRequested(), pixelsDone); })
                        : RenderFilm(job, StopRequested(), pixelsDone);
    if (mine.last.status == FileRenderOutcome::Cancelled)
        return ranks.rank == 0 ? FilmExit(mine) : 128 + StopSignal();

    // Every rank's outcome to rank 0, which reports the first frame that
    // failed, as one process would.
    if (ranks.rank != 0) {
        const std::string text = OutcomeText(mine);
        MPI_Request request;
        MPI_Isend(text.data(), int(text.size()), MPI_CHAR, 0, kFilmOutcomeTag, MPI_COMM_WORLD, &request);
        return WaitQuietly(request, StopRequested()) ? 0 : 128 + StopSignal();
    }
    FilmOutcome first = mine;
    for (int rank = 1; rank < ranks.count; ++rank) {
        MPI_Status status;
        MPI_Request request;
        if (!ProbeQuietly(MPI_COMM_WORLD, rank, kFilmOutcomeTag, status, StopRequested()))
            return Interrupted("the frames not yet complete were not written");
        int size = 0;
        MPI_Get_count(&status, MPI_CHAR, &size);
        std::string text(std::size_t(size), '\0');
        MPI_Irecv(text.data(), size, MPI_CHAR, rank, kFilmOutcomeTag, MPI_COMM_WORLD, &request);
        if (!WaitQuietly(request, StopRequested())) return Interrupted("the frames not yet complete were not written");
        const FilmOutcome theirs = OutcomeOf(text);
        if (theirs.last.status != FileRenderOutcome::Done &&
            (first.last.status == FileRenderOutcome::Done || theirs.frame < first.frame))
            first = theirs;
    }
    return FilmExit(first);
}

}  // namespace

int main(int argc, char** argv)
{
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    Ranks ranks;
    MPI_Comm_rank(MPI_COMM_WORLD, &ranks.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks.count);
    SetProgramName("quarzblume-render-mpi");

    // Every rank reads the same command line; rank 0 alone speaks.
    const auto read = ReadCommandLine(argc, argv, ranks.rank != 0);
    if (const int* status = std::get_if<int>(&read)) {
        MPI_Finalize();
        return *status;
    }
    const RenderOptions& options = std::get<RenderOptions>(read);
    // mpirun hands a rank's standard output on through a terminal of its
    // own, which would alter an image's bytes.
    if (options.output == "-") {
        if (ranks.rank == 0) Fail("OUTPUT - (standard output) passes through mpirun, which alters the bytes: name a file", 2);
        MPI_Finalize();
        return 2;
    }
    EnsureExtendedPrecision();
    CatchInterrupts();
    const std::jthread clock = CatchLauncherStop();
    const int status = Guarded([&] {
        if (options.listViews) return ranks.rank == 0 ? ListViews(options) : 0;
        return options.filmFrames > 0 ? RenderFilmShare(options, ranks) : RenderStill(options, ranks);
    });
    // A stopped run ends at once: the others are stopping too, or are
    // ended by mpirun when this rank is gone.
    if (StopRequested().load()) return status;
    MPI_Finalize();
    return status;
}
