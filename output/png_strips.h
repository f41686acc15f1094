// SPDX-License-Identifier: GPL-3.0-or-later
// PNG image data in independent strips. The rows are filtered and deflated
// in strips of a fixed number of rows, a number that depends on the
// image's width alone. Each strip is a deflate stream of its own that ends
// in a sync flush, written as one IDAT chunk (or a few, past 1 GiB); its
// first row is filtered "sub" (which needs no row before it) and every
// other row "up". So strips can be made anywhere (on any thread, on
// another machine) and joined in order, their checksums combined: the
// file's bytes depend on the image alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/png_texts.h"

struct z_stream_s;

namespace quarzblume {

// Rows a strip holds (the last strip of an image may hold fewer).
std::int32_t PngStripRows(std::int32_t width);

struct PngStrip {
    std::vector<std::uint8_t> deflated;  // raw deflate data, ending in a sync flush
    std::uint32_t adler = 1;             // Adler-32 of the filtered rows
    std::uint64_t length = 0;            // how many bytes the filtered rows have
};

// Filters and deflates rows of packed RGB bytes (3 * width a row), strip
// after strip, with its buffers and compressor set up once.
class PngStripEncoder {
public:
    PngStripEncoder();
    ~PngStripEncoder();
    PngStripEncoder(const PngStripEncoder&) = delete;
    PngStripEncoder& operator=(const PngStripEncoder&) = delete;

    // Makes strip (whose buffer is reused) of the rows.
    void encode(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width, PngStrip& strip);

private:
    std::unique_ptr<z_stream_s> stream_;
    std::vector<std::uint8_t> filtered_;
};

// The strip's bytes as the file holds them (its IDAT chunks), appended.
void AppendPngStrip(const PngStrip& strip, std::vector<std::uint8_t>& bytes);

// The file around the strips: the signature, the header and the start of
// the compressed data; then the end of the data with every strip's
// checksum combined in order, and the end chunk.
// Texts go between the header and the data, in the order given.
std::vector<std::uint8_t> PngStartBytes(std::int32_t width, std::int32_t height, const std::vector<PngText>& texts);
std::vector<std::uint8_t> PngEndBytes(std::uint32_t adler);

// The checksum of the data so far followed by a strip's (or a part's, of
// length filtered bytes).
std::uint32_t CombinePngAdler(std::uint32_t sofar, std::uint32_t adler, std::uint64_t length);

}  // namespace quarzblume
