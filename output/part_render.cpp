// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include "engine/faults.h"
#include "output/safe_output.h"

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

namespace {

const char* FormatName(ImageFormat format)
{
    return format == ImageFormat::Png ? "png" : format == ImageFormat::Ppm ? "ppm" : "bmp";
}

// How far a partial file got: the parts in it, its length, and for PNG the
// checksum of their rows. Written beside the file as a few lines of text.
struct PartialNote {
    std::int64_t parts = 0;
    std::uint64_t bytes = 0;
    std::uint32_t adler = 1;
};

std::string NoteText(const PartRenderJob& job, const PartLayout& layout, const PartialNote& note)
{
    std::ostringstream text;
    text << "quarzblume partial image\n"
         << "request " << job.resumeKey << "\n"
         << "format " << FormatName(job.format) << "\n"
         << "part-rows " << layout.partRows << "\n"
         << "parts " << note.parts << "\n"
         << "bytes " << note.bytes << "\n"
         << "adler " << note.adler << "\n";
    return text.str();
}

// The note, when it is one for this very image (else the image starts over).
std::optional<PartialNote> ReadNote(const std::string& text, const PartRenderJob& job, const PartLayout& layout)
{
    std::istringstream lines(text);
    PartialNote note;
    std::string line;
    std::getline(lines, line);
    if (line != "quarzblume partial image") return std::nullopt;
    if (!std::getline(lines, line) || line != "request " + job.resumeKey) return std::nullopt;
    if (!std::getline(lines, line) || line != std::string("format ") + FormatName(job.format)) return std::nullopt;
    if (!std::getline(lines, line) || line != "part-rows " + std::to_string(layout.partRows)) return std::nullopt;
    std::string key;
    if (!(lines >> key >> note.parts) || key != "parts" || !(lines >> key >> note.bytes) || key != "bytes" ||
        !(lines >> key >> note.adler) || key != "adler")
        return std::nullopt;
    if (note.parts < 0 || note.parts > layout.count() || note.bytes == 0) return std::nullopt;
    return note;
}

// Parts that have come, until the one next in the file is there.
using Waiting = std::map<std::int64_t, ArrivedPart>;

}  // namespace

