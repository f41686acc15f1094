// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mpi_parts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>

#include "output/backoff.h"
#include "output/memory_plan.h"
#include "output/part_helpers.h"
#include "tools/exit_status.h"
#include "tools/mpi_protocol.h"
#include "tools/signals.h"

namespace quarzblume {

using namespace mpi;

namespace {

void SendEmpty(MPI_Comm comm, int rank, int tag)
{
    MPI_Send(nullptr, 0, MPI_BYTE, rank, tag, comm);
}

// Receives the message probed as status and drops it.
void Drop(MPI_Comm comm, const MPI_Status& status)
{
    int size = 0;
    MPI_Get_count(&status, MPI_BYTE, &size);
    std::vector<std::uint8_t> dropped(std::size_t(std::max(size, 0)));
    MPI_Recv(dropped.data(), size, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, comm, MPI_STATUS_IGNORE);
}

int RanksOf(MPI_Comm comm)
{
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    return ranks;
}

}  // namespace

bool WaitQuietly(MPI_Request& request, const std::atomic<bool>& interrupted)
{
    for (Backoff backoff;; backoff.sleep()) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return true;
        if (interrupted.load()) return false;
    }
}

bool ProbeQuietly(MPI_Comm comm, int source, int tag, MPI_Status& status, const std::atomic<bool>& interrupted)
{
    for (Backoff backoff;; backoff.sleep()) {
        int waiting = 0;
        MPI_Iprobe(source, tag, comm, &waiting, &status);
        if (waiting) return true;
        if (interrupted.load()) return false;
    }
}

// ---- Rank 0 ---------------------------------------------------------------

MpiPartHelpers::MpiPartHelpers(MPI_Comm comm, const std::atomic<bool>& interrupted)
    : comm_(comm), interrupted_(interrupted), ranks_(RanksOf(comm)), ledger_(ranks_)
{
    gone_.assign(std::size_t(ranks_), false);
    gone_[0] = true;  // this rank
    heldFrom_.assign(std::size_t(ranks_), false);
}

MpiPartHelpers::~MpiPartHelpers()
{
    if (!interrupted_.load()) release();
}

void MpiPartHelpers::begin(const PartLayout& layout)
{
    for (int rank = 1; rank < ranks_; ++rank) MPI_Send(&layout.partRows, 1, MPI_INT32_T, rank, kLayout, comm_);
}

std::uint64_t MpiPartHelpers::receive(int source, int tag, int size, std::vector<MadePart>& arrived)
{
    std::vector<std::uint8_t> message(std::size_t(std::max(size, 0)));
    MPI_Recv(message.data(), size, MPI_BYTE, source, tag, comm_, MPI_STATUS_IGNORE);
    const auto r = std::size_t(source);
    if (tag == kBye) {
        gone_[r] = true;
        return 0;
    }
    if (tag == kFailed) {
        ledger_.drop(source);
        const auto cause = OutcomeOf(std::string(message.begin(), message.end()));
        if (!failure_ && !released_) {
            failure_ = Outcome{Outcome::End::HelperFailed};
            failure_->rank = source;
            failure_->cause = std::make_shared<const Outcome>(cause.value_or(Outcome{Outcome::End::NoResource}));
        }
        return 0;
    }
    if (tag == kAsk || tag == kPart) ledger_.asked(source);
    if (tag != kPart || released_ || message.size() < sizeof(PartHeader)) return 0;

    PartHeader header;
    std::memcpy(&header, message.data(), sizeof header);
    owner_.erase(header.part);
    heldFrom_[r] = false;
    MadePart part{header.part, header.made != 0, FaultKind::Overflow, {}};
    part.data.adler = header.adler;
    part.data.length = header.length;
    const std::uint8_t* data = message.data() + sizeof header;
    const std::size_t bytes = message.size() - sizeof header;
    if (header.squeezed == 0) {
        part.data.bytes.assign(data, data + bytes);
    } else if (auto expanded = Expand(data, bytes, header.squeezed)) {
        part.data.bytes = std::move(*expanded);
    } else {
        throw std::system_error(EBADMSG, std::generic_category(),
                                "part " + std::to_string(header.part) + " from rank " + std::to_string(source));
    }
    arrived.push_back(std::move(part));
    return arrived.back().data.bytes.size();
}

bool MpiPartHelpers::mayTakeIn(int source, const PartDeal& deal, std::uint64_t more) const
{
    if (deal.hasRoom(more)) return true;
    // The part next in the file is the first part its rank sends that is
    // not yet in: a rank sends its parts in the order it got them.
    const auto owner = owner_.find(deal.nextToWrite());
    return owner != owner_.end() && owner->second == source;
}

