// SPDX-License-Identifier: GPL-3.0-or-later
// What a render needs in memory, worked out before it starts, for the one
// shape every render has: the image's coordinates, a part being scanned and
// one for each encoding thread, the encoders, and encoded parts waiting to
// be written (or sent). Parts get fewer rows where memory is short.
#pragma once

#include <cstdint>
#include <optional>

#include "output/outcome.h"
#include "output/part_layout.h"
#include "output/render_request.h"

namespace quarzblume {

struct MemoryPlan {
    PartLayout layout;     // the parts the render makes
    bool rowsCut = false;  // the rows asked for a part (request.partRows) were cut to fit
    MemoryNeed need;       // what it needs, with the parts of layout
    std::uint64_t partBytes = 0;  // the most one of its parts takes encoded
    // The scan's threads it plans for: those asked (request.threads, or one
    // for each CPU this process may use), fewer where the memory or address
    // space allowed holds their stacks only for fewer (threadsCut).
    int threads = 1;
    bool threadsCut = false;

    bool fits() const { return need.total() <= need.available; }
};

// A part's colours never take more than this, whatever is asked.
inline constexpr std::uint64_t kPartBudgetBytes = std::uint64_t{256} << 20;
// The parts waiting to be written never take more than this (or than four
// parts at the most, where one part takes more), whatever the ranks.
inline constexpr std::uint64_t kHeldBudgetBytes = std::uint64_t{256} << 20;

// The plan for request in format, with heldParts encoded parts waiting at
// the most, where available bytes can be had; with partRows, for parts of
// exactly that many rows (as another process chose them). Where it does not
// fit, parts get fewer rows first, then the scan fewer threads.
MemoryPlan PlanMemory(const RenderRequest& request, ImageFormat format, std::int64_t heldParts, std::uint64_t available,
                      std::optional<std::int32_t> partRows = std::nullopt);

// The threads a scan asked for scanThreads runs on (0: one per core).
int ScanThreads(int scanThreads);

// The request as the plan runs it: on the plan's threads.
RenderRequest Planned(const RenderRequest& request, const MemoryPlan& plan);

// Under an address-space limit, keeps the C library's allocator to one
// arena: each further arena reserves 64 MiB of address space (128 MiB for
// a moment while it aligns it), which the plan cannot count and which,
// taken by one thread at the wrong moment, leaves another's allocation
// without room. Without such a limit nothing changes. Called once, before
// any thread starts.
void KeepAllocatorWithinLimits();

// The memory this process may still take: the least of the physical memory
// and the headroom under its address-space and data limits.
std::uint64_t AvailableMemory();

}  // namespace quarzblume
