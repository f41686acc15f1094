// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_render.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <new>
#include <system_error>
#include <thread>

#include "engine/faults.h"
#include "output/partial_note.h"
#include "output/safe_output.h"
#include "output/stream_render.h"

namespace quarzblume {

PartDeal::PartDeal(std::int64_t first, std::int64_t count, std::int64_t window)
    : next_(first), count_(count), window_(std::max<std::int64_t>(window, 1)), written_(first)
{
}

std::int64_t PartDeal::take(bool wait)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_ || next_ >= count_) return kNone;
        if (next_ < written_ + window_) return next_++;
        if (!wait) return kLater;
        moved_.wait(lock);
    }
}

void PartDeal::written(std::int64_t upTo)
{
    {
        std::lock_guard lock(mutex_);
        written_ = upTo;
    }
    moved_.notify_all();
}

void PartDeal::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    moved_.notify_all();
}

std::int64_t PartsHeld(std::int64_t helperWindow)
{
    // Enough parts out to keep every maker busy while the next in order is
    // still being made, and no more.
    return 2 * (helperWindow + 1) + 2;
}

namespace {

FileRenderOutcome OutOfMemory()
{
    return {FileRenderOutcome::Refused, 1, ENOMEM,
            "out of memory: the system would not give the memory this image needs"};
}

// This process's own maker: a thread that takes parts from the deal and
// makes them until the deal has none left, a part faults or it is stopped.
// What it cannot get from the system (memory) ends it with a failure
// instead of the process.
class OwnMaker {
public:
    OwnMaker(PartMaker& maker, PartDeal& deal, std::atomic<std::int64_t>& pixelsDone)
        : deal_(deal), thread_([this, &maker, &pixelsDone] { run(maker, pixelsDone); })
    {
    }
    ~OwnMaker() { finish(); }

    void finish()
    {
        stop_ = true;
        deal_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Moves the parts made so far into arrived.
    void collect(std::vector<ArrivedPart>& arrived)
    {
        std::lock_guard lock(mutex_);
        for (ArrivedPart& part : made_) arrived.push_back(std::move(part));
        made_.clear();
    }
    // Waits until a part is made, at most nap.
    void wait(std::chrono::microseconds nap)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, nap, [&] { return !made_.empty() || failure_; });
    }
    std::optional<FileRenderOutcome> failure()
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    void run(PartMaker& maker, std::atomic<std::int64_t>& pixelsDone)
    {
        try {
            for (std::int64_t part; (part = deal_.take(true)) >= 0;) {
                ArrivedPart arrived{part, false, {}};
                arrived.made = maker.make(part, arrived.data, &stop_, &pixelsDone);
                const bool made = arrived.made;
                {
                    std::lock_guard lock(mutex_);
                    made_.push_back(std::move(arrived));
                }
                changed_.notify_one();
                if (!made) return;
            }
        } catch (const std::bad_alloc&) {
            fail(OutOfMemory());
        } catch (const std::system_error& error) {
            fail({FileRenderOutcome::Refused, 1, error.code().value(),
                  std::string("the system refused a resource: ") + error.what()});
        }
    }
    void fail(FileRenderOutcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            failure_ = std::move(outcome);
        }
        changed_.notify_one();
    }

    PartDeal& deal_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ArrivedPart> made_;
    std::optional<FileRenderOutcome> failure_;
    std::jthread thread_;  // last: started once the rest is there
};

// The file the parts go into, in order, and how far it got: with a resume,
// kept in the note beside the partial file at most a second behind.
class OrderedFile {
public:
    OrderedFile(const PartRenderJob& job, SafeOutput* output, std::FILE* file, const PartLayout& layout)
        : job_(job), output_(output), file_(file), layout_(layout)
    {
    }

    // Where the image begins: after the parts a partial file of it holds,
    // or with the image's start. errno tells a failed write.
    bool begin(std::atomic<std::int64_t>& pixelsDone)
    {
        const std::vector<std::uint8_t> start = ImageStartBytes(job_.format, layout_.width, layout_.height);
        if (resumes()) {
            const Resumption found = CheckPartial(fileno(file_), output_->note(), job_.resumeKey, layout_, start);
            if (!found.notTaken.empty() && job_.warn)
                job_.warn(output_->partialName() + " was not taken up (" + found.notTaken +
                          "): the image starts over");
            done_ = found.done;
            if (ftruncate(fileno(file_), off_t(done_.bytes)) != 0 || std::fseek(file_, long(done_.bytes), SEEK_SET) != 0)
                return false;
            pixelsDone += std::min<std::int64_t>(done_.parts * std::int64_t{layout_.partRows} * layout_.width,
                                                 std::int64_t{layout_.width} * layout_.height);
        }
        if (done_.bytes > 0) return true;
        errno = 0;
        done_.crc = crc32(0, nullptr, 0);
        return write(start.data(), start.size());
    }
    bool resumes() const { return output_ && !job_.resumeKey.empty(); }
    std::int64_t parts() const { return done_.parts; }