bool MpiPartHelpers::receiveFrom(int source, const PartDeal* deal, std::vector<MadePart>& arrived,
                                 std::uint64_t& more)
{
    bool busy = false;
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(source, MPI_ANY_TAG, comm_, &waiting, &status);
        if (!waiting) return busy;
        // A part that finds no room stays with its sender, which waits.
        if (status.MPI_TAG == kPart && deal && !mayTakeIn(status.MPI_SOURCE, *deal, more)) {
            if (!heldFrom_[std::size_t(status.MPI_SOURCE)]) ++heldBack_;
            heldFrom_[std::size_t(status.MPI_SOURCE)] = true;
            blocked_ = true;
            return busy;
        }
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        more += receive(status.MPI_SOURCE, status.MPI_TAG, size, arrived);
        busy = true;
    }
}

bool MpiPartHelpers::receiveAll(std::vector<MadePart>& arrived, const PartDeal* deal)
{
    std::uint64_t more = 0;
    blocked_ = false;
    bool busy = receiveFrom(MPI_ANY_SOURCE, deal, arrived, more);
    // Held back by a part without room: what may come from each rank.
    if (blocked_)
        for (int rank = 1; rank < ranks_; ++rank) busy = receiveFrom(rank, deal, arrived, more) || busy;
    return busy;
}

bool MpiPartHelpers::exchange(PartDeal& deal, std::vector<MadePart>& arrived)
{
    bool busy = receiveAll(arrived, &deal);
    if (released_ || failure_) return busy;
    const bool handed = ledger_.hand(
        deal,
        [&](int rank, std::int64_t part) {
            owner_[part] = rank;
            MPI_Send(&part, 1, MPI_INT64_T, rank, kAssign, comm_);
        },
        [&](int rank) { SendEmpty(comm_, rank, kNoMore); });
    return busy || handed;
}

bool MpiPartHelpers::release()
{
    if (released_) return true;
    released_ = true;
    for (int rank = 1; rank < ranks_; ++rank)
        if (!gone_[std::size_t(rank)]) SendEmpty(comm_, rank, kAbandon);
    // What the ranks still send is taken and dropped, until each has said
    // goodbye: then nothing of theirs is left on the way.
    std::vector<MadePart> dropped;
    for (Backoff backoff; std::find(gone_.begin(), gone_.end(), false) != gone_.end();) {
        if (interrupted_.load()) return false;
        dropped.clear();
        if (receiveAll(dropped, nullptr)) {
            backoff.reset();
            continue;
        }
        backoff.sleep();
    }
    return true;
}

// ---- The other ranks ------------------------------------------------------

namespace {

// Tells rank 0 why this rank cannot go on, drops whatever rank 0 still
// hands out until it gives the image up, then says goodbye. Returns 1, or
// 128 + the signal when interrupted first.
int LeaveAfterFailure(MPI_Comm comm, const Outcome& why, const std::atomic<bool>& interrupted)
{
    const std::string text = OutcomeText(why);
    MPI_Send(text.data(), int(text.size()), MPI_BYTE, 0, kFailed, comm);
    for (;;) {
        MPI_Status probed;
        if (!ProbeQuietly(comm, 0, MPI_ANY_TAG, probed, interrupted)) return ExitForSignal(StopSignal());
        Drop(comm, probed);
        if (probed.MPI_TAG == kAbandon) break;
    }
    SendEmpty(comm, 0, kBye);
    return kExitFailed;
}

// The parts rank 0 assigns, waiting to be made.
class Assignments {
public:
    void add(std::int64_t part)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(part);
        }
        changed_.notify_all();
    }
    // The next part, waiting for one; negative once stopped.
    std::int64_t next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || stopped_; });
        if (stopped_) return -1;
        const std::int64_t part = queue_.front();
        queue_.pop_front();
        return part;
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::int64_t> queue_;
    bool stopped_ = false;
};

