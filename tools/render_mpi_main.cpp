// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render-mpi: quarzblume-render on many ranks, started by
// mpirun or srun, writing the very bytes one process writes. An image's
// parts and a film's frames are handed out on request, each frame written
// whole by the rank that draws it.
#include <mpi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "engine/fpu_mode.h"
#include "output/made_part.h"
#include "output/memory_plan.h"
#include "tools/exit_status.h"
#include "tools/film_run.h"
#include "tools/image_run.h"
#include "tools/mpi_frames.h"
#include "tools/messages.h"
#include "tools/mpi_parts.h"
#include "tools/mpi_protocol.h"
#include "tools/outcome_words.h"
#include "tools/progress.h"
#include "tools/signals.h"

using namespace quarzblume;

namespace {

struct Ranks {
    int rank = 0;
    int count = 1;
};

// With QUARZBLUME_MPI_STATS set, each rank says on stderr what it sent,
// the CPU time of the thread that talks to the others (on rank 0: waiting
// for parts and writing them), and the time from its start to its end;
// rank 0 also how often a part waited with its rank for room.
void Report(const Ranks& ranks, const SentBytes& sent, double talkSeconds, std::chrono::steady_clock::time_point start,
            std::uint64_t heldBack)
{
    if (!std::getenv("QUARZBLUME_MPI_STATS")) return;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const std::string held = ranks.rank == 0 ? "; parts held back for room " + std::to_string(heldBack) : "";
    std::fprintf(stderr, "rank %d: sent %llu bytes in %llu parts; talking thread's CPU %.3f s; render %.3f s%s\n",
                 ranks.rank, static_cast<unsigned long long>(sent.bytes), static_cast<unsigned long long>(sent.parts),
                 talkSeconds, wall.count(), held.c_str());
}

int RenderStillShare(const RenderOptions& options, const Ranks& ranks)
{
    SentBytes sent;
    const double start = ThreadCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    std::uint64_t heldBack = 0;
    if (ranks.rank != 0) {
        status = ServeParts(MPI_COMM_WORLD, options, StopRequested(), sent);
    } else {
        MpiPartHelpers helpers(MPI_COMM_WORLD, StopRequested());
        status = RenderStill(options, &helpers);
        heldBack = helpers.heldBack();
    }
    Report(ranks, sent, ThreadCpuSeconds() - start, began, heldBack);
    return status;
}

// This rank's share of the film's frames, as they are dealt. What the rank
// cannot get (the memory it plans, or a frame's later) ends its share with
// that outcome, frame -1 standing for the film as a whole.
FilmOutcome DrawFilmShare(const RenderOptions& options, const Ranks& ranks)
{
    FilmJob job = MakeFilmJob(options);
    std::atomic<std::int64_t> pixelsDone{0};
    const MemoryPlan plan = PlanMemory(FilmPlanned(options), options.format, PartsHeld(0), AvailableMemory());
    if (!plan.fits()) {
        // The rank still takes part in the deal, so that no other waits for it.
        FilmOutcome outcome = DrawFramesOnRequest(MPI_COMM_WORLD, job, false, StopRequested(), pixelsDone);
        outcome.last = Outcome{Outcome::End::NoMemory};
        outcome.last.memory = plan.need;
        outcome.frame = -1;
        return outcome;
    }
    for (const std::string& note : PlanNotes(options, plan)) Warn(note);
    job.film.first = Planned(job.film.first, plan);
    return WithProgressLine(options.quiet || ranks.rank != 0, FramesOf(job) * options.width * options.height,
                            std::int64_t{options.width} * options.height, pixelsDone,
                            [&] { return DrawFramesOnRequest(MPI_COMM_WORLD, job, true, StopRequested(), pixelsDone); });
}

// A film stops at its first frame that fails, as in one process: the
// frames after it that this run drew elsewhere are removed again.
void RemoveFramesAfter(const FilmOutcome& mine, std::int32_t cut, const RenderOptions& options)
{
    std::string why;
    const auto names = FramePattern::Parse(options.output, why);
    for (std::int32_t frame : mine.drawn)
        if (frame > cut) std::remove(names->name(frame).c_str());
}

// Rank 0: every other rank's share of the film, and the first frame that
// failed among them all; or nothing when interrupted first.
std::optional<FilmOutcome> FirstFailure(const FilmOutcome& mine, const Ranks& ranks)
{
    FilmOutcome first = mine;
    for (int rank = 1; rank < ranks.count; ++rank) {
        MPI_Status status;
        MPI_Request request;
        if (!ProbeQuietly(MPI_COMM_WORLD, rank, mpi::kFilmOutcome, status, StopRequested())) return std::nullopt;
        int size = 0;
        MPI_Get_count(&status, MPI_CHAR, &size);
        std::string text(std::size_t(size), '\0');
        MPI_Irecv(text.data(), size, MPI_CHAR, rank, mpi::kFilmOutcome, MPI_COMM_WORLD, &request);
        if (!WaitQuietly(request, StopRequested())) return std::nullopt;
        FilmOutcome lost;
        lost.last = Outcome(Outcome::End::HelperLost);
        const FilmOutcome theirs = mpi::FilmOutcomeOf(text).value_or(lost);
        if (!theirs.last.done() && (first.last.done() || theirs.frame < first.frame)) first = theirs;
    }
    return first;
}

// Every rank's outcome goes to rank 0, which finds the first frame that
// failed, tells every rank where the film ends and reports that frame.
int RenderFilmShare(const RenderOptions& options, const Ranks& ranks)
{
    const FilmOutcome mine = DrawFilmShare(options, ranks);
    if (mine.last.end == Outcome::End::Cancelled) return ranks.rank == 0 ? FilmExit(mine) : ExitForSignal(StopSignal());
    const auto interrupted = [&] {
        return ranks.rank == 0 ? Interrupted("the frames not yet complete were not written") : ExitForSignal(StopSignal());
    };
    std::int32_t cut = INT32_MAX;
    if (ranks.rank != 0) {
        const std::string text = mpi::FilmOutcomeText(mine);
        MPI_Request request;
        MPI_Isend(text.data(), int(text.size()), MPI_CHAR, 0, mpi::kFilmOutcome, MPI_COMM_WORLD, &request);
        MPI_Status status;
        if (!WaitQuietly(request, StopRequested()) ||
            !ProbeQuietly(MPI_COMM_WORLD, 0, mpi::kFilmCut, status, StopRequested()))
            return interrupted();
        MPI_Recv(&cut, 1, MPI_INT32_T, 0, mpi::kFilmCut, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        RemoveFramesAfter(mine, cut, options);
        return kExitDone;
    }
    const auto first = FirstFailure(mine, ranks);
    if (!first) return interrupted();
    if (!first->last.done()) cut = first->frame;
    for (int rank = 1; rank < ranks.count; ++rank) MPI_Send(&cut, 1, MPI_INT32_T, rank, mpi::kFilmCut, MPI_COMM_WORLD);
    RemoveFramesAfter(mine, cut, options);
    return FilmExit(*first);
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
    SetQuiet(ranks.rank != 0);  // rank 0 speaks for the job

    // Every rank reads the same command line.
    const auto read = ReadCommandLine(argc, argv, ranks.rank != 0);
    if (const int* status = std::get_if<int>(&read)) {
        MPI_Finalize();
        return *status;
    }
    const RenderOptions& options = std::get<RenderOptions>(read);
    // mpirun hands a rank's standard output on through a terminal of its
    // own, which would alter an image's bytes.
    if (options.output == "-") {
        Fail("OUTPUT - (standard output) passes through mpirun, which alters the bytes: name a file", kExitBadRequest);
        MPI_Finalize();
        return kExitBadRequest;
    }
    // A video is one stream from one encoder, made by quarzblume-render.
    if (!options.video.empty()) {
        Fail("--video is written by quarzblume-render in one process; on many ranks, write the frames as files "
             "(PATTERN)",
             kExitBadRequest);
        MPI_Finalize();
        return kExitBadRequest;
    }
    // A trace gives each part's cost where it was made, which one process
    // measures alike for every part.
    if (!options.traceFile.empty()) {
        Fail("--trace-parts traces the parts of quarzblume-render in one process", kExitBadRequest);
        MPI_Finalize();
        return kExitBadRequest;
    }
    EnsureExtendedPrecision();
    KeepAllocatorWithinLimits();
    CatchInterrupts();
    const int status = Guarded([&] {
        if (!options.recipeOf.empty()) return ranks.rank == 0 ? PrintRecipe(options.recipeOf) : kExitDone;
        if (options.listViews) return ranks.rank == 0 ? ListViews(options) : kExitDone;
        return options.filmFrames > 0 ? RenderFilmShare(options, ranks) : RenderStillShare(options, ranks);
    });
    // A stopped run ends at once: the others are stopping too, or are
    // ended by mpirun when this rank is gone.
    if (StopRequested().load()) return status;
    MPI_Finalize();
    return status;
}
