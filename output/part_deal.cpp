// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_deal.h"

#include <algorithm>

namespace quarzblume {

// Hands out part numbers in rising order while holding the encoded bytes that wait for the writer
// to a budget. The writer reports its progress through written(), which wakes makers blocked in
// take(), and stop() ends the dealing for good. HelperLedger spreads parts of the same deal over
// the ranks that asked for work.
PartDeal::PartDeal(std::int64_t first, std::int64_t count, std::uint64_t budget, std::uint64_t partBytes)
    : next_(first), count_(count), budget_(budget), partBytes_(partBytes), written_(first)
{
}

std::int64_t PartDeal::take(bool wait)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_ || next_ >= count_) return kNone;
        // The part to be written next passes even over budget, since nothing held can be written
        // before it. Otherwise, with a budget of 100 and 30 bytes a part, 70 held lets a part go
        // and 71 does not.
        if (next_ == written_ || held_ + partBytes_ <= budget_) return next_++;
        if (!wait) return kLater;
        moved_.wait(lock);
    }
}

void PartDeal::written(std::int64_t upTo, std::uint64_t heldBytes)
{
    {
        std::lock_guard lock(mutex_);
        written_ = upTo;
        held_ = heldBytes;
    }
    moved_.notify_all();
}

bool PartDeal::hasRoom(std::uint64_t more) const
{
    std::lock_guard lock(mutex_);
    return held_ + more + partBytes_ <= budget_;
}

std::int64_t PartDeal::nextToWrite() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

void PartDeal::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    moved_.notify_all();
}

HelperLedger::HelperLedger(int ranks)
    : asking_(std::size_t(std::max(ranks, 1)), 0), told_(std::size_t(std::max(ranks, 1)), false)
{
    told_[0] = true;  // the writing process itself
}

bool HelperLedger::hand(PartDeal& deal, const std::function<void(int, std::int64_t)>& give,
                        const std::function<void(int)>& none)
{
    bool busy = false;
    // Each round gives a rank at most one part, so if ranks 1 and 2 ask for 2 and 1, the order is
    // 1, 2, 1.
    for (bool gave = true; gave;) {
        gave = false;
        for (std::size_t r = 1; r < asking_.size(); ++r) {
            if (asking_[r] == 0 || told_[r]) continue;
            const std::int64_t part = deal.take(false);
            if (part == PartDeal::kLater) return busy;
            if (part == PartDeal::kNone) {
                none(int(r));
                told_[r] = true;
            } else {
                give(int(r), part);
                --asking_[r];
                gave = true;
            }
            busy = true;
        }
    }
    return busy;
}

// A window of 0 gives 4 parts, a window of 3 gives 10.
std::int64_t PartsHeld(std::int64_t helperWindow)
{
    // Enough parts out to keep every maker busy while the next in order is
    // still being made, and no more.
    return 2 * (helperWindow + 1) + 2;
}

}  // namespace quarzblume
