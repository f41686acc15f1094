// SPDX-License-Identifier: GPL-3.0-or-later
// One updating line on a terminal: percent done (and frames done, for a
// film), time spent and an estimate of the time left.
#pragma once

#include <chrono>
#include <cstdint>

namespace quarzblume {

class ProgressLine {
public:
    // pixelsPerFrame: for a film, whose line counts the frames done too.
    explicit ProgressLine(std::int64_t totalPixels, std::int64_t pixelsPerFrame = 0);
    // The pixels finished so far; called a few times a second.
    void update(std::int64_t pixelsDone);
    void finish();  // ends the line

private:
    std::int64_t total_;
    std::int64_t pixelsPerFrame_;
    std::chrono::steady_clock::time_point start_;
    double left_ = -1.0;  // the smoothed estimate, seconds; negative until there is one
};

}  // namespace quarzblume
