#include "tools/stream_render.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/faults.h"
#include "engine/scan.h"

namespace quarzblume {

std::int32_t DefaultBandRows(std::int32_t width)
{
    return std::max<std::int32_t>(1, (1 << 20) / std::max<std::int32_t>(width, 1));
}

namespace {

// Two band buffers: the workers fill one while the writer thread encodes
// the other, so the encoder's time hides behind the computation.
class BandPipeline {
public:
    BandPipeline(ImageFileWriter& writer, std::size_t bandPixels, std::int64_t width)
        : writer_(writer), width_(width), slots_{Slot(bandPixels), Slot(bandPixels)}, thread_([this] { writeLoop(); })
    {
    }
    ~BandPipeline() { close(); }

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
        {
            std::lock_guard lock(mutex_);
            Slot& slot = slots_[next_];
            slot.rows = rows;
            slot.reversed = reversed;
            slot.full = true;
            next_ ^= 1;
        }
        changed_.notify_all();
    }
    // Waits for every band handed over; false if any row failed to write.
    bool close()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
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

    void writeLoop()
    {
        for (int current = 0;; current ^= 1) {
            Slot& slot = slots_[current];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slot.full || closing_; });
                if (!slot.full) return;
            }
            for (std::int64_t r = 0; r < slot.rows && !failed_; ++r) {
                const std::int64_t row = slot.reversed ? slot.rows - 1 - r : r;
                if (!writer_.writeRow(slot.colours.data() + row * width_)) failed_ = true;
            }
            {
                std::lock_guard lock(mutex_);
                slot.full = false;
            }
            changed_.notify_all();
        }
    }

    ImageFileWriter& writer_;
    std::int64_t width_;
    Slot slots_[2];
    int next_ = 0;
    bool closing_ = false;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace

StreamStatus RenderToWriter(const RenderOptions& options, ImageFileWriter& writer, const std::atomic<bool>& cancel,
                            std::atomic<std::int64_t>& pixelsDone)
{
    const std::int64_t width = options.width;
    const std::int64_t height = options.height;
    ScanGrid grid;
    try {
        grid = MakeScanGrid(options.view, options.width, options.height);  // the row sums, bottom up, once
    } catch (const ArithmeticFault&) {
        return StreamStatus::Fault;
    }
    if (grid.fault) return StreamStatus::Fault;  // the scan would stop there: no complete image

    const std::int64_t bandRows = options.bandRows > 0 ? options.bandRows : DefaultBandRows(options.width);
    const ScanOptions scanOptions{options.threads, &cancel, &pixelsDone};
    BandPipeline pipeline(writer, static_cast<std::size_t>(std::min(bandRows, height) * width), width);

    // Scan order counts rows from the bottom. A top-down file takes the
    // bands from the top, a bottom-up one from the bottom.
    for (std::int64_t done = 0; done < height;) {
        const std::int64_t rows = std::min(bandRows, height - done);
        const std::int64_t firstRowFromBottom = writer.bottomUp() ? done : height - done - rows;
        std::vector<TColor>& band = pipeline.acquire();
        if (pipeline.failed()) break;
        const auto stop = ScanColours(grid, options.limit, options.kind, options.iteration, options.settings,
                                      firstRowFromBottom * width,
                                      std::span<TColor>(band.data(), static_cast<std::size_t>(rows * width)),
                                      scanOptions);
        if (cancel.load()) return StreamStatus::Cancelled;
        if (stop) return StreamStatus::Fault;
        pipeline.submit(rows, !writer.bottomUp());
        done += rows;
    }
    if (!pipeline.close()) return StreamStatus::WriteError;
    return writer.finish() ? StreamStatus::Done : StreamStatus::WriteError;
}

}  // namespace quarzblume
