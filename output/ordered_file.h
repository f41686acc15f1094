// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of an image's file: its start, then its parts in order
// (from wherever they were made), then its end. A resumable file keeps a
// note of how far it got beside it (partial_note.h), at most a second
// behind, and begins after the parts a partial file of the same image holds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "output/outcome.h"
#include "output/part_layout.h"
#include "output/part_maker.h"
#include "output/partial_note.h"
#include "output/safe_output.h"

namespace quarzblume {

class OrderedFile {
public:
    // Into output's file, or standard output when output is null, with
    // texts in its start (a PNG's); with a resumeKey, output is a resumable
    // one and a note is kept under it.
    OrderedFile(SafeOutput* output, const PartLayout& layout, std::vector<PngText> texts, std::string resumeKey,
                std::function<void(const PartialNotTaken&)> notTaken);

    // Begins the file: after the parts a partial file of this image holds,
    // whose pixels are counted in progress, or with the image's start. A
    // failed write's outcome when it cannot.
    std::optional<Outcome> begin(std::atomic<std::int64_t>& progress);
    bool resumes() const { return output_ && !resumeKey_.empty(); }
    std::int64_t parts() const { return done_.parts; }

    // Appends the next part in order; false with errno set when it fails.
    bool append(const EncodedPart& part);
    // Notes how far the file got, when a second has passed since the last
    // note, or at once with now.
    void note(bool now = false);
    // Ends the file; false with errno set when it fails.
    bool end();
    // The outcome of a write that failed just now (with errno).
    Outcome failed() const;

private:
    bool write(const std::uint8_t* data, std::size_t size);

    SafeOutput* output_;
    std::FILE* file_;
    PartLayout layout_;
    std::vector<PngText> texts_;
    std::string resumeKey_;
    std::function<void(const PartialNotTaken&)> notTaken_;
    PartialNote done_;
    std::chrono::steady_clock::time_point noted_ = std::chrono::steady_clock::now();
};

}  // namespace quarzblume
