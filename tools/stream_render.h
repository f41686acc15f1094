// Renders an image band by band into a file writer, so that memory stays
// bounded whatever the image's height: each band of rows is computed on all
// cores and handed to the writer as soon as the bands before it are.
#pragma once

#include <atomic>
#include <cstdint>

#include "tools/image_file.h"
#include "tools/render_options.h"

namespace quarzblume {

enum class StreamStatus { Done, Fault, Cancelled, WriteError };

// Rows per band when none is asked for: about a million pixels.
std::int32_t DefaultBandRows(std::int32_t width);

// Every pixel is the one ScanView draws on a surface of that size. cancel
// stops the render within milliseconds; pixelsDone counts the pixels
// finished so far, for another thread to poll.
StreamStatus RenderToWriter(const RenderOptions& options, ImageFileWriter& writer, const std::atomic<bool>& cancel,
                            std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
