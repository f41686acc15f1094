// SPDX-License-Identifier: GPL-3.0-or-later
// A trace of an image's parts: what each cost where it was made (its scan's
// wall time on some threads, its encoding's CPU time, its bytes before and
// after compression). quarzblume-render writes one with --trace-parts; the
// MPI deal's simulator (bench/) replays it. Text, one line a part after a
// line that gives the image:
//   # quarzblume part trace: width W height H format png part-rows R threads T
//   part rows scan-seconds encode-seconds raw-bytes file-bytes
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/made_part.h"
#include "output/part_layout.h"

namespace quarzblume {

struct PartCost {
    std::int64_t part = 0;
    std::int64_t rows = 0;
    double scanSeconds = 0;    // wall time on the trace's threads
    double encodeSeconds = 0;  // CPU time of the one encoding thread
    std::uint64_t rawBytes = 0;   // the part's rows as the file's encoder takes them (PNG: filtered)
    std::uint64_t fileBytes = 0;  // as the file holds them (PNG: deflated)
};

struct PartTrace {
    PartLayout layout;
    std::int32_t threads = 1;   // the scan's worker threads when traced
    std::vector<PartCost> parts;  // in file order, one for every part
};

// What part cost, as made in this process.
PartCost CostOf(const PartLayout& layout, const MadePart& part);

std::string PartTraceHeader(const PartLayout& layout, std::int32_t threads);
std::string PartTraceLine(const PartCost& cost);

// A trace written as an image's parts are made. Like an image, it appears
// only when complete: a safe output, put in place once the image is done,
// and dropped with it otherwise.
class PartTraceFile {
public:
    // Into path, for a scan on threads threads.
    PartTraceFile(const std::string& path, std::int32_t threads);
    ~PartTraceFile();
    // The errno that stopped the trace (EIO where the system gave none), 0
    // while all is well.
    int error() const { return error_; }
    // The image's first part made gives the header too.
    void add(const PartLayout& layout, const MadePart& part);
    // Puts the trace in place when the image was done; false when it could
    // not be written.
    bool finish(bool imageDone);

private:
    struct Output;
    std::unique_ptr<Output> output_;
    std::int32_t threads_;
    bool headerWritten_ = false;
    int error_ = 0;
};

// The trace in text, or nothing with why it cannot be read.
std::optional<PartTrace> ReadPartTrace(std::istream& text, std::string& why);

}  // namespace quarzblume
