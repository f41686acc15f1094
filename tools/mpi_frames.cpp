// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mpi_frames.h"

#include <mutex>
#include <new>
#include <system_error>
#include <optional>
#include <thread>
#include <vector>

#include "tools/mpi_parts.h"
#include "tools/mpi_protocol.h"

namespace quarzblume {

namespace {

// An ask's one int32: what the asking rank's last frame did.
constexpr std::int32_t kGiveMeAFrame = 0;
constexpr std::int32_t kIStop = 1;  // my last frame ended the film (or I was stopped): I ask no more
// The answer's one int32: the frame to draw, or this.
constexpr std::int32_t kNoFrameLeft = -1;

// Frame k of job alone, its result added to the rank's share.
bool DrawOne(const FilmJob& job, std::int32_t k, const std::atomic<bool>& stop, std::atomic<std::int64_t>& pixelsDone,
             FilmOutcome& share)
{
    FilmJob one = job;
    one.firstFrame = one.lastFrame = k;
    one.stride = 1;
    FilmOutcome drawn;
    try {
        drawn = RenderFilm(one, stop, pixelsDone);
    } catch (const std::bad_alloc&) {
        drawn.last = Outcome{Outcome::End::NoMemory};
        drawn.frame = k;
    } catch (const std::system_error& error) {
        drawn.last = Outcome{Outcome::End::NoResource};
        drawn.last.error = error.code().value();
        drawn.frame = k;
    }
    share.drawn.insert(share.drawn.end(), drawn.drawn.begin(), drawn.drawn.end());
    share.skipped += drawn.skipped;
    if (drawn.last.done()) return true;
    share.last = drawn.last;
    share.frame = drawn.frame;
    share.name = drawn.name;
    return false;
}

// The deal: the frames in order, until they run out or one ends the film.
class FrameDealer {
public:
    explicit FrameDealer(const FilmJob& job) : next_(job.firstFrame), last_(job.lastFrame), stride_(job.stride) {}

    std::optional<std::int32_t> take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ended_ || next_ > last_) return std::nullopt;
        const auto k = static_cast<std::int32_t>(next_);
        next_ += stride_;
        return k;
    }
    void end()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }

private:
    std::mutex mutex_;
    std::int64_t next_;
    std::int64_t last_;
    std::int64_t stride_;
    bool ended_ = false;
};

FilmOutcome DealFrames(MPI_Comm comm, const FilmJob& job, bool draw, const std::atomic<bool>& stop,
                       std::atomic<std::int64_t>& pixelsDone)
{
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    const std::int64_t framePixels = std::int64_t{job.film.first.width} * job.film.first.height;
    FrameDealer dealer(job);
    // A rank 0 that cannot draw ends the film before its first frame: the
    // others are told that none is left.
    if (!draw) dealer.end();
    // This rank's own frames, drawn beside the dealing (which alone talks
    // to the other ranks); where no thread can be started, it only deals.
    FilmOutcome mine;
    std::thread drawer;
    try {
        if (draw)
            drawer = std::thread([&] {
                while (const std::optional<std::int32_t> k = dealer.take()) {
                    if (!DrawOne(job, *k, stop, pixelsDone, mine)) {
                        dealer.end();
                        return;
                    }
                }
            });
    } catch (const std::system_error&) {
    }
    std::vector<bool> holding(static_cast<std::size_t>(ranks), false);  // drawing a frame it was given
    int asking = ranks - 1;
    while (asking > 0) {
        MPI_Status status;
        if (!ProbeQuietly(comm, MPI_ANY_SOURCE, mpi::kFrameAsk, status, stop)) break;
        std::int32_t said = kIStop;
        MPI_Recv(&said, 1, MPI_INT32_T, status.MPI_SOURCE, mpi::kFrameAsk, comm, MPI_STATUS_IGNORE);
        const auto rank = static_cast<std::size_t>(status.MPI_SOURCE);
        if (holding[rank]) pixelsDone += framePixels;
        holding[rank] = false;
        if (said != kGiveMeAFrame) {
            dealer.end();
            --asking;
            continue;
        }
        const std::optional<std::int32_t> k = dealer.take();
        const std::int32_t frame = k.value_or(kNoFrameLeft);
        MPI_Send(&frame, 1, MPI_INT32_T, status.MPI_SOURCE, mpi::kFrameGiven, comm);
        if (k) holding[rank] = true;
        else --asking;
    }
    if (drawer.joinable()) drawer.join();
    return mine;
}

FilmOutcome AskForFrames(MPI_Comm comm, const FilmJob& job, bool draw, const std::atomic<bool>& stop,
                         std::atomic<std::int64_t>& pixelsDone)
{
    FilmOutcome mine;
    if (!draw) {
        // Rank 0 counts on every rank to ask or to say it will not.
        const std::int32_t stopping = kIStop;
        MPI_Send(&stopping, 1, MPI_INT32_T, 0, mpi::kFrameAsk, comm);
        return mine;
    }
    for (;;) {
        const std::int32_t ask = kGiveMeAFrame;
        MPI_Send(&ask, 1, MPI_INT32_T, 0, mpi::kFrameAsk, comm);
        MPI_Status status;
        if (!ProbeQuietly(comm, 0, mpi::kFrameGiven, status, stop)) {
            mine.last = Outcome::Cancel();
            return mine;
        }
        std::int32_t frame = kNoFrameLeft;
        MPI_Recv(&frame, 1, MPI_INT32_T, 0, mpi::kFrameGiven, comm, MPI_STATUS_IGNORE);
        if (frame < 0) return mine;
        if (!DrawOne(job, frame, stop, pixelsDone, mine)) {
            const std::int32_t stopping = kIStop;
            MPI_Send(&stopping, 1, MPI_INT32_T, 0, mpi::kFrameAsk, comm);
            return mine;
        }
    }
}

}  // namespace

FilmOutcome DrawFramesOnRequest(MPI_Comm comm, const FilmJob& job, bool draw, const std::atomic<bool>& stop,
                                std::atomic<std::int64_t>& pixelsDone)
{
    int rank = 0;
    MPI_Comm_rank(comm, &rank);
    return rank == 0 ? DealFrames(comm, job, draw, stop, pixelsDone) : AskForFrames(comm, job, draw, stop, pixelsDone);
}

}  // namespace quarzblume
