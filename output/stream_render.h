// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an image band by band into a file writer, so that memory stays
// bounded whatever the image's height: each band of rows is computed on all
// cores and handed to the writer as soon as the bands before it are.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "output/image_file.h"
#include "output/render_request.h"

namespace quarzblume {

enum class StreamStatus { Done, Fault, Cancelled, WriteError };

// Rows per band when none is asked for: about a million pixels.
std::int32_t DefaultBandRows(std::int32_t width);

// What a render needs in memory, worked out before it starts: a fixed part
// (the coordinates of every row and column, also split into doubles, the
// encoder's rows and two bands of one row each) and bands of as many rows as the budget allows.
struct MemoryPlan {
    std::int32_t bandRows = 1;
    std::string note;             // to say on stderr: the band rows asked for were cut
    std::string refusal;          // why the request cannot be held at all
    std::uint64_t needed = 0;     // with a refusal: the bytes it needs at the least,
    std::uint64_t available = 0;  // and the bytes that can be had
};

// A band holds at most this much, whatever --band-rows asks for.
inline constexpr std::uint64_t kBandBudgetBytes = std::uint64_t{256} << 20;

MemoryPlan PlanMemory(const RenderRequest& options, ImageFormat format, std::uint64_t available);

// What a render part by part needs: the coordinates, the encoder, a part
// being made of partRows rows and heldParts encoded parts waiting to be
// written. Why it cannot be held, or nothing when it can.
std::optional<std::string> PlanPartMemory(const RenderRequest& options, ImageFormat format, std::int32_t partRows,
                                          std::int64_t heldParts, std::uint64_t available);

// The memory this process may still take: the least of the physical memory
// and the headroom under its address-space and data limits.
std::uint64_t AvailableMemory();

// Renders images of one size band by band into file writers. What it needs
// is set up once and serves every image (the frames of a film, say): two
// band buffers and the encoder's thread. Bands hold bandRows rows (at most
// the height).
class BandRenderer {
public:
    BandRenderer(std::int32_t width, std::int32_t height, std::int32_t bandRows);
    ~BandRenderer();
    BandRenderer(const BandRenderer&) = delete;
    BandRenderer& operator=(const BandRenderer&) = delete;

    // As RenderToWriter, for an image of this renderer's size.
    StreamStatus render(const RenderRequest& options, ImageFileWriter& writer, const std::atomic<bool>& cancel,
                        std::atomic<std::int64_t>& pixelsDone);

private:
    class Pipeline;
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t bandRows_;
    std::unique_ptr<Pipeline> pipeline_;
};

// Every pixel is the one ScanView draws on a surface of that size. cancel
// stops the render within milliseconds; pixelsDone counts the pixels
// finished so far, for another thread to poll.
StreamStatus RenderToWriter(const RenderRequest& options, std::int32_t bandRows, ImageFileWriter& writer,
                            const std::atomic<bool>& cancel, std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
