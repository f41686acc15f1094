// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the parts of one image: scans a part's pixels, then packs its rows
// as the file holds them and encodes them into the file's very bytes. The
// two steps run on different threads, one part apart, so that encoding
// hides behind the next part's scan (local_parts.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/deep_scan.h"
#include "engine/scan.h"
#include "engine/worker_pool.h"
#include "output/made_part.h"
#include "output/part_layout.h"
#include "output/png_strips.h"
#include "output/render_request.h"

namespace quarzblume {

// What one encoding thread holds of its own: the packed rows and the PNG
// encoder with its strip.
struct PartEncoder {
    std::vector<std::uint8_t> packed;
    PngStripEncoder png;
    PngStrip strip;
};

class PartMaker {
public:
    // The image's coordinates are worked out once, here.
    PartMaker(const RenderRequest& request, const PartLayout& layout);

    const PartLayout& layout() const { return layout_; }
    // The scan's worker threads as asked (0: one per core).
    int threads() const { return request_.threads; }
    // The arithmetic fault that ends the image before its first pixel (a
    // coordinate left the finite range): then no part can be made.
    std::optional<FaultKind> faultAtOnce() const { return faultAtOnce_; }

    // Scans part p into colours (resized to fit). Where the scan stopped
    // short: a fault in the part, or cancel.
    std::optional<ScanStop> scan(std::int64_t part, std::vector<TColor>& colours, const std::atomic<bool>* cancel,
                                 std::atomic<std::int64_t>* progress) const;
    // Packs and encodes the colours scan() made of part p into out, in
    // with's buffers: any number of threads at once, each with its own.
    void encode(std::int64_t part, const std::vector<TColor>& colours, EncodedPart& out, PartEncoder& with) const;

private:
    // Scans samples_'s pixels first, first + 1, ... on the image's road.
    std::optional<ScanStop> scanRange(std::int64_t first, std::span<TColor> out, const ScanOptions& options) const;
    // Scans the samples of an anti-aliased part, a few rows at a time.
    std::optional<ScanStop> scanSamples(const RowRange& rows, std::vector<TColor>& colours,
                                        const std::atomic<bool>* cancel, std::atomic<std::int64_t>* progress) const;

    RenderRequest request_;
    Picture samples_;  // the picture scanned: request_ at antialias times its size
    PartLayout layout_;
    ScanGrid grid_;    // samples_'s coordinates
    std::optional<FaultKind> faultAtOnce_;
    // The deep road's reference, made at the first scan, where the image
    // takes that road.
    std::optional<DeepPicture> deepSamples_;
    mutable std::mutex referenceMaking_;
    mutable std::shared_ptr<const DeepReference> reference_;
    // The scan's workers, kept for all the parts (the scan runs on one
    // thread at a time).
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace quarzblume
