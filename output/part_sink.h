// SPDX-License-Identifier: GPL-3.0-or-later
// Where the parts of one image go, in file order, at the end of the one
// road every image takes (image_render.h): an image's own file (the ordered
// writer, ordered_file.h) or a frame of a video (video_film.h). The road
// before it, the memory plan, the parts made here and by helpers and their
// order, is the same for both.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "output/image_render.h"
#include "output/made_part.h"

namespace quarzblume {

class PartSink {
public:
    virtual ~PartSink() = default;
    // Begins the image: after the parts it holds already (a resumed file),
    // whose pixels are counted in progress. A failed write's outcome when
    // it cannot.
    virtual std::optional<Outcome> begin(std::atomic<std::int64_t>& progress) = 0;
    // The parts in so far.
    virtual std::int64_t parts() const = 0;
    // Appends the next part in order; false with errno set when it fails.
    virtual bool append(const EncodedPart& part) = 0;
    // Keeps account of how far it got (at most about a second behind).
    virtual void note() = 0;
    // The outcome of an append that failed just now.
    virtual Outcome failed() const = 0;
    // The parts stopped with outcome (done or not), before finish().
    virtual void stopped(const Outcome& outcome) = 0;
    // Every part is in: ends the image.
    virtual Outcome finish() = 0;
};

// Makes the sink of job's image once its parts are laid out; null, with
// why in refused, when it cannot be begun.
using OpenPartSink = std::function<std::unique_ptr<PartSink>(const PartLayout& layout, Outcome& refused)>;

// Renders job's image into the sink open makes: the one road, which
// RenderImage takes with the image's own file (job.path, job.resumeKey,
// the texts are the sink's: the road asks job for the request, the format
// and partMade).
Outcome RenderImageInto(const ImageJob& job, const OpenPartSink& open, PartHelpers* helpers,
                        const std::atomic<bool>& cancel, std::atomic<std::int64_t>& progress);

}  // namespace quarzblume