// Sends a part made to rank 0 (compressed for the way when squeeze); false
// when interrupted first.
bool SendPart(MPI_Comm comm, const MadePart& made, bool squeeze, std::vector<std::uint8_t>& message,
              const std::atomic<bool>& interrupted, SentBytes& sent)
{
    const std::vector<std::uint8_t> squeezed =
        squeeze && made.made ? Squeeze(made.data.bytes) : std::vector<std::uint8_t>{};
    const std::vector<std::uint8_t>& payload = squeeze ? squeezed : made.data.bytes;
    const PartHeader header{made.part, made.made ? 1u : 0u, made.data.adler, made.data.length,
                            squeeze ? std::uint64_t(made.data.bytes.size()) : 0};
    if (payload.size() > std::size_t(INT_MAX) - sizeof header)
        throw std::system_error(EMSGSIZE, std::generic_category(), "a part too large to send");
    message.resize(sizeof header + payload.size());
    std::memcpy(message.data(), &header, sizeof header);
    std::copy(payload.begin(), payload.end(), message.begin() + sizeof header);
    MPI_Request request;
    MPI_Isend(message.data(), int(message.size()), MPI_BYTE, 0, kPart, comm, &request);
    if (!WaitQuietly(request, interrupted)) return false;
    sent.bytes += message.size();
    ++sent.parts;
    return true;
}

// Hands the parts rank 0 assigns to making, and the parts made back, until
// rank 0 has none left or gives the image up. Returns 0, 128 + the signal
// when interrupted, or 1 after a failure (said to rank 0).
int ServeLoop(MPI_Comm comm, const RenderRequest& request, const PartLayout& layout, bool squeeze,
              const std::atomic<bool>& interrupted, SentBytes& sent)
{
    Assignments assigned;
    PartsMadeHere making(request, layout, [&] { return assigned.next(); }, [&] { assigned.stop(); });
    // Asks ahead: a part to make, and the next one already at hand.
    for (int ask = 0; ask < HelperLedger::kAsksAhead; ++ask) SendEmpty(comm, 0, kAsk);
    std::int64_t inHand = 0;
    bool noMore = false;
    std::vector<std::uint8_t> message;
    std::vector<MadePart> made;
    for (Backoff backoff;;) {
        if (interrupted.load()) return ExitForSignal(StopSignal());
        if (const auto failed = making.failure()) {
            making.stop();
            return LeaveAfterFailure(comm, *failed, interrupted);
        }
        bool busy = false;
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(0, MPI_ANY_TAG, comm, &waiting, &status);
        if (waiting) {
            busy = true;
            if (status.MPI_TAG == kAssign) {
                std::int64_t part = 0;
                MPI_Recv(&part, 1, MPI_INT64_T, 0, kAssign, comm, MPI_STATUS_IGNORE);
                assigned.add(part);
                ++inHand;
            } else {
                Drop(comm, status);
                if (status.MPI_TAG == kAbandon) break;
                noMore = true;
            }
        }
        made.clear();
        making.collect(made);
        for (const MadePart& part : made) {
            busy = true;
            if (!SendPart(comm, part, squeeze, message, interrupted, sent)) return ExitForSignal(StopSignal());
            --inHand;
        }
        if (noMore && inHand == 0) break;
        if (busy) {
            backoff.reset();
            continue;
        }
        making.wait(backoff.next());
    }
    making.stop();
    SendEmpty(comm, 0, kBye);
    return kExitDone;
}

}  // namespace

int ServeParts(MPI_Comm comm, const RenderOptions& options, const std::atomic<bool>& interrupted, SentBytes& sent)
{
    // The parts as rank 0 laid them out; or rank 0 gave the image up first.
    MPI_Status status;
    if (!ProbeQuietly(comm, 0, MPI_ANY_TAG, status, interrupted)) return ExitForSignal(StopSignal());
    if (status.MPI_TAG != kLayout) {
        Drop(comm, status);  // kAbandon
        SendEmpty(comm, 0, kBye);
        return kExitDone;
    }
    std::int32_t partRows = 0;
    MPI_Recv(&partRows, 1, MPI_INT32_T, 0, kLayout, comm, MPI_STATUS_IGNORE);
    // What this rank holds: its coordinates, the parts it makes and the two
    // it has in hand, one of them on the way.
    const MemoryPlan plan = PlanMemory(options, options.format, 3, AvailableMemory(), partRows);
    if (!plan.fits()) {
        Outcome refused{Outcome::End::NoMemory};
        refused.memory = plan.need;
        return LeaveAfterFailure(comm, refused, interrupted);
    }
    try {
        // deflated parts (PNG) are compressed already
        return ServeLoop(comm, Planned(options, plan), plan.layout, !Deflated(options.format), interrupted, sent);
    } catch (const std::bad_alloc&) {
        return LeaveAfterFailure(comm, Outcome{Outcome::End::NoMemory}, interrupted);
    } catch (const std::system_error& error) {
        Outcome refused{Outcome::End::NoResource};
        refused.error = error.code().value();
        return LeaveAfterFailure(comm, refused, interrupted);
    }
}

}  // namespace quarzblume
