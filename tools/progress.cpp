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

ProgressLine::ProgressLine(bool enabled, std::int64_t totalRows)
    : enabled_(enabled), total_(totalRows), start_(std::chrono::steady_clock::now())
{
}

void ProgressLine::update(std::int64_t rowsDone)
{
    if (!enabled_ || total_ <= 0) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fraction = static_cast<double>(rowsDone) / static_cast<double>(total_);
    char spent[32];
    char left[32] = "?";
    FormatDuration(elapsed, spent, sizeof spent);
    if (rowsDone > 0) FormatDuration(elapsed / fraction - elapsed, left, sizeof left);
    std::fprintf(stderr, "\r%5.1f %%  %lld/%lld rows  %s elapsed  %s left   ", 100.0 * fraction,
                 static_cast<long long>(rowsDone), static_cast<long long>(total_), spent, left);
    std::fflush(stderr);
}

void ProgressLine::finish()
{
    if (enabled_) std::fputc('\n', stderr);
}

}  // namespace quarzblume
