// One updating line on a terminal: percent done, rows, time spent and an
// estimate of the time left. Silent when switched off.
#pragma once

#include <chrono>
#include <cstdint>

namespace quarzblume {

class ProgressLine {
public:
    ProgressLine(bool enabled, std::int64_t totalRows);
    void update(std::int64_t rowsDone);
    void finish();  // ends the line

private:
    bool enabled_;
    std::int64_t total_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace quarzblume
