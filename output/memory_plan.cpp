// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/memory_plan.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "output/antialias.h"
#include "output/local_parts.h"
#include "output/part_deal.h"
#include "output/png_strips.h"

namespace quarzblume {

namespace {

std::uint64_t Headroom(int resource, std::uint64_t used)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// Stacks of the scanning and encoding threads and one worker; more workers
// are started only as far as the system allows.
constexpr std::uint64_t kStackBytes = std::uint64_t{16} << 20;
// The stack of each encoding thread past the first.
constexpr std::uint64_t kMoreStackBytes = std::uint64_t{8} << 20;

// The address space each scanning thread past the first takes: its stack
// as the system gives it (from the stack limit; 8 MiB on most systems) and
// a guard page. Thread stacks count against an address-space limit, so a
// thread a core on a large machine needs room a small one does not.
std::uint64_t WorkerStackBytes()
{
    std::uint64_t bytes = std::uint64_t{8} << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        std::size_t size = 0;
        if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0) bytes = size;
        pthread_attr_destroy(&attributes);
    }
    return bytes + std::uint64_t(sysconf(_SC_PAGESIZE));
}

// The most a part of rows rows takes encoded: its packed rows, or for a
// deflated format (PNG) its filtered rows deflated (a little more than
// them, for data that does not compress).
std::uint64_t EncodedPartBytes(const RenderRequest& request, ImageFormat format, std::int64_t rows)
{
    const std::uint64_t filteredRow = static_cast<std::uint64_t>(request.width) * 3 + 1;
    return Deflated(format)
               ? std::uint64_t(rows) * filteredRow + std::uint64_t(rows) * filteredRow / 512 + 4096
               : std::uint64_t(rows) * FileRowBytes(format, request.width);
}

// What a render with parts of rows rows needs, on threads scanning threads.
MemoryNeed Need(const RenderRequest& request, ImageFormat format, std::int64_t heldParts, std::int64_t rows,
                int threads, std::uint64_t available)
{
    const std::uint64_t width = static_cast<std::uint64_t>(request.width);
    const std::uint64_t filteredRow = width * 3 + 1;
    const std::uint64_t stripBytes = std::uint64_t(PngStripRows(request.width)) * filteredRow;
    const std::uint64_t packed = std::uint64_t(rows) * FileRowBytes(format, request.width);
    const std::uint64_t encoded = EncodedPartBytes(request, format, rows);
    MemoryNeed need;
    const std::uint64_t k = static_cast<std::uint64_t>(std::max(request.antialias, 1));
    need.coordinates = 2 * k * (width + std::uint64_t(request.height)) * sizeof(Coordinate);
    // The deep road's reference orbit and its skips, beside them.
    if (request.deep) need.coordinates += DeepReferenceBytes(request.limit);
    // Deflated (PNG): a strip filtered and deflated, with zlib's state, for
    // each encoding thread.
    const std::uint64_t encoders = static_cast<std::uint64_t>(EncodeThreads(threads));
    need.encoder = Deflated(format) ? encoders * (2 * stripBytes + (std::uint64_t{1} << 20)) : 0;
    need.stacks = kStackBytes + (encoders - 1) * kMoreStackBytes +
                  std::uint64_t(std::max(threads, 1) - 1) * WorkerStackBytes();
    // A part's colours being scanned and one for each encoding thread, with
    // its packed rows and the part it encodes.
    need.making = (encoders + 1) * std::uint64_t(rows) * width * sizeof(TColor) +
                  encoders * ((Deflated(format) ? packed : 0) + encoded);
    // Anti-aliased, the samples of a few rows at a time beside them.
    if (k > 1)
        need.making += std::uint64_t(SampleRowsAtOnce(std::int32_t(k), request.width)) * k * k * width * sizeof(TColor);
    // The parts waiting to be written (or sent): a budget of bytes that the
    // deal keeps to, whatever the number of ranks.
    need.held = std::min(std::uint64_t(std::max<std::int64_t>(heldParts, 1)) * encoded,
                         std::max(kHeldBudgetBytes, std::uint64_t(PartsHeld(0)) * encoded));
    need.partRows = static_cast<std::int32_t>(rows);
    need.width = request.width;
    need.height = request.height;
    need.available = available;
    return need;
}

}  // namespace

MemoryPlan PlanMemory(const RenderRequest& request, ImageFormat format, std::int64_t heldParts, std::uint64_t available,
                      std::optional<std::int32_t> partRows)
{
    MemoryPlan plan;
    plan.threads = ScanThreads(request.threads);
    const std::int64_t stripRows = PngStripRows(request.width);
    std::int64_t rows = 0;
    if (partRows) {
        plan.layout = {format, request.width, request.height, *partRows};
        rows = *partRows;
    } else {
        plan.layout = MakePartLayout(format, request.width, request.height, request.partRows);
        const std::int64_t budgetRows = std::max<std::int64_t>(
            stripRows, std::int64_t(kPartBudgetBytes / (std::uint64_t(std::max(request.width, 1)) * sizeof(TColor))) /
                           stripRows * stripRows);
        rows = std::min<std::int64_t>(plan.layout.partRows, budgetRows);
    }
    plan.need = Need(request, format, heldParts, rows, plan.threads, available);
    // Fewer rows a part, in whole strips, until the plan fits or a part is
    // one strip (unless another process chose the rows).
    while (!partRows && !plan.fits() && rows > stripRows) {
        rows = std::max(stripRows, rows / 2 / stripRows * stripRows);
        plan.need = Need(request, format, heldParts, rows, plan.threads, available);
    }
    // Then fewer threads, each one's stack given back, down to one.
    while (!plan.fits() && plan.threads > 1) {
        const std::uint64_t over = plan.need.total() - plan.need.available;
        const std::uint64_t stack = WorkerStackBytes();
        const std::uint64_t fewer = std::max<std::uint64_t>(1, (over + stack - 1) / stack);
        plan.threads = int(std::max<std::int64_t>(1, std::int64_t(plan.threads) - std::int64_t(std::min<std::uint64_t>(fewer, 1u << 20))));
        plan.threadsCut = true;
        plan.need = Need(request, format, heldParts, rows, plan.threads, available);
    }
    if (partRows) {
        plan.partBytes = EncodedPartBytes(request, format, *partRows);
        return plan;
    }
    plan.rowsCut = request.partRows > 0 && rows < std::min<std::int64_t>(request.partRows, request.height);
    if (rows != plan.layout.partRows) plan.layout = MakePartLayout(format, request.width, request.height, std::int32_t(rows));
    plan.need.partRows = plan.layout.partRows;
    plan.partBytes = EncodedPartBytes(request, format, plan.layout.partRows);
    return plan;
}

RenderRequest Planned(const RenderRequest& request, const MemoryPlan& plan)
{
    RenderRequest planned = request;
    if (plan.threadsCut) planned.threads = plan.threads;
    return planned;
}

void KeepAllocatorWithinLimits()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
}

std::uint64_t AvailableMemory()
{
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t available = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * page;
    // What the process holds now: its address space and its data.
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &library, &data) != 6)
            size = data = 0;
        std::fclose(statm);
    }
    available = std::min(available, Headroom(RLIMIT_AS, size * page));
    available = std::min(available, Headroom(RLIMIT_DATA, data * page));
    return available;
}

}  // namespace quarzblume
