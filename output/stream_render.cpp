// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/stream_render.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/faults.h"
#include "engine/scan.h"
#include "output/png_chunks.h"

namespace quarzblume {

std::int32_t DefaultBandRows(std::int32_t width)
{
    return std::max<std::int32_t>(1, (1 << 20) / std::max<std::int32_t>(width, 1));
}

namespace {

std::string Megabytes(std::uint64_t bytes)
{
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

std::uint64_t Headroom(int resource, std::uint64_t used)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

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

namespace {

// Every row and column coordinate, and once more split into two doubles
// (the scan splits the columns and a band's rows for the parameter plane).
std::uint64_t CoordinateBytes(const RenderRequest& options)
{
    return 2 * (std::uint64_t(options.width) + std::uint64_t(options.height)) * sizeof(long double);
}

// PNG: a chunk's packed rows, the same filtered and deflated, with zlib's
// state; PPM and BMP: the packed row.
std::uint64_t EncoderBytes(const RenderRequest& options, ImageFormat format)
{
    const std::uint64_t width = static_cast<std::uint64_t>(options.width);
    const std::uint64_t chunkBytes = std::uint64_t(PngChunkRows(options.width)) * (width * 3 + 1);
    return format == ImageFormat::Png ? 3 * chunkBytes + (std::uint64_t{1} << 20) : width * 3 + 4;
}

// Stacks of the writer thread and one worker; more workers are started
// only as far as the system allows.
constexpr std::uint64_t kStackBytes = std::uint64_t{16} << 20;

std::string NotEnough(const RenderRequest& options, std::uint64_t needed, const std::string& parts,
                      std::uint64_t available)
{
    return "not enough memory for a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
           " image: it needs " + Megabytes(needed) + " (" + parts + "), and at most " + Megabytes(available) +
           " can be had (the physical memory or this process's memory limit)";
}

}  // namespace

MemoryPlan PlanMemory(const RenderRequest& options, ImageFormat format, std::uint64_t available)
{
    const std::uint64_t height = static_cast<std::uint64_t>(options.height);
    const std::uint64_t rowColours = std::uint64_t(options.width) * sizeof(TColor);
    const std::uint64_t coordinates = CoordinateBytes(options);
    const std::uint64_t encoder = EncoderBytes(options, format);

    MemoryPlan plan;
    const std::uint64_t fixedBytes = coordinates + encoder + kStackBytes + 2 * rowColours;
    if (fixedBytes > available) {
        plan.refusal = NotEnough(options, fixedBytes,
                                 "before any band: " + Megabytes(coordinates) + " of row and column coordinates, " +
                                     Megabytes(encoder) + " for the encoder, " + Megabytes(kStackBytes) +
                                     " for the thread stacks and " + Megabytes(2 * rowColours) +
                                     " for two bands of one row",
                                 available);
        plan.needed = fixedBytes;
        plan.available = available;
        return plan;
    }
    // Two bands at a time, each within the budget and within what is left.
    const std::uint64_t perBand = std::min(kBandBudgetBytes, (available - fixedBytes) / 2 + rowColours);
    const std::uint64_t fitting = std::max<std::uint64_t>(1, perBand / rowColours);
    const std::uint64_t asked = options.bandRows > 0 ? static_cast<std::uint64_t>(options.bandRows)
                                                     : static_cast<std::uint64_t>(DefaultBandRows(options.width));
    const std::uint64_t rows = std::min({asked, fitting, height});
    if (options.bandRows > 0 && rows < std::min(asked, height))
        plan.note = "--band-rows " + std::to_string(options.bandRows) + " would need " +
                    Megabytes(std::min(asked, height) * rowColours) + " a band; using " + std::to_string(rows) +
                    " rows (" + Megabytes(rows * rowColours) + ") instead";
    plan.bandRows = static_cast<std::int32_t>(rows);
    return plan;
}

std::optional<std::string> PlanPartMemory(const RenderRequest& options, ImageFormat format, std::int32_t partRows,
                                          std::int64_t heldParts, std::uint64_t available)
{
    const std::uint64_t rows = static_cast<std::uint64_t>(partRows);
    const std::uint64_t width = static_cast<std::uint64_t>(options.width);
    // A part's colours and packed rows, and its encoded bytes (at most a
    // little more than the packed rows, for PNG's filter bytes and
    // incompressible data).
    const std::uint64_t packed = rows * std::max<std::uint64_t>(width * 3 + 1, FileRowBytes(format, options.width));
    const std::uint64_t encoded = packed + packed / 512 + 4096;
    const std::uint64_t maker = rows * width * sizeof(TColor) + packed + encoded;
    const std::uint64_t held = std::uint64_t(std::max<std::int64_t>(heldParts, 1)) * encoded;
    const std::uint64_t coordinates = CoordinateBytes(options);
    const std::uint64_t encoder = EncoderBytes(options, format);
    const std::uint64_t needed = coordinates + encoder + kStackBytes + maker + held;
    if (needed <= available) return std::nullopt;
    return NotEnough(options, needed,
                     Megabytes(coordinates) + " of row and column coordinates, " + Megabytes(encoder) +
                         " for the encoder, " + Megabytes(kStackBytes) + " for the thread stacks, " +
                         Megabytes(maker) + " to make a part of " + std::to_string(partRows) + " rows and " +
                         Megabytes(held) + " for the parts waiting to be written",
                     available);
}

// Two band buffers: the workers fill one while the writer thread encodes
// the other, so the encoder's time hides behind the computation.
class BandRenderer::Pipeline {
public:
    explicit Pipeline(std::size_t bandPixels) : slots_{Slot(bandPixels), Slot(bandPixels)}
    {
        try {
            thread_ = std::jthread([this](std::stop_token stop) { writeLoop(stop); });
        } catch (const std::system_error&) {
            // No thread to be had: each band is written as it is handed over.
        }
    }
    ~Pipeline()
    {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }

    // Starts an image: its rows go to writer, width colours each.
    void begin(ImageFileWriter& writer, std::int64_t width)
    {
        std::lock_guard lock(mutex_);
        writer_ = &writer;
        width_ = width;
        failed_ = false;
    }
    // The next free buffer, once the writer has finished with it.
    std::vector<TColor>& acquire()
    {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[next_];
        changed_.wait(lock, [&] { return !slot.full; });
        return slot.colours;
    }
    // Hands the buffer from acquire() to the writer: its rows are written in
    // buffer order, or last row first when reversed.
    void submit(std::int64_t rows, bool reversed)
    {
        Slot* handed;
        {
            std::lock_guard lock(mutex_);
            handed = &slots_[next_];
            handed->rows = rows;
            handed->reversed = reversed;
            handed->full = true;
            next_ ^= 1;
        }
        if (thread_.joinable()) changed_.notify_all();
        else write(*handed);
    }
    // Waits until every band handed over is written; false if any row of
    // this image failed to write.
    bool drain()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !slots_[0].full && !slots_[1].full; });
        return !failed_;
    }
    bool failed() const { return failed_.load(); }

private:
    struct Slot {
        explicit Slot(std::size_t pixels) : colours(pixels) {}
        std::vector<TColor> colours;
        std::int64_t rows = 0;
        bool reversed = false;
        bool full = false;
    };

