// SPDX-License-Identifier: GPL-3.0-or-later
// One updating line on a terminal: percent done (and frames done, for a
// film), time spent and an estimate of the time left; and a render run
// while a second thread shows it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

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

// Runs render() while a second thread shows the progress line a few times
// a second on a terminal (unless quiet), from the pixels the scan has
// finished out of totalPixels (and the whole frames, for a film).
template <typename Render>
auto WithProgressLine(bool quiet, std::int64_t totalPixels, std::int64_t pixelsPerFrame,
                      const std::atomic<std::int64_t>& pixelsDone, Render render)
{
    if (quiet || !isatty(STDERR_FILENO)) return render();
    ProgressLine progress(totalPixels, pixelsPerFrame);
    std::jthread ticker;
    try {
        ticker = std::jthread([&](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // Sleeps a quarter of a second, or until asked to stop.
            while (!wake.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; }) &&
                   !stop.stop_requested())
                progress.update(pixelsDone.load());
        });
    } catch (const std::system_error&) {
        return render();  // no thread for the progress line: render without it
    }
    const auto outcome = render();
    ticker.request_stop();
    ticker.join();
    progress.update(pixelsDone.load());
    progress.finish();
    return outcome;
}

}  // namespace quarzblume
