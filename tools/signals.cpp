// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/signals.h"

#include <signal.h>

#include <csignal>

#include "tools/exit_status.h"
#include "tools/messages.h"

namespace quarzblume {

namespace {

// Set by a signal; the workers stop within milliseconds.
std::atomic<bool> gInterrupted{false};
volatile sig_atomic_t gSignal = 0;

extern "C" void OnInterrupt(int signal)
{
    gSignal = signal;
    gInterrupted.store(true);
}

}  // namespace

void RequestStop(int signal)
{
    OnInterrupt(signal);
}

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A file-size limit makes a write fail (EFBIG) instead of ending the
    // program, so that the temporary file is still removed; and a reader
    // that has gone (a pipe whose end was closed, such as a `tee` stopped by
    // the same Ctrl+C) makes a message fail to arrive, not the run end.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

const std::atomic<bool>& StopRequested()
{
    return gInterrupted;
}

int StopSignal()
{
    return gSignal ? gSignal : SIGINT;
}

int Interrupted(const std::string& what)
{
    Warn("interrupted, " + what);
    return ExitForSignal(StopSignal());
}

}  // namespace quarzblume