    void writeLoop(std::stop_token stop)
    {
        for (int current = 0;; current ^= 1) {
            Slot& slot = slots_[current];
            {
                std::unique_lock lock(mutex_);
                if (!changed_.wait(lock, stop, [&] { return slot.full; })) return;  // stopped, nothing left
            }
            write(slot);
        }
    }

    // Writes a full slot's rows and frees it.
    void write(Slot& slot)
    {
        for (std::int64_t r = 0; r < slot.rows && !failed_; ++r) {
            const std::int64_t row = slot.reversed ? slot.rows - 1 - r : r;
            if (!writer_->writeRow(slot.colours.data() + row * width_)) failed_ = true;
        }
        {
            std::lock_guard lock(mutex_);
            slot.full = false;
        }
        changed_.notify_all();
    }

    ImageFileWriter* writer_ = nullptr;
    std::int64_t width_ = 0;
    Slot slots_[2];
    int next_ = 0;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::jthread thread_;  // last: stopped and joined before the rest goes
};

BandRenderer::BandRenderer(std::int32_t width, std::int32_t height, std::int32_t bandRows)
    : width_(width), height_(height), bandRows_(std::clamp(bandRows, 1, std::max(height, 1))),
      pipeline_(std::make_unique<Pipeline>(static_cast<std::size_t>(bandRows_) * static_cast<std::size_t>(width)))
{
}

BandRenderer::~BandRenderer() = default;

StreamStatus BandRenderer::render(const RenderRequest& options, ImageFileWriter& writer,
                                  const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone)
{
    const std::int64_t width = options.width;
    const std::int64_t height = options.height;
    if (options.width != width_ || options.height != height_)
        throw std::invalid_argument("BandRenderer: an image of another size");
    ScanGrid grid;
    try {
        grid = MakeScanGrid(options.view, options.width, options.height);  // the row sums, bottom up, once
    } catch (const ArithmeticFault&) {
        return StreamStatus::Fault;
    }
    if (grid.fault) return StreamStatus::Fault;  // the scan would stop there: no complete image

    const ScanOptions scanOptions{options.threads, &cancel, &pixelsDone};
    Pipeline& pipeline = *pipeline_;
    pipeline.begin(writer, width);

    // Scan order counts rows from the bottom. A top-down file takes the
    // bands from the top, a bottom-up one from the bottom.
    StreamStatus status = StreamStatus::Done;
    ForEachRowBand(height, bandRows_, !writer.bottomUp(), [&](const RowBand& rows) {
        std::vector<TColor>& band = pipeline.acquire();
        if (pipeline.failed()) return false;
        const auto stop = ScanColours(grid, options.limit, options.kind, options.iteration, options.settings,
                                      rows.firstRow * width,
                                      std::span<TColor>(band.data(), static_cast<std::size_t>(rows.rows * width)),
                                      scanOptions);
        if (cancel.load()) status = StreamStatus::Cancelled;
        else if (stop) status = StreamStatus::Fault;
        else pipeline.submit(rows.rows, !writer.bottomUp());
        return status == StreamStatus::Done;
    });
    // Every band handed over is written (or dropped after a failure) before
    // the writer may go.
    const bool written = pipeline.drain();
    if (status != StreamStatus::Done) return status;
    if (!written) return StreamStatus::WriteError;
    return writer.finish() ? StreamStatus::Done : StreamStatus::WriteError;
}

StreamStatus RenderToWriter(const RenderRequest& options, std::int32_t bandRows, ImageFileWriter& writer,
                            const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone)
{
    BandRenderer renderer(options.width, options.height, bandRows);
    return renderer.render(options, writer, cancel, pixelsDone);
}

}  // namespace quarzblume
