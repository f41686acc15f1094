// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mpi_parts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <optional>
#include <thread>

#include "output/stream_render.h"
#include "tools/render_run.h"

namespace quarzblume {

namespace {

// What the ranks say to each other.
enum Tag : int {
    kAsk = 1,      // to rank 0: give me a part
    kPart = 2,     // to rank 0: a part made (which also asks for the next)
    kAssign = 3,   // from rank 0: make this part
    kNoMore = 4,   // from rank 0: no part is left; send what you have, then say goodbye
    kAbandon = 5,  // from rank 0: the image is done or given up; stop now and say goodbye
    kBye = 6,      // to rank 0: nothing more comes from me
    kFailed = 7,   // to rank 0: I cannot go on (an exit status, then why); I wait for kAbandon
};

// A part's message: this header, then its bytes (compressed when
// squeezed is not 0, to that many bytes).
struct PartHeader {
    std::int64_t part;
    std::uint32_t made;
    std::uint32_t adler;
    std::uint64_t length;
    std::uint64_t squeezed;
};

using Clock = std::chrono::steady_clock;
constexpr auto kFirstNap = std::chrono::microseconds(200);
constexpr auto kLongestNap = std::chrono::milliseconds(5);

// The next nap: longer while nothing happens, up to a few milliseconds.
std::chrono::microseconds Longer(std::chrono::microseconds nap)
{
    return std::min<std::chrono::microseconds>(nap * 2, kLongestNap);
}

void SendEmpty(MPI_Comm comm, int rank, int tag)
{
    MPI_Send(nullptr, 0, MPI_BYTE, rank, tag, comm);
}

}  // namespace

bool WaitQuietly(MPI_Request& request, const std::atomic<bool>& interrupted)
{
    for (auto nap = kFirstNap;; nap = Longer(nap)) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done) return true;
        if (interrupted.load()) return false;
        std::this_thread::sleep_for(nap);
    }
}

bool ProbeQuietly(MPI_Comm comm, int source, int tag, MPI_Status& status, const std::atomic<bool>& interrupted)
{
    for (auto nap = kFirstNap;; nap = Longer(nap)) {
        int waiting = 0;
        MPI_Iprobe(source, tag, comm, &waiting, &status);
        if (waiting) return true;
        if (interrupted.load()) return false;
        std::this_thread::sleep_for(nap);
    }
}

MpiPartHelpers::MpiPartHelpers(MPI_Comm comm, const std::atomic<bool>& interrupted)
    : comm_(comm), interrupted_(interrupted)
{
    MPI_Comm_size(comm_, &ranks_);
    asking_.assign(std::size_t(ranks_), 0);
    told_.assign(std::size_t(ranks_), false);
    gone_.assign(std::size_t(ranks_), false);
    gone_[0] = true;  // this rank
}

MpiPartHelpers::~MpiPartHelpers()
{
    if (!interrupted_.load()) release();
}

void MpiPartHelpers::receive(int source, int tag, int size, std::vector<ArrivedPart>& arrived)
{
    std::vector<std::uint8_t> message(std::size_t(std::max(size, 0)));
    MPI_Recv(message.data(), size, MPI_BYTE, source, tag, comm_, MPI_STATUS_IGNORE);
    const auto r = std::size_t(source);
    if (tag == kBye) {
        gone_[r] = true;
        return;
    }
    if (tag == kFailed) {
        told_[r] = true;  // no more parts for it
        std::int32_t status = 1;
        if (message.size() >= sizeof status) std::memcpy(&status, message.data(), sizeof status);
        const std::string why(message.begin() + std::ptrdiff_t(std::min(message.size(), sizeof status)), message.end());
        if (!failure_ && !released_)
            failure_ = FileRenderOutcome{FileRenderOutcome::Refused, status, 0, "rank " + std::to_string(source) + ": " + why};
        return;
    }
    if (tag == kAsk || tag == kPart) ++asking_[r];
    if (tag != kPart || released_ || message.size() < sizeof(PartHeader)) return;

    PartHeader header;
    std::memcpy(&header, message.data(), sizeof header);
    ArrivedPart part{header.part, header.made != 0, {}};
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
}

