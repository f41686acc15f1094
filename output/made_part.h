// SPDX-License-Identifier: GPL-3.0-or-later
// A part of an image as it is made, wherever that is (this process, a
// helper process, another machine), on its way to the image's file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/faults.h"

namespace quarzblume {

// A part as the file holds it: its bytes, and for a deflated format (PNG)
// the checksum and length of its filtered rows, for the combined checksum
// at the end.
struct EncodedPart {
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 1;
    std::uint64_t length = 0;
};

// A part as it comes out: made is false when its scan faulted (the image
// ends there).
struct MadePart {
    std::int64_t part = 0;
    bool made = false;
    FaultKind fault = FaultKind::Overflow;
    EncodedPart data;
    // What it cost where it was made (this process): its scan's wall time
    // and its encoding's CPU time, for a trace of the parts.
    double scanSeconds = 0;
    double encodeSeconds = 0;
};

// The CPU time the calling thread has used, in seconds: what a part's
// encoding cost, or a process's own work.
double ThreadCpuSeconds();

}  // namespace quarzblume
