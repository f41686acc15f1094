// SPDX-License-Identifier: GPL-3.0-or-later
// Who makes which part of an image, and when: the one deal that the writing
// process, the ranks of an MPI job and the deal's simulator (bench/) all
// run. Parts are handed out in file order, never more than a window beyond
// the first part not yet written, so the parts waiting to be written stay
// bounded; helpers (other processes) ask ahead, so none waits idle while
// its next part is on the way.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quarzblume {

// Hands out the parts in order, never more than window beyond the first
// part not yet written.
class PartDeal {
public:
    static constexpr std::int64_t kLater = -1;  // the window is full: ask again later
    static constexpr std::int64_t kNone = -2;   // every part is out, or the deal was stopped

    PartDeal(std::int64_t first, std::int64_t count, std::int64_t window);
    // The next part; with wait, waits while the window is full.
    std::int64_t take(bool wait);
    // The parts before this one are written: the window moves on.
    void written(std::int64_t upTo);
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    std::int64_t next_;
    std::int64_t count_;
    std::int64_t window_;
    std::int64_t written_;
    bool stopped_ = false;
};

// The writing process's account of its helpers (ranks 1 to ranks - 1): how
// many parts each has asked for and not yet been given, and which have been
// told that none is left. A helper asks kAsksAhead times when it starts and
// once more with every part it sends back, so it has a part to make and the
// next one at hand.
class HelperLedger {
public:
    static constexpr int kAsksAhead = 2;

    explicit HelperLedger(int ranks);
    // How many parts the helpers together may hold at once.
    std::int64_t window() const { return kAsksAhead * std::int64_t(asking_.size() - 1); }
    void asked(int rank) { ++asking_[std::size_t(rank)]; }
    // rank gets no more parts (it could not go on).
    void drop(int rank) { told_[std::size_t(rank)] = true; }
    // One part at a time to each helper that asked, in turn, while deal
    // allows: give(rank, part) hands a part out, none(rank) tells a helper
    // that no part is left (once). True when anything was handed out or told.
    bool hand(PartDeal& deal, const std::function<void(int, std::int64_t)>& give,
              const std::function<void(int)>& none);

private:
    std::vector<std::int64_t> asking_;
    std::vector<bool> told_;
};

// The parts the writing process holds at most: its window of parts made
// and not yet written, for helpers that may hold helperWindow.
std::int64_t PartsHeld(std::int64_t helperWindow);

}  // namespace quarzblume
