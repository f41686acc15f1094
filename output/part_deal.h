// SPDX-License-Identifier: GPL-3.0-or-later
// Who makes which part of an image, and when: the one deal that the writing
// process, the ranks of an MPI job and the deal's simulator (bench/) all
// run. Parts are handed out in file order while the parts waiting to be
// written stay within a budget of bytes; helpers (other processes) ask
// ahead, so none waits idle while its next part is on the way.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace quarzblume {

// Hands out the parts in file order, while the parts made and not yet
// written stay within a budget of bytes: a part is dealt while there is room
// for one more of partBytes (the most one part can take, uncompressed), and
// the part next in the file always is, so the deal never stalls. Parts are
// mostly far smaller than partBytes (a PNG part often 1 % of it), so the
// budget lets many more parts be out than a count of worst cases would.
class PartDeal {
public:
    static constexpr std::int64_t kLater = -1;  // no room: ask again later
    static constexpr std::int64_t kNone = -2;   // every part is out, or the deal was stopped

    PartDeal(std::int64_t first, std::int64_t count, std::uint64_t budget, std::uint64_t partBytes);
    // The next part; with wait, waits while there is no room.
    std::int64_t take(bool wait);
    // The parts before upTo are written, and those made and waiting to be
    // written hold heldBytes: the window moves on.
    void written(std::int64_t upTo, std::uint64_t heldBytes);
    // Whether a part may still be taken in beside more bytes taken in since
    // written() was last told.
    bool hasRoom(std::uint64_t more = 0) const;
    // The first part not yet written, which may always be taken in.
    std::int64_t nextToWrite() const;
    void stop();

private:
    mutable std::mutex mutex_;
    std::condition_variable moved_;
    std::int64_t next_;
    std::int64_t count_;
    std::uint64_t budget_;
    std::uint64_t partBytes_;
    std::int64_t written_;
    std::uint64_t held_ = 0;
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

// How many parts' worth of bytes the writing process may hold (made and not
// yet written), for helpers that may hold helperWindow parts: enough to keep
// every maker busy while the next part in order is still being made. The
// memory plan caps the bytes (kHeldBudgetBytes).
std::int64_t PartsHeld(std::int64_t helperWindow);

}  // namespace quarzblume
