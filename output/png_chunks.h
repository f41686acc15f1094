// SPDX-License-Identifier: GPL-3.0-or-later
// PNG image data in independent pieces. The rows are filtered and deflated
// in chunks of a fixed number of rows, a number that depends on the image's
// width alone. Each chunk is a deflate stream of its own that ends in a sync
// flush; its first row is filtered "sub" (which needs no row before it) and
// every other row "up". So chunks can be made anywhere (on any thread, on
// another machine) and joined in order, their checksums combined: the
// file's bytes depend on the image alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct z_stream_s;

namespace quarzblume {

// Rows a chunk holds (the last chunk of an image may hold fewer).
std::int32_t PngChunkRows(std::int32_t width);

struct PngChunk {
    std::vector<std::uint8_t> deflated;  // raw deflate data, ending in a sync flush
    std::uint32_t adler = 1;             // Adler-32 of the filtered rows
    std::uint64_t length = 0;            // how many bytes the filtered rows have
};

// Filters and deflates rows of packed RGB bytes (3 * width a row), chunk
// after chunk, with its buffers and compressor set up once.
class PngChunkEncoder {
public:
    PngChunkEncoder();
    ~PngChunkEncoder();
    PngChunkEncoder(const PngChunkEncoder&) = delete;
    PngChunkEncoder& operator=(const PngChunkEncoder&) = delete;

    // Makes chunk (whose buffer is reused) of the rows.
    void encode(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width, PngChunk& chunk);

private:
    std::unique_ptr<z_stream_s> stream_;
    std::vector<std::uint8_t> filtered_;
};

// One chunk made on its own.
PngChunk DeflatePngRows(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width);

// The file around the chunks: the signature, the header and the start of
// the compressed data; each chunk as image data; then the end of the data
// with the combined checksum. The writers return false when the file
// refused a write.
std::vector<std::uint8_t> PngStartBytes(std::int32_t width, std::int32_t height);
bool WritePngChunk(std::FILE* file, const PngChunk& chunk);
// The bytes WritePngChunk writes, appended to bytes.
void AppendPngChunk(const PngChunk& chunk, std::vector<std::uint8_t>& bytes);
// adler: every chunk's checksum combined, in order (CombinePngAdler).
bool WritePngEnd(std::FILE* file, std::uint32_t adler);

// The checksum of the data so far followed by a chunk's.
std::uint32_t CombinePngAdler(std::uint32_t sofar, const PngChunk& chunk);

}  // namespace quarzblume
