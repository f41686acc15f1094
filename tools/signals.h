// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that stop a render: Ctrl+C, SIGTERM, SIGHUP and SIGQUIT set
// a stop flag that the workers see within milliseconds, instead of ending
// the process, so that what was begun is cleaned up or kept to resume.
#pragma once

#include <atomic>
#include <string>

namespace quarzblume {

// Makes those signals set the stop flag, and ignores SIGPIPE and SIGXFSZ
// (a failed write is reported as one).
void CatchInterrupts();
const std::atomic<bool>& StopRequested();
// Asks the run to stop as that signal does (safe in a signal handler).
void RequestStop(int signal);
// The signal that asked to stop (SIGINT when none did).
int StopSignal();
// "<name>: interrupted, <what>" on stderr; returns 128 + the signal.
int Interrupted(const std::string& what);

}  // namespace quarzblume
