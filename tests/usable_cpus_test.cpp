// SPDX-License-Identifier: GPL-3.0-or-later
// The default thread count follows the CPUs the process may run on: its
// affinity mask, and a control group's CPU quota read from its cpu.max.
#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <string>

#include "engine/usable_cpus.h"

using namespace quarzblume;

TEST(UsableCpus, AQuotaGivesItsCpusRoundedUpAndNoQuotaNothing)
{
    const struct {
        const char* cpuMax;
        std::optional<int> cpus;
    } cases[] = {
        {"max 100000", std::nullopt},     {"200000 100000", 2},  {"150000 100000", 2},
        {"50000 100000", 1},              {"1 100000", 1},       {"1500000 100000", 15},
        {"", std::nullopt},               {"100000", std::nullopt}, {"-5 100000", std::nullopt},
        {"100000 0", std::nullopt},       {"abc 100000", std::nullopt}, {"100000 100000 7", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CpusOfQuota(c.cpuMax), c.cpus) << "'" << c.cpuMax << "'";
}

// Pinned to one CPU, as taskset or an MPI binding pins it, the process has
// one CPU to use, however many the machine has; the mask given back, more.
TEST(UsableCpus, FollowTheAffinityMask)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCpus(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_GE(UsableCpus(), 1);
    EXPECT_LE(UsableCpus(), CPU_COUNT(&before));
}