FileRenderOutcome RenderInParts(const PartRenderJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                                std::atomic<std::int64_t>& pixelsDone)
{
    const RenderRequest& request = job.request;
    const bool resume = !job.resumeKey.empty() && job.path != "-";
    const auto give = [&](FileRenderOutcome::Status status, int exitStatus, int error, std::string message) {
        if (helpers) helpers->release();
        return FileRenderOutcome{status, exitStatus, error, std::move(message)};
    };

    std::unique_ptr<SafeOutput> output;
    std::FILE* file = stdout;
    const std::string shown = job.path == "-" ? "standard output" : job.path;
    if (job.path != "-") {
        OutputError refused;
        output = SafeOutput::Create(job.path, refused, resume ? OutputKind::Resumable : OutputKind::Fresh);
        if (!output) return give(FileRenderOutcome::Refused, refused.status, refused.error, refused.message);
        file = output->file();
    }
    const auto writeError = [&](int error) {
        return give(FileRenderOutcome::WriteError, 1, error, WithReason("cannot write " + shown, error));
    };

    PartMaker own(request, job.format);
    const PartLayout layout = own.layout();
    const std::int64_t count = layout.count();
    const std::int64_t partPixels = std::int64_t{layout.partRows} * request.width;

    // Where to begin: after the parts a partial file of this image holds.
    PartialNote done;
    if (resume) {
        struct stat partial;
        const auto note = ReadNote(output->readNote(), job, layout);
        if (note && fstat(fileno(file), &partial) == 0 && std::uint64_t(partial.st_size) >= note->bytes) done = *note;
        if (ftruncate(fileno(file), off_t(done.bytes)) != 0 || std::fseek(file, long(done.bytes), SEEK_SET) != 0)
            return writeError(errno);
        pixelsDone += std::min<std::int64_t>(done.parts * partPixels, std::int64_t{request.width} * request.height);
    }
    errno = 0;
    if (done.bytes == 0) {  // a new file (a note counts the start too)
        if (!WriteImageStart(job.format, file, request.width, request.height)) return writeError(errno);
        const long start = std::ftell(file);  // the note counts the file's bytes, its start too
        done.bytes = start > 0 ? std::uint64_t(start) : 0;
    }
    if (own.faultsAtOnce()) return give(FileRenderOutcome::Fault, 1, 0, FaultMessage(FaultKind::Overflow));

    // Enough parts out to keep every maker busy while the next in order is
    // still being made, and no more.
    const std::int64_t window = 2 * ((helpers ? helpers->window() : 0) + 1) + 2;
    PartDeal deal(done.parts, count, window);
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable madeHere;
    std::vector<ArrivedPart> ownParts;
    std::jthread maker([&] {
        for (std::int64_t part; (part = deal.take(true)) >= 0;) {
            ArrivedPart arrived{part, false, {}};
            arrived.made = own.make(part, arrived.data, &stop, &pixelsDone);
            const bool made = arrived.made;
            {
                std::lock_guard lock(mutex);
                ownParts.push_back(std::move(arrived));
            }
            madeHere.notify_one();
            if (!made) return;
        }
    });
    const auto finishMaker = [&] {
        stop = true;
        deal.stop();
        if (maker.joinable()) maker.join();
    };

    FileRenderOutcome::Status status = FileRenderOutcome::Done;
    int error = 0;
    Waiting waiting;
    std::vector<ArrivedPart> arrived;
    auto noted = std::chrono::steady_clock::now();
    auto idle = std::chrono::microseconds(200);
    const auto saveNote = [&] {
        if (std::fflush(file) == 0 && fdatasync(fileno(file)) == 0) output->writeNote(NoteText(job, layout, done));
        noted = std::chrono::steady_clock::now();
    };
    while (done.parts < count) {
        if (cancel.load()) {
            status = FileRenderOutcome::Cancelled;
            break;
        }
        arrived.clear();
        bool busy = helpers && helpers->exchange(deal, arrived);
        for (const ArrivedPart& part : arrived)
            if (part.made) pixelsDone += std::int64_t{layout.scanRows(part.part).rows} * request.width;
        {
            std::lock_guard lock(mutex);
            for (ArrivedPart& part : ownParts) arrived.push_back(std::move(part));
            ownParts.clear();
        }
        for (ArrivedPart& part : arrived) {
            busy = true;
            if (!part.made) status = FileRenderOutcome::Fault;
            waiting.emplace(part.part, std::move(part));
        }
        if (status != FileRenderOutcome::Done) break;
        // Whatever is next in the file goes into it.
        for (auto next = waiting.begin(); next != waiting.end() && next->first == done.parts;
             next = waiting.erase(next)) {
            const EncodedPart& data = next->second.data;
            if (std::fwrite(data.bytes.data(), 1, data.bytes.size(), file) != data.bytes.size()) {
                error = errno;
                status = FileRenderOutcome::WriteError;
                break;
            }
            done.bytes += data.bytes.size();
            done.adler = job.format == ImageFormat::Png
                             ? CombinePngAdler(done.adler, PngChunk{{}, data.adler, data.length})
                             : 1;
            ++done.parts;
        }
        if (status != FileRenderOutcome::Done) break;
        deal.written(done.parts);
        // A stopped run loses at most about a second of work.
        if (resume && std::chrono::steady_clock::now() - noted >= std::chrono::seconds(1)) saveNote();
        if (busy) {
            idle = std::chrono::microseconds(200);
            continue;
        }
        // Nothing came: sleep a little (longer while it stays so) rather
        // than spin, or until this process's own part is made.
        std::unique_lock lock(mutex);
        madeHere.wait_for(lock, idle, [&] { return !ownParts.empty(); });
        idle = std::min<std::chrono::microseconds>(idle * 2, std::chrono::milliseconds(5));
    }
    finishMaker();
    const bool helpersReleased = !helpers || helpers->release();

    switch (status) {
    case FileRenderOutcome::Cancelled:
        if (resume) {
            saveNote();
            output->keep();
        }
        return {FileRenderOutcome::Cancelled, 0, 0, {}};
    case FileRenderOutcome::Fault:
        return {FileRenderOutcome::Fault, 1, 0, FaultMessage(FaultKind::Overflow)};
    case FileRenderOutcome::WriteError:
        if (resume) output->keep();  // taken up again from its note
        return {FileRenderOutcome::WriteError, 1, error, WithReason("cannot write " + shown, error)};
    default:
        break;
    }
    if (!helpersReleased) return {FileRenderOutcome::WriteError, 1, 0, "a rank was lost; " + shown + " not written"};
    errno = 0;
    if (!WriteImageEnd(job.format, file, done.adler) || std::fflush(file) != 0)
        return {FileRenderOutcome::WriteError, 1, errno, WithReason("cannot write " + shown, errno)};
    if (!output) return {};
    std::string why;
    int number = 0;
    if (output->commit(why, number)) return {};
    return {FileRenderOutcome::WriteError, 1, number, why};
}

}  // namespace quarzblume
