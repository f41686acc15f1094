// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderers say: every message begins with the program's name,
// on standard error; an MPI rank other than 0 says nothing at all.
#pragma once

#include <functional>
#include <string>

#include "tools/exit_status.h"

namespace quarzblume {

// The name messages begin with ("quarzblume-render" until set).
void SetProgramName(const char* name);
const char* ProgramName();
// With quiet, this process says nothing (an MPI rank other than 0, whose
// rank 0 speaks for the job).
void SetQuiet(bool quiet);

// "<name>: <message>" on stderr; returns status.
int Fail(const std::string& message, int status = kExitFailed);
// The same, for a note that changes nothing.
void Warn(const std::string& message);
// What went to standard output must arrive there: done, or failed and a
// message.
int FlushStandardOutput();

// Runs body, turning what still runs out of memory or resources into a
// message and a failure.
int Guarded(const std::function<int()>& body);

}  // namespace quarzblume