bool MpiPartHelpers::receiveAll(std::vector<ArrivedPart>& arrived)
{
    bool busy = false;
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, comm_, &waiting, &status);
        if (!waiting) break;
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        receive(status.MPI_SOURCE, status.MPI_TAG, size, arrived);
        busy = true;
    }
    return busy;
}

bool MpiPartHelpers::exchange(PartDeal& deal, std::vector<ArrivedPart>& arrived)
{
    bool busy = receiveAll(arrived);
    if (released_ || failure_) return busy;
    // One part at a time to each rank that asks, while the window allows.
    for (bool gave = true; gave;) {
        gave = false;
        for (int rank = 1; rank < ranks_; ++rank) {
            const auto r = std::size_t(rank);
            if (asking_[r] == 0 || told_[r]) continue;
            const std::int64_t part = deal.take(false);
            if (part == PartDeal::kLater) return busy;
            if (part == PartDeal::kNone) {
                SendEmpty(comm_, rank, kNoMore);
                told_[r] = true;
            } else {
                MPI_Send(&part, 1, MPI_INT64_T, rank, kAssign, comm_);
                --asking_[r];
                gave = true;
            }
            busy = true;
        }
    }
    return busy;
}

bool MpiPartHelpers::release()
{
    if (released_) return true;
    released_ = true;
    for (int rank = 1; rank < ranks_; ++rank)
        if (!gone_[std::size_t(rank)]) SendEmpty(comm_, rank, kAbandon);
    // What the ranks still send is taken and dropped, until each has said
    // goodbye: then nothing of theirs is left on the way.
    std::vector<ArrivedPart> dropped;
    for (auto nap = kFirstNap; std::find(gone_.begin(), gone_.end(), false) != gone_.end();) {
        if (interrupted_.load()) return false;
        dropped.clear();
        if (receiveAll(dropped)) {
            nap = kFirstNap;
            continue;
        }
        std::this_thread::sleep_for(nap);
        nap = Longer(nap);
    }
    return true;
}

namespace {

constexpr char kOutOfMemory[] = "out of memory: the system would not give the memory this image needs";

// Tells rank 0 that this rank cannot go on, and why.
void SendFailure(MPI_Comm comm, std::int32_t status, const std::string& why)
{
    std::vector<std::uint8_t> message(sizeof status + why.size());
    std::memcpy(message.data(), &status, sizeof status);
    std::copy(why.begin(), why.end(), message.begin() + sizeof status);
    MPI_Send(message.data(), int(message.size()), MPI_BYTE, 0, kFailed, comm);
}

// After a failure: drops whatever rank 0 still hands out until it gives the
// image up, then says goodbye. Returns status, or 128 + the signal when
// interrupted first.
int LeaveAfterFailure(MPI_Comm comm, int status, const std::atomic<bool>& interrupted)
{
    for (;;) {
        MPI_Status probed;
        if (!ProbeQuietly(comm, 0, MPI_ANY_TAG, probed, interrupted)) return 128 + StopSignal();
        int size = 0;
        MPI_Get_count(&probed, MPI_BYTE, &size);
        std::vector<std::uint8_t> dropped(std::size_t(std::max(size, 0)));
        MPI_Recv(dropped.data(), size, MPI_BYTE, 0, probed.MPI_TAG, comm, MPI_STATUS_IGNORE);
        if (probed.MPI_TAG == kAbandon) break;
    }
    SendEmpty(comm, 0, kBye);
    return status;
}

// The parts of one rank, made on a thread of their own so that the rank's
// main thread can hear rank 0 meanwhile (and drop a part it no longer
// wants). What the thread cannot get from the system ends it with a
// failure, not the process.
class PartMaking {
public:
    struct Made {
        std::int64_t part;
        bool made;
        EncodedPart data;
    };

    explicit PartMaking(PartMaker& maker) : thread_([this, &maker] { run(maker); }) {}
    ~PartMaking() { stop(); }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void add(std::int64_t part)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(part);
        }
        changed_.notify_all();
    }
    std::optional<Made> take()
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return std::nullopt;
        Made made = std::move(finished_.front());
        finished_.pop_front();
        return made;
    }
    const std::string& failure()
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    // Waits until a part is made (or the thread failed), at most nap.
    void wait(std::chrono::microseconds nap)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, nap, [&] { return !finished_.empty() || !failure_.empty(); });
    }

