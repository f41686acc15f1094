// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/local_parts.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

#include "engine/usable_cpus.h"

namespace quarzblume {

// Makes image parts on background threads: one thread scans the parts a supplier hands out, others
// encode the scanned colours, and the owner collects the results in scan order. Colour buffers go
// from a free list to the scanner, on to an encoder and back, so slow encoding holds the scanner
// up instead of letting memory grow. One mutex guards the lists between them, and one condition
// variable wakes the waiting threads. Destruction, or a caught exception in a thread, stops the
// loops.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int ScanThreads(int scanThreads)
{
    return scanThreads > 0 ? scanThreads : UsableCpus();
}

int EncodeThreads(int scanThreads)
{
    // One encoder, plus one for every four scan threads, up to 8: 3 scan threads give 1, 16 give
    // 5, 28 or more give 8.
    return std::min(8, 1 + ScanThreads(scanThreads) / 4);
}

LocalParts::LocalParts(PartMaker& maker, std::function<std::int64_t()> next, std::function<void()> unblock,
                       std::atomic<std::int64_t>* progress)
    : unblock_(std::move(unblock))
{
    const int encoders = EncodeThreads(maker.threads());
    // One buffer more than there are encoders, so the scanner can fill one while each encoder
    // holds another. Their addresses are kept, so buffers_ must not move its elements as it grows.
    for (int b = 0; b <= encoders; ++b) free_.push_back(&buffers_.emplace_back());
    for (int e = 0; e < encoders; ++e) {
        PartEncoder& with = encoders_.emplace_back();
        encoding_.emplace_back([this, &maker, &with] { guarded([&] { encodeLoop(maker, with); }); });
    }
    scanning_ = std::jthread([this, &maker, next = std::move(next), progress] {
        guarded([&] { scanLoop(maker, next, progress); });
    });
}

LocalParts::~LocalParts()
{
    // The loops must be told to stop before the joins below, which would otherwise wait on them.
    // Assigning an empty jthread joins the scanner.
    stop();
    scanning_ = {};
    encoding_.clear();
}

void LocalParts::stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // The scanner may be blocked inside next(), where changed_ cannot wake it.
    if (unblock_) unblock_();
}

template <typename Body>
void LocalParts::guarded(Body body)
{
    try {
        body();
        return;
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(mutex_);
        // The first failure is kept; later ones are often only its consequences.
        if (!failure_) failure_ = Outcome{Outcome::End::NoMemory};
    } catch (const std::system_error& error) {
        std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = Outcome{Outcome::End::NoResource};
            failure_->error = error.code().value();
        }
    }
    stop();
}

void LocalParts::scanLoop(PartMaker& maker, const std::function<std::int64_t()>& next,
                          std::atomic<std::int64_t>* progress)
{
    for (;;) {
        // Called without the lock, since next() may block. A negative part means there are no
        // more.
        const std::int64_t part = stop_ ? -1 : next();
        std::vector<TColor>* colours = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !free_.empty() || stop_; });
            if (part < 0 || stop_) {
                scanningDone_ = true;
                changed_.notify_all();
                return;
            }
            colours = free_.back();
            free_.pop_back();
        }
        const auto began = std::chrono::steady_clock::now();
        const auto stop = maker.scan(part, *colours, &stop_, progress);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        {
            std::lock_guard lock(mutex_);
            scanned_.push_back({part, stop, colours, took.count(), scannedCount_++});
        }
        changed_.notify_all();
        if (stop) {  // a fault ends the image there (a cancel ends the making anyway)
            std::lock_guard lock(mutex_);
            scanningDone_ = true;
            return;
        }
    }
}

void LocalParts::encodeLoop(const PartMaker& maker, PartEncoder& with)
{
    for (;;) {
        Scanned next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !scanned_.empty() || scanningDone_ || stop_; });
            if (stop_ || scanned_.empty()) return;
            next = scanned_.front();
            scanned_.pop_front();
        }
        MadePart made{next.part, !next.stop, maker.faultAtOnce().value_or(FaultKind::Overflow), {}, next.seconds, 0};
        // CPU time of this thread, so time spent waiting for a processor is not counted.
        const double began = ThreadCpuSeconds();
        if (made.made) maker.encode(next.part, *next.colours, made.data, with);
        made.encodeSeconds = ThreadCpuSeconds() - began;
        {
            std::lock_guard lock(mutex_);
            free_.push_back(next.colours);
            // A cancelled part is dropped, but a faulted one is passed on unmade, so that the
            // owner learns of the fault.
            const bool keep = !stop_ && !(next.stop && next.stop->cancelled);
            // If scan 1 is encoded before scan 0, it waits here until 0 arrives, then both go out.
            // A dropped part leaves an empty entry, so outCount_ can still move past it.
            encoded_[next.order] = keep ? std::optional<MadePart>(std::move(made)) : std::nullopt;
            // Out in the order scanned: a helper sends its parts in the
            // order it was given them.
            for (auto first = encoded_.begin(); first != encoded_.end() && first->first == outCount_;
                 first = encoded_.erase(first), ++outCount_)
                if (first->second) made_.push_back(std::move(*first->second));
        }
        changed_.notify_all();
    }
}

void LocalParts::collect(std::vector<MadePart>& into)
{
    std::lock_guard lock(mutex_);
    for (MadePart& part : made_) into.push_back(std::move(part));
    made_.clear();
}

void LocalParts::wait(std::chrono::microseconds nap)
{
    std::unique_lock lock(mutex_);
    // Ends early for a finished part or a failure; other wake-ups go back to waiting until nap is
    // over.
    changed_.wait_for(lock, nap, [&] { return !made_.empty() || failure_; });
}

std::optional<Outcome> LocalParts::failure()
{
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace quarzblume
