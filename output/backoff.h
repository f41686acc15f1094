// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting without spinning, for loops that poll: naps that grow from
// 0.2 ms to 5 ms while nothing happens, and start short again once
// something does. Processes that share cores leave them to the work.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace quarzblume {

class Backoff {
public:
    static constexpr std::chrono::microseconds kFirst{200};
    static constexpr std::chrono::microseconds kLongest{5000};

    // The next nap (each one longer, up to the longest).
    std::chrono::microseconds next()
    {
        const auto nap = nap_;
        nap_ = std::min(nap_ * 2, kLongest);
        return nap;
    }
    void sleep() { std::this_thread::sleep_for(next()); }
    // Something happened: the next nap is short again.
    void reset() { nap_ = kFirst; }

private:
    std::chrono::microseconds nap_ = kFirst;
};

}  // namespace quarzblume