    // Appends the next part in order.
    bool append(const EncodedPart& part)
    {
        if (!write(part.bytes.data(), part.bytes.size())) return false;
        if (job_.format == ImageFormat::Png) done_.adler = CombinePngAdler(done_.adler, PngChunk{{}, part.adler, part.length});
        ++done_.parts;
        return true;
    }
    // Notes how far the file got, when a second has passed since the last
    // note (or at once with now).
    void note(bool now = false)
    {
        if (!resumes() || (!now && std::chrono::steady_clock::now() - noted_ < std::chrono::seconds(1))) return;
        if (std::fflush(file_) == 0 && fdatasync(fileno(file_)) == 0)
            output_->writeNote(NoteText(job_.resumeKey, layout_, done_));
        noted_ = std::chrono::steady_clock::now();
    }
    bool end() { return WriteImageEnd(job_.format, file_, done_.adler) && std::fflush(file_) == 0; }

private:
    bool write(const std::uint8_t* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, file_) != size) return false;
        done_.bytes += size;
        done_.crc = static_cast<std::uint32_t>(crc32_z(done_.crc, data, size));
        return true;
    }

    const PartRenderJob& job_;
    SafeOutput* output_;
    std::FILE* file_;
    const PartLayout& layout_;
    PartialNote done_;
    std::chrono::steady_clock::time_point noted_ = std::chrono::steady_clock::now();
};

// The parts as they come (from this process and from helpers) written in
// order. Returns Done when every part is in the file.
FileRenderOutcome WriteParts(OrderedFile& file, const PartLayout& layout, PartDeal& deal, OwnMaker& own,
                             PartHelpers* helpers, const std::atomic<bool>& cancel,
                             std::atomic<std::int64_t>& pixelsDone, const std::string& shown)
{
    std::map<std::int64_t, ArrivedPart> waiting;  // come, until the one next in the file is there
    std::vector<ArrivedPart> arrived;
    auto idle = std::chrono::microseconds(200);
    while (file.parts() < layout.count()) {
        if (cancel.load()) return {FileRenderOutcome::Cancelled, 0, 0, {}};
        arrived.clear();
        bool busy = helpers && helpers->exchange(deal, arrived);
        for (const ArrivedPart& part : arrived)
            if (part.made) pixelsDone += layout.scanRows(part.part).rows * layout.width;
        own.collect(arrived);
        if (auto failed = own.failure()) return *failed;
        if (helpers)
            if (auto failed = helpers->failure()) return *failed;
        for (ArrivedPart& part : arrived) {
            busy = true;
            if (!part.made) return {FileRenderOutcome::Fault, 1, 0, FaultMessage(FaultKind::Overflow)};
            waiting.emplace(part.part, std::move(part));
        }
        // Whatever is next in the file goes into it.
        for (auto next = waiting.begin(); next != waiting.end() && next->first == file.parts();
             next = waiting.erase(next))
            if (!file.append(next->second.data))
                return {FileRenderOutcome::WriteError, 1, errno, WithReason("cannot write " + shown, errno),
                        OutputFault::System};
        deal.written(file.parts());
        file.note();  // a stopped run loses at most about a second of work
        if (busy) {
            idle = std::chrono::microseconds(200);
            continue;
        }
        // Nothing came: sleep a little (longer while it stays so) rather
        // than spin, or until this process's own part is made.
        own.wait(idle);
        idle = std::min<std::chrono::microseconds>(idle * 2, std::chrono::milliseconds(5));
    }
    return {};
}

}  // namespace

FileRenderOutcome RenderInParts(const PartRenderJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                                std::atomic<std::int64_t>& pixelsDone)
{
    const RenderRequest& request = job.request;
    const auto give = [&](FileRenderOutcome outcome) {
        if (helpers) helpers->release();
        return outcome;
    };
    const std::string shown = job.path == "-" ? "standard output" : job.path;
    const PartLayout layout = MakePartLayout(job.format, request.width, request.height);
    const std::int64_t held = PartsHeld(helpers ? helpers->window() : 0);
    if (const auto refusal = PlanPartMemory(request, job.format, layout.partRows, held, AvailableMemory()))
        return give({FileRenderOutcome::Refused, 1, ENOMEM, *refusal});

    std::optional<PartMaker> own;
    try {
        own.emplace(request, job.format);
    } catch (const std::bad_alloc&) {
        return give(OutOfMemory());
    }

    std::unique_ptr<SafeOutput> output;
    std::FILE* file = stdout;
    if (job.path != "-") {
        OutputError refused;
        output = SafeOutput::Create(job.path, refused, job.resumeKey.empty() ? OutputKind::Fresh : OutputKind::Resumable);
        if (!output) return give(Refusal(refused));
        file = output->file();
    }
    const auto writeError = [&](int error) {
        return FileRenderOutcome{FileRenderOutcome::WriteError, 1, error, WithReason("cannot write " + shown, error),
                                 OutputFault::System};
    };
    OrderedFile ordered(job, output.get(), file, layout);
    if (!ordered.begin(pixelsDone)) {
        const int error = errno;
        if (ordered.resumes()) output->keep();  // taken up again from its note, or started over
        return give(writeError(error));
    }
    if (own->faultsAtOnce()) return give({FileRenderOutcome::Fault, 1, 0, FaultMessage(FaultKind::Overflow)});

    PartDeal deal(ordered.parts(), layout.count(), held);
    FileRenderOutcome outcome;
    {
        OwnMaker maker(*own, deal, pixelsDone);
        outcome = WriteParts(ordered, layout, deal, maker, helpers, cancel, pixelsDone, shown);
    }
    const bool helpersReleased = !helpers || helpers->release();
    if (ordered.resumes() && outcome.status != FileRenderOutcome::Fault) {
        ordered.note(true);  // what is written stays, taken up again from its note
        if (outcome.status != FileRenderOutcome::Done) output->keep();
    }
    if (outcome.status != FileRenderOutcome::Done) return outcome;
    if (!helpersReleased) return {FileRenderOutcome::WriteError, 1, 0, "a rank was lost; " + shown + " not written"};
    errno = 0;
    if (!ordered.end()) return writeError(errno);
    if (!output) return {};
    OutputError failed;
    if (output->commit(failed)) return {};
    return Refusal(failed, FileRenderOutcome::WriteError);
}

}  // namespace quarzblume
