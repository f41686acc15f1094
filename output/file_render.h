// SPDX-License-Identifier: GPL-3.0-or-later
// One image into one file, the way every program here writes one: the
// memory plan, a safe output (the file appears only when complete), the
// format's writer and the banded render.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "output/image_file.h"
#include "output/render_request.h"
#include "output/safe_output.h"
#include "output/stream_render.h"

namespace quarzblume {

struct FileRenderOutcome {
    enum Status { Done, Refused, Fault, Cancelled, WriteError };
    Status status = Done;
    int exitStatus = 0;   // what a command-line program exits with (not for Cancelled)
    int error = 0;        // the errno behind a refusal or write error, 0 when there is none
    std::string message;  // what went wrong, in English; empty when done or cancelled
    OutputFault fault = OutputFault::None;  // what stood in the way of the file, when that was it
};

// The outcome of an output that could not be made or put in place.
FileRenderOutcome Refusal(const OutputError& error, FileRenderOutcome::Status status = FileRenderOutcome::Refused);

// "message: the reason for error" (strerror), or the message alone for 0.
std::string WithReason(const std::string& message, int error);

// Writes request (with its plan's band rows) into path in format. Nothing
// is left at path's folder unless the outcome is Done. cancel and
// pixelsDone as for RenderToWriter.
FileRenderOutcome RenderToFile(const RenderRequest& request, std::int32_t bandRows, const std::string& path,
                               ImageFormat format, const std::atomic<bool>& cancel,
                               std::atomic<std::int64_t>& pixelsDone);

// The same with a band renderer of the request's width, which serves one
// image after another.
FileRenderOutcome RenderToFile(const RenderRequest& request, BandRenderer& renderer, const std::string& path,
                               ImageFormat format, const std::atomic<bool>& cancel,
                               std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
