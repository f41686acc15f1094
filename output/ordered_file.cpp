// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ordered_file.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "output/png_strips.h"

namespace quarzblume {

// A null output means standard output, which failed() then names "-".
OrderedFile::OrderedFile(SafeOutput* output, const PartLayout& layout, std::vector<PngText> texts,
                         std::string resumeKey, std::function<void(const PartialNotTaken&)> notTaken)
    : output_(output),
      file_(output ? output->file() : stdout),
      layout_(layout),
      texts_(std::move(texts)),
      resumeKey_(std::move(resumeKey)),
      notTaken_(std::move(notTaken))
{
}

// Reads errno, so it must be called before anything else can change it.
Outcome OrderedFile::failed() const
{
    if (output_) return output_->writeFailed(errno);
    Outcome outcome{Outcome::End::WriteFailed};
    outcome.problem = FileProblem::System;
    outcome.error = errno;
    outcome.path = std::string(1, '-');  // standard output
    return outcome;
}

std::optional<Outcome> OrderedFile::begin(std::atomic<std::int64_t>& progress)
{
    const std::vector<std::uint8_t> start = ImageStartBytes(layout_.format, layout_.width, layout_.height, texts_);
    if (resumes()) {
        const Resumption found = CheckPartial(fileno(file_), output_->note(), resumeKey_, layout_, start);
        if (found.notTaken && notTaken_) notTaken_({output_->partialName(), *found.notTaken});
        done_ = found.done;
        // Bytes after the last noted part are cut off and writing goes on from there; with nothing
        // to take over, done_.bytes is 0 and the file is emptied.
        if (ftruncate(fileno(file_), off_t(done_.bytes)) != 0 || std::fseek(file_, long(done_.bytes), SEEK_SET) != 0)
            return failed();
        // The last part may be short: three parts of 40 rows in an image of 100 count as 100 rows,
        // not 120.
        progress += std::min<std::int64_t>(done_.parts * std::int64_t{layout_.partRows} * layout_.width,
                                           std::int64_t{layout_.width} * layout_.height);
    }
    // Bytes taken over already include the start, which must not be written twice.
    if (done_.bytes > 0) return std::nullopt;
    errno = 0;
    done_.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    if (!write(start.data(), start.size())) return failed();
    return std::nullopt;
}

// Parts must come in image order, since their bytes simply follow one another and the combined
// checksum depends on the order. A part is counted only once its bytes are written.
bool OrderedFile::append(const EncodedPart& part)
{
    if (!write(part.bytes.data(), part.bytes.size())) return false;
    if (Deflated(layout_.format)) done_.adler = CombinePngAdler(done_.adler, part.adler, part.length);
    ++done_.parts;
    return true;
}

void OrderedFile::note(bool now)
{
    if (!resumes() || (!now && std::chrono::steady_clock::now() - noted_ < std::chrono::seconds(1))) return;
    // The image's bytes must reach the disk before the note that counts them, or after a crash the
    // note could promise more than the file holds. If either step fails, the earlier note stays.
    if (std::fflush(file_) == 0 && fdatasync(fileno(file_)) == 0)
        output_->writeNote(NoteText(resumeKey_, layout_, done_));
    noted_ = std::chrono::steady_clock::now();
}

bool OrderedFile::end()
{
    errno = 0;
    const std::vector<std::uint8_t> end = ImageEndBytes(layout_.format, done_.adler);
    // These bytes do not pass through write(), so done_ still describes only the start and the
    // parts. The flush brings out errors of writes still buffered.
    return (end.empty() || std::fwrite(end.data(), 1, end.size(), file_) == end.size()) && std::fflush(file_) == 0;
}

bool OrderedFile::write(const std::uint8_t* data, std::size_t size)
{
    if (std::fwrite(data, 1, size, file_) != size) return false;
    done_.bytes += size;
    if (resumes()) done_.crc = static_cast<std::uint32_t>(crc32_z(done_.crc, data, size));  // for the note
    return true;
}

}  // namespace quarzblume