private:
    void run(PartMaker& maker)
    {
        try {
            for (;;) {
                std::int64_t part;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return !queue_.empty() || stop_.load(); });
                    if (stop_.load()) return;
                    part = queue_.front();
                    queue_.pop_front();
                }
                Made made{part, false, {}};
                made.made = maker.make(part, made.data, &stop_, nullptr);
                if (stop_.load()) return;
                {
                    std::lock_guard lock(mutex_);
                    finished_.push_back(std::move(made));
                }
                changed_.notify_all();
            }
        } catch (const std::bad_alloc&) {
            fail(kOutOfMemory);
        } catch (const std::system_error& error) {
            fail(std::string("the system refused a resource: ") + error.what());
        }
    }
    void fail(const std::string& why)
    {
        {
            std::lock_guard lock(mutex_);
            failure_ = why;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::int64_t> queue_;
    std::deque<Made> finished_;
    std::string failure_;
    std::atomic<bool> stop_{false};
    std::jthread thread_;  // last: started once the rest is there
};

// Sends a part made to rank 0 (compressed for the way when squeeze); false
// when interrupted first.
bool SendPart(MPI_Comm comm, const PartMaking::Made& made, bool squeeze, std::vector<std::uint8_t>& message,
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
int ServeLoop(MPI_Comm comm, PartMaking& making, bool squeeze, const std::atomic<bool>& interrupted, SentBytes& sent)
{
    // Two asks: a part to make, and the next one already at hand.
    SendEmpty(comm, 0, kAsk);
    SendEmpty(comm, 0, kAsk);
    std::int64_t inHand = 0;
    bool noMore = false;
    std::vector<std::uint8_t> message;
    for (auto nap = kFirstNap;;) {
        if (interrupted.load()) return 128 + StopSignal();
        if (!making.failure().empty()) {
            making.stop();
            SendFailure(comm, 1, making.failure());
            return LeaveAfterFailure(comm, 1, interrupted);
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
                making.add(part);
                ++inHand;
            } else {
                MPI_Recv(nullptr, 0, MPI_BYTE, 0, status.MPI_TAG, comm, MPI_STATUS_IGNORE);
                if (status.MPI_TAG == kAbandon) break;
                noMore = true;
            }
        }
        if (const auto made = making.take()) {
            busy = true;
            if (!SendPart(comm, *made, squeeze, message, interrupted, sent)) continue;  // stopped: seen at the top
            --inHand;
        }
        if (noMore && inHand == 0) break;
        if (busy) {
            nap = kFirstNap;
            continue;
        }
        making.wait(nap);
        nap = Longer(nap);
    }
    making.stop();
    SendEmpty(comm, 0, kBye);
    return 0;
}

}  // namespace

int ServeParts(MPI_Comm comm, const RenderOptions& options, const std::atomic<bool>& interrupted, SentBytes& sent)
{
    // What this rank holds: its coordinates, the part it makes and the two
    // it has in hand, one of them on the way.
    const PartLayout layout = MakePartLayout(options.format, options.width, options.height);
    std::string failure;
    std::optional<PartMaker> maker;
    if (const auto refusal = PlanPartMemory(options, options.format, layout.partRows, 3, AvailableMemory())) {
        failure = *refusal;
    } else {
        try {
            maker.emplace(options, options.format);
        } catch (const std::bad_alloc&) {
            failure = kOutOfMemory;
        }
    }
    if (!failure.empty()) {
        SendFailure(comm, 1, failure);
        return LeaveAfterFailure(comm, 1, interrupted);
    }
    try {
        PartMaking making(*maker);
        return ServeLoop(comm, making, options.format != ImageFormat::Png, interrupted, sent);  // PNG parts are compressed already
    } catch (const std::bad_alloc&) {
        failure = kOutOfMemory;
    } catch (const std::system_error& error) {
        failure = std::string("the system refused a resource: ") + error.what();
    }
    SendFailure(comm, 1, failure);
    return LeaveAfterFailure(comm, 1, interrupted);
}

}  // namespace quarzblume
