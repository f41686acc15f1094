// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/video_film.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/faults.h"
#include "output/part_sink.h"

namespace quarzblume {

namespace {

// A frame of the video at the end of the road every image takes: its parts
// come as a PPM file's (the parts' rows packed, the top row first), are
// unpacked into the frame's colours in scan order (the bottom row first),
// and the frame goes to the encoder once all of them are in.
class VideoFrame : public PartSink {
public:
    VideoFrame(VideoFile& video, const PartLayout& layout, std::vector<TColor>& frame)
        : video_(video), layout_(layout), frame_(frame)
    {
    }

    std::optional<Outcome> begin(std::atomic<std::int64_t>&) override
    {
        frame_.resize(std::size_t(layout_.width) * std::size_t(layout_.height));
        return std::nullopt;
    }
    std::int64_t parts() const override { return parts_; }
    bool append(const EncodedPart& part) override
    {
        const RowRange rows = layout_.scanRows(parts_);
        const std::size_t width = std::size_t(layout_.width);
        const std::size_t rowBytes = FileRowBytes(layout_.format, layout_.width);
        for (std::int64_t r = 0; r < rows.rows; ++r) {
            const std::uint8_t* packed = part.bytes.data() + std::size_t(r) * rowBytes;
            TColor* colours = frame_.data() + std::size_t(rows.firstRow + layout_.scannedRowAt(rows, r)) * width;
            for (std::size_t x = 0; x < width; ++x)
                colours[x] = TColor{packed[3 * x]} | TColor{packed[3 * x + 1]} << 8 | TColor{packed[3 * x + 2]} << 16;
        }
        ++parts_;
        return true;
    }
    void note() override {}
    Outcome failed() const override { return video_.failure(); }
    void stopped(const Outcome&) override {}
    Outcome finish() override { return video_.add(frame_) ? Outcome() : video_.failure(); }

private:
    VideoFile& video_;
    PartLayout layout_;
    std::vector<TColor>& frame_;
    std::int64_t parts_ = 0;
};

}  // namespace

FilmOutcome RenderVideoFilm(const VideoFilmJob& job, const std::atomic<bool>& cancel,
                            std::atomic<std::int64_t>& pixelsDone)
{
    FilmOutcome outcome;
    outcome.video = true;
    const RenderRequest& first = job.film.first;
    std::unique_ptr<VideoFile> video =
        VideoFile::Create(job.path, first.width, first.height, job.settings, outcome.last);
    if (!video) return outcome;
    std::vector<TColor> frame;
    const OpenPartSink open = [&](const PartLayout& layout, Outcome&) -> std::unique_ptr<PartSink> {
        return std::make_unique<VideoFrame>(*video, layout, frame);
    };
    const FilmFrames at = PlanFrames(job.film);
    for (std::int32_t k = 0; k < job.film.frames; ++k) {
        std::optional<Outcome> stopped;
        try {
            const Outcome drawn =
                cancel.load() ? Outcome::Cancel()
                              : RenderImageInto(ImageJob(FrameRequest(job.film, at, k), ImageFormat::Ppm, job.path),
                                                open, nullptr, cancel, pixelsDone);
            if (!drawn.done()) stopped = drawn;
        } catch (const ArithmeticFault& fault) {
            stopped = Outcome::Faulted(fault.kind());
        } catch (const std::bad_alloc&) {
            stopped = Outcome(Outcome::End::NoMemory);
        }
        if (stopped) {
            outcome.last = *stopped;
            outcome.frame = k;
            outcome.name = job.path;
            return outcome;  // the video is dropped: no file
        }
        outcome.drawn.push_back(k);
    }
    outcome.last = video->finish();
    return outcome;
}

}  // namespace quarzblume
