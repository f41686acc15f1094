// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/progress.h"

#include <cstdio>

namespace quarzblume {

namespace {

void FormatDuration(double seconds, char* out, std::size_t size)
{
    const long total = static_cast<long>(seconds + 0.5);
    std::snprintf(out, size, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
}

}  // namespace

ProgressLine::ProgressLine(std::int64_t totalPixels, std::int64_t pixelsPerFrame, Clock::time_point start)
    : total_(totalPixels), pixelsPerFrame_(pixelsPerFrame), start_(start)
{
}

void ProgressLine::update(std::int64_t pixelsDone, Clock::time_point now)
{
    if (total_ <= 0) return;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double fraction = static_cast<double>(pixelsDone) / static_cast<double>(total_);
    // The rate is measured from the first count on: pixels done before it
    // (the parts a resumed image already holds) cost this run nothing.
    if (firstCount_ < 0) {
        firstCount_ = pixelsDone;
        firstSeen_ = now;
    }
    // The time left from the pixels finished, which follow the work far more
    // closely than whole parts of rows do; smoothed, because the cost of a
    // pixel changes across the image (slow near the set, fast far from it).
    const double measured = std::chrono::duration<double>(now - firstSeen_).count();
    if (pixelsDone > firstCount_ && measured > 0.0) {
        const double rate = static_cast<double>(pixelsDone - firstCount_) / measured;
        const double estimate = static_cast<double>(total_ - pixelsDone) / rate;
        left_ = left_ < 0.0 ? estimate : left_ + 0.2 * (estimate - left_);
    }
    if (pixelsDone >= total_) left_ = 0.0;  // done: nothing is left, whatever the estimate said
    char spent[32];
    char left[32] = "?";
    FormatDuration(elapsed, spent, sizeof spent);
    if (left_ >= 0.0) FormatDuration(left_, left, sizeof left);
    char frames[48] = "";
    if (pixelsPerFrame_ > 0)
        std::snprintf(frames, sizeof frames, "%lld/%lld frames  ", static_cast<long long>(pixelsDone / pixelsPerFrame_),
                      static_cast<long long>(total_ / pixelsPerFrame_));
    std::fprintf(stderr, "\r%s%5.1f %%  %s elapsed  %s left   ", frames, 100.0 * fraction, spent, left);
    std::fflush(stderr);
}

void ProgressLine::finish()
{
    std::fputc('\n', stderr);
}

}  // namespace quarzblume
