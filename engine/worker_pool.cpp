// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/worker_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace quarzblume {

WorkerPool::WorkerPool(int helpers)
{
    threads_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
    try {
        for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { serve(i); });
    } catch (const std::system_error&) {
        // The system would start no more threads: fewer workers do the work.
    }
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::run(int workers, const std::function<void()>& job)
{
    const int asked = std::clamp(workers - 1, 0, helpers());
    if (asked > 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        wanted_ = asked;
        running_ = asked;
        ++generation_;
    }
    if (asked > 0) wake_.notify_all();
    // The helpers use job (and what it refers to) until they are back, so
    // the caller's thread waits for them whatever its own run of job does.
    std::exception_ptr thrown;
    try {
        job();
    } catch (...) {
        thrown = std::current_exception();
    }
    if (asked > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        job_ = nullptr;
    }
    if (thrown) std::rethrow_exception(thrown);
}

void WorkerPool::serve(int index)
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // A run that asked for fewer helpers leaves this one asleep; a run
        // cannot end before each helper it asked for is back, so no helper
        // of a run misses it.
        if (index >= wanted_) continue;
        const std::function<void()>& job = *job_;
        lock.unlock();
        job();
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace quarzblume
