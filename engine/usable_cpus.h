// SPDX-License-Identifier: GPL-3.0-or-later
// How many CPUs this process may really use: the CPUs of its affinity mask
// (taskset, a batch system's or MPI's binding), fewer still where its
// control group's CPU quota allows less. A thread per core of the machine
// would crowd a two-CPU share of a fifteen-core host with fifteen threads.
#pragma once

#include <optional>
#include <string>

namespace quarzblume {

// At least 1.
int UsableCpus();

// A control group version 2 "cpu.max" text ("max 100000", "150000 100000"):
// the CPUs its quota gives, rounded up; nothing for no quota or a text
// that does not read.
std::optional<int> CpusOfQuota(const std::string& cpuMax);

}  // namespace quarzblume
