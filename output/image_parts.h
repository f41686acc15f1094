// SPDX-License-Identifier: GPL-3.0-or-later
// An image cut into parts: runs of whole rows in the order the file holds
// them, each of which can be computed, packed and encoded on its own (on
// any thread, in any process, on any machine) and appended to the file in
// order. A part's rows are a whole number of PNG chunks, so a file's bytes
// never depend on who made which part.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scan.h"
#include "output/image_file.h"
#include "output/png_chunks.h"
#include "output/render_request.h"

namespace quarzblume {

// How an image of a format and size falls into parts: partRows rows each
// (the last may hold fewer), in file order.
struct PartLayout {
    ImageFormat format = ImageFormat::Png;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t partRows = 1;

    std::int64_t count() const { return (std::int64_t{height} + partRows - 1) / partRows; }
    // The rows of part p in scan order (counted from the bottom row).
    RowBand scanRows(std::int64_t part) const;
};

// Parts of whole PNG chunks, of about a quarter million pixels: enough
// parts to even out the cost between ranks, few enough to send cheaply.
// The layout depends on the format and size alone.
PartLayout MakePartLayout(ImageFormat format, std::int32_t width, std::int32_t height);

// A part as the file holds it: its bytes, and for PNG the checksum and
// length of its filtered rows, for the combined checksum at the end.
struct EncodedPart {
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 1;
    std::uint64_t length = 0;
};

// Computes parts of one image and encodes them, with its coordinates,
// colour buffer and compressor set up once.
class PartMaker {
public:
    PartMaker(const RenderRequest& request, ImageFormat format);

    const PartLayout& layout() const { return layout_; }
    // Whether the image faults before its first pixel (a coordinate left
    // the finite range): then no part can be made.
    bool faultsAtOnce() const { return grid_.fault.has_value(); }
    // Makes part p into out. False when the scan stopped: an arithmetic
    // fault in the part, or cancel.
    bool make(std::int64_t part, EncodedPart& out, const std::atomic<bool>* cancel,
              std::atomic<std::int64_t>* pixelsDone);

private:
    RenderRequest request_;
    PartLayout layout_;
    ScanGrid grid_;
    std::vector<TColor> colours_;
    std::vector<std::uint8_t> packed_;
    PngChunkEncoder encoder_;
    PngChunk chunk_;
};

// Bytes squeezed for the way between processes (PPM and BMP parts are raw
// rows), and back; Expand gives nothing for data that is not such bytes of
// that size.
std::vector<std::uint8_t> Squeeze(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> Expand(const std::uint8_t* data, std::size_t size, std::uint64_t expanded);

}  // namespace quarzblume
