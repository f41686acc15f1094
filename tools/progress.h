// SPDX-License-Identifier: GPL-3.0-or-later
// One updating line on a terminal: percent done (and frames done, for a
// film), time spent and an estimate of the time left.
#pragma once

#include <chrono>
#include <cstdint>

namespace quarzblume {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // pixelsPerFrame: for a film, whose line counts the frames done too.
    explicit ProgressLine(std::int64_t totalPixels, std::int64_t pixelsPerFrame = 0, Clock::time_point start = Clock::now());
    // The pixels finished so far; called a few times a second.
    void update(std::int64_t pixelsDone, Clock::time_point now = Clock::now());
    void finish();  // ends the line

private:
    std::int64_t total_;
    std::int64_t pixelsPerFrame_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t firstCount_ = -1;  // the count at the first update, and when it came
    std::chrono::steady_clock::time_point firstSeen_;
    double left_ = -1.0;  // the smoothed estimate, seconds; negative until there is one
};

}  // namespace quarzblume
