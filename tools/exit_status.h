// SPDX-License-Identifier: GPL-3.0-or-later
// The renderers' exit statuses, as their help and the README document them:
// a script tells by them whether to run again, change the command or stop.
#pragma once

namespace quarzblume {

// The image, film, recipe or list is complete.
inline constexpr int kExitDone = 0;
// It failed on the way (an arithmetic fault, a write error, not enough
// memory, no permission): the same command may succeed another time.
inline constexpr int kExitFailed = 1;
// It can never succeed as asked: a usage error, or an OUTPUT that can never
// be written.
inline constexpr int kExitBadRequest = 2;
// Stopped by a signal: 128 + the signal, as a shell reports it.
constexpr int ExitForSignal(int signal)
{
    return 128 + signal;
}

}  // namespace quarzblume
