// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/file_render.h"

#include <cerrno>
#include <cstring>

#include "engine/faults.h"

namespace quarzblume {

namespace {

// Renders one image to a path or to standard output and turns each way it can end into a
// FileRenderOutcome. The overload taking band rows builds a renderer and hands over to the one
// taking a renderer, which picks the destination. A shared template then opens the writer, runs
// the render and calls the destination's completion step only after every row is written. For a
// named file that step is the commit, so a fault, cancel or write error returns before it.
FileRenderOutcome Failed(FileRenderOutcome::Status status, int exitStatus, int error, std::string message)
{
    // A nonzero errno marks the fault as the system's; overflow and cancel pass 0 and so carry no
    // output fault.
    return {status, exitStatus, error, std::move(message), error ? OutputFault::System : OutputFault::None};
}

// Renders into an open file, in which the writer starts at once; complete()
// finishes the file once every row is written, and says how that went.
template <typename Complete>
FileRenderOutcome RenderInto(std::FILE* file, const std::string& shown, const RenderRequest& request,
                             BandRenderer& renderer, ImageFormat format, const std::atomic<bool>& cancel,
                             std::atomic<std::int64_t>& pixelsDone, Complete complete)
{
    // Cleared so that a leftover value from an earlier call cannot pass for the reason the writer
    // failed to open.
    errno = 0;
    const auto writer = OpenImageWriter(format, file, request.width, request.height);
    if (!writer) return Failed(FileRenderOutcome::WriteError, 1, errno, WithReason("cannot write " + shown, errno));
    switch (renderer.render(request, *writer, cancel, pixelsDone)) {
    case StreamStatus::Done:
        return complete();
    case StreamStatus::Fault:
        return Failed(FileRenderOutcome::Fault, 1, 0, FaultMessage(FaultKind::Overflow));
    case StreamStatus::Cancelled:
        return Failed(FileRenderOutcome::Cancelled, 0, 0, {});
    case StreamStatus::WriteError:
        break;
    }
    // The reason comes from the writer, because errno may have been overwritten since the failed
    // write.
    return Failed(FileRenderOutcome::WriteError, 1, writer->failure(),
                  WithReason("cannot write " + shown, writer->failure()));
}

}  // namespace

FileRenderOutcome Refusal(const OutputError& error, FileRenderOutcome::Status status)
{
    return {status, error.status, error.error, error.message, error.fault};
}

std::string WithReason(const std::string& message, int error)
{
    return error ? message + ": " + std::strerror(error) : message;
}

FileRenderOutcome RenderToFile(const RenderRequest& request, std::int32_t bandRows, const std::string& path,
                               ImageFormat format, const std::atomic<bool>& cancel,
                               std::atomic<std::int64_t>& pixelsDone)
{
    BandRenderer renderer(request.width, request.height, bandRows);
    return RenderToFile(request, renderer, path, format, cancel, pixelsDone);
}

FileRenderOutcome RenderToFile(const RenderRequest& request, BandRenderer& renderer, const std::string& path,
                               ImageFormat format, const std::atomic<bool>& cancel,
                               std::atomic<std::int64_t>& pixelsDone)
{
    // Standard output takes the image as it is made (for a pipe): there is
    // no file to hold back, so a stopped render leaves what was sent.
    if (path == "-")
        return RenderInto(stdout, "standard output", request, renderer, format, cancel, pixelsDone, [] {
            // stdout is buffered, so an error such as a full disk may show only at this flush;
            // without it such a render would count as done.
            if (std::fflush(stdout) == 0) return FileRenderOutcome{};
            return Failed(FileRenderOutcome::WriteError, 1, errno, WithReason("cannot write standard output", errno));
        });
    OutputError refused;
    // Made before any row is computed, so an unusable path is refused at once. That refusal keeps
    // the default status Refused, while a commit that fails after the render is reported as
    // WriteError.
    const auto output = SafeOutput::Create(path, refused);
    if (!output) return Refusal(refused);
    return RenderInto(output->file(), path, request, renderer, format, cancel, pixelsDone, [&] {
        OutputError failed;
        if (output->commit(failed)) return FileRenderOutcome{};
        return Refusal(failed, FileRenderOutcome::WriteError);
    });
}

}  // namespace quarzblume
