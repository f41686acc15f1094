// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads kept for a whole render: each scan of its parts takes its
// workers from them, so a part costs no thread's start and end (on many
// cores, starting and joining a dozen threads for each of a hundred parts
// costs more system time than the parts' own bookkeeping).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quarzblume {

class WorkerPool {
public:
    // helpers threads besides the caller's, as many as the system starts.
    explicit WorkerPool(int helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job on the calling thread and on workers - 1 of the pool's
    // threads (as many as it has, if fewer), and returns once every one of
    // them has returned from it. One run at a time: the caller is the one
    // thread that runs the pool.
    void run(int workers, const std::function<void()>& job);

    int helpers() const { return static_cast<int>(threads_.size()); }

private:
    void serve(int index);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int wanted_ = 0;   // the helpers this run asked for: those of index below it
    int running_ = 0;  // of them, the ones not yet back
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quarzblume
