// SPDX-License-Identifier: GPL-3.0-or-later
// The parts this process makes: one thread scans them (on all cores), one
// after another, and encoding threads pack and encode each scanned part
// while the next one is scanned. Parts come out in the order they were
// scanned. Used alike by a process that writes the image and by one that
// sends its parts to another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "output/made_part.h"
#include "output/memory_plan.h"
#include "output/outcome.h"
#include "output/part_maker.h"

namespace quarzblume {

// The encoding threads beside a scan on scanThreads threads (0: one per
// core): one, and one more for every four scanning threads, up to eight,
// so that encoding keeps up with parts that scan quickly on many cores (a
// PNG strip deflates at about a seventh of the speed a cheap part scans at
// on one core: with one encoder for eight scanners, an 8000x6000 print at
// limit 200 on 15 threads waited 6 % of its time on the two encoders).
int EncodeThreads(int scanThreads);

class LocalParts {
public:
    // next() gives the number of the part to make next, waiting as long as
    // it must, or a negative number when there is none; unblock() makes a
    // waiting next() return (it is called by stop()). progress counts the
    // pixels scanned.
    LocalParts(PartMaker& maker, std::function<std::int64_t()> next, std::function<void()> unblock,
               std::atomic<std::int64_t>* progress);
    ~LocalParts();  // stops, and waits for both threads

    // The scan stops within milliseconds; what is made from then on is dropped.
    void stop();
    // Moves the parts made so far into into.
    void collect(std::vector<MadePart>& into);
    // Waits until a part is made or the making failed, at most nap.
    void wait(std::chrono::microseconds nap);
    // Why the making could not go on (the system would not give memory or
    // a thread); nothing while all is well.
    std::optional<Outcome> failure();

private:
    struct Scanned {
        std::int64_t part;
        std::optional<ScanStop> stop;
        std::vector<TColor>* colours;
        double seconds;      // the scan's wall time
        std::int64_t order;  // scanned so many parts after the first
    };
    void scanLoop(PartMaker& maker, const std::function<std::int64_t()>& next, std::atomic<std::int64_t>* progress);
    void encodeLoop(const PartMaker& maker, PartEncoder& with);
    // Runs body, turning what the system refused into the failure.
    template <typename Body>
    void guarded(Body body);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stop_{false};
    std::deque<std::vector<TColor>> buffers_;  // one a thread: being scanned, or encoded
    std::vector<std::vector<TColor>*> free_;   // colour buffers not in use
    std::deque<PartEncoder> encoders_;
    std::deque<Scanned> scanned_;  // waiting to be encoded
    std::int64_t scannedCount_ = 0;
    bool scanningDone_ = false;
    std::map<std::int64_t, std::optional<MadePart>> encoded_;  // by order, until those before are out (empty: dropped)
    std::int64_t outCount_ = 0;                                // parts out of encoded_ so far
    std::vector<MadePart> made_;
    std::optional<Outcome> failure_;
    std::function<void()> unblock_;
    std::vector<std::jthread> encoding_;  // last: started once the rest is there
    std::jthread scanning_;
};

}  // namespace quarzblume
