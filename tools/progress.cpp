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

ProgressLine::ProgressLine(std::int64_t totalPixels, std::int64_t pixelsPerFrame)
    : total_(totalPixels), pixelsPerFrame_(pixelsPerFrame), start_(std::chrono::steady_clock::now())
{
}

void ProgressLine::update(std::int64_t pixelsDone)
{
    if (total_ <= 0) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fraction = static_cast<double>(pixelsDone) / static_cast<double>(total_);
    // The time left from the pixels finished, which follow the work far more
    // closely than whole bands of rows do; smoothed, because the cost of a
    // pixel changes across the image (slow near the set, fast far from it).
    if (pixelsDone > 0) {
        const double estimate = elapsed / fraction - elapsed;
        left_ = left_ < 0.0 ? estimate : left_ + 0.2 * (estimate - left_);
        if (pixelsDone >= total_) left_ = 0.0;  // done: nothing is left, whatever the estimate said
    }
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
