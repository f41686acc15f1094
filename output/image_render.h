// SPDX-License-Identifier: GPL-3.0-or-later
// One image into one file, the one road every program takes: the memory
// plan, a safe output (the file appears only when complete, or is kept to
// resume), the parts made in this process and by helpers (other
// processes, part_helpers.h), and the ordered writer. At most a
// window of parts is ever out beyond the first one not yet written, so
// memory stays bounded whatever the image's size.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/made_part.h"
#include "output/memory_plan.h"
#include "output/outcome.h"
#include "output/part_helpers.h"
#include "output/partial_file.h"
#include "output/png_texts.h"

namespace quarzblume {

// The program that makes a file, as its PNG says (a renderer, unless the
// window says otherwise).
inline constexpr char kRendererSoftware[] = "quarzblume-render " QUARZBLUME_VERSION;

struct ImageJob {
    ImageJob(const RenderRequest& image, ImageFormat fileFormat, std::string file)
        : request(image), format(fileFormat), path(std::move(file))
    {
    }

    RenderRequest request;
    ImageFormat format = ImageFormat::Png;
    std::string path;       // "-" for standard output
    std::string resumeKey;  // not empty: keep a partial file under this key, and take it up again
    std::function<void(const PartialNotTaken&)> notTaken;  // told why a partial file found was not taken up
    std::string software = kRendererSoftware;
    std::vector<PngText> extraTexts;  // a PNG's texts after its recipe
    // Told of every part made (here or by helpers), before it is written.
    std::function<void(const PartLayout&, const MadePart&)> partMade;
};

// The texts a PNG of request carries: the program, the recipe, and extra.
std::vector<PngText> ImageTexts(const RenderRequest& request, const std::string& software,
                                const std::vector<PngText>& extra = {});

// Renders job into its file. A fault, a write error or cancel leaves
// nothing (without resume) or the partial file and its note (with resume,
// for anything but a fault). helpers may be null. progress counts the
// pixels finished.
Outcome RenderImage(const ImageJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                    std::atomic<std::int64_t>& progress);

}  // namespace quarzblume
