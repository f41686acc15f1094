// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for an event in a check. A check waits for what must happen (a
// window shows, a process ends, a file appears) and asserts that it
// happened, never how fast: a busy machine or a sanitizer build may take
// many times longer than a quiet one. The ceiling only keeps a check that
// fails from hanging; speed is measured in the benchmarks.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace quarzblume::testing {

// Far beyond anything a working program needs, even under the sanitizers
// on a machine whose cores another build keeps busy.
inline constexpr std::chrono::milliseconds kGenerousCeiling{60000};

// Polls done() until it holds (true) or the ceiling passes (false).
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds ceiling = kGenerousCeiling,
               std::chrono::milliseconds poll = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll);
    }
}

// The ceiling in the milliseconds Qt's waits take.
inline int CeilingMs()
{
    return static_cast<int>(kGenerousCeiling.count());
}

// Whether process pid runs (not ended, nor a zombie), and whether it has a
// handler of its own for signal (its SigCgt mask in /proc): a program that
// stops cleanly on a signal is ready for it only from then on.
inline bool CatchesSignal(pid_t pid, int signal, bool* running = nullptr)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool caught = false, alive = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0) alive = line.find('Z') == std::string::npos;
        if (line.rfind("SigCgt:", 0) == 0) caught = (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    if (running) *running = alive;
    return alive && caught;
}

// Waits until process pid catches signal (false when it ends first, or
// never does).
inline bool WaitUntilCatching(pid_t pid, int signal)
{
    bool running = true;
    return WaitUntil([&] { return CatchesSignal(pid, signal, &running) || !running; }, kGenerousCeiling,
                     std::chrono::milliseconds(5)) &&
           running;
}

// Whether process pid holds a file of folder open (a file being written
// there, named or not).
inline bool HoldsFileIn(pid_t pid, const std::string& folder)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(folder + "/", 0) == 0) return true;
    }
    return false;
}

}  // namespace quarzblume::testing
