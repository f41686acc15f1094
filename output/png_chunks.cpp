// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace quarzblume {

namespace {

// A chunk's filtered rows stay within this many bytes where a row allows
// it, and it holds at most kMaxChunkRows rows (see the README's measurement
// of file size against speed).
constexpr std::uint64_t kChunkBytes = std::uint64_t{4} << 20;
constexpr std::int32_t kMaxChunkRows = 64;
// The fast level: fractal images compress well enough with it.
constexpr int kLevel = 3;

void PutBigEndian(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// A PNG chunk's frame around its data: the length and type before it, the
// CRC after it.
void FrameChunk(const char (&type)[5], const std::uint8_t* data, std::size_t length, std::uint8_t (&head)[8],
                std::uint8_t (&tail)[4])
{
    PutBigEndian(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0) crc = crc32_z(crc, data, length);  // (a null buffer would restart the CRC)
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
}

// Writes a framed chunk.
bool WriteFramed(std::FILE* file, const std::uint8_t (&head)[8], const std::uint8_t* data, std::size_t length,
                 const std::uint8_t (&tail)[4])
{
    return std::fwrite(head, 1, 8, file) == 8 && (length == 0 || std::fwrite(data, 1, length, file) == length) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// One PNG chunk of a type and data.
bool WriteChunk(std::FILE* file, const char (&type)[5], const std::uint8_t* data, std::size_t length)
{
    std::uint8_t head[8], tail[4];
    FrameChunk(type, data, length, head, tail);
    return WriteFramed(file, head, data, length, tail);
}

// Appends a framed chunk to bytes.
void AppendFramed(std::vector<std::uint8_t>& bytes, const std::uint8_t (&head)[8], const std::uint8_t* data,
                  std::size_t length, const std::uint8_t (&tail)[4])
{
    bytes.insert(bytes.end(), std::begin(head), std::end(head));
    bytes.insert(bytes.end(), data, data + length);
    bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
}

// One PNG chunk of a type and data, appended to bytes.
void AppendChunk(std::vector<std::uint8_t>& bytes, const char (&type)[5], const std::uint8_t* data, std::size_t length)
{
    std::uint8_t head[8], tail[4];
    FrameChunk(type, data, length, head, tail);
    AppendFramed(bytes, head, data, length, tail);
}

// A chunk's data as IDATs: in pieces of at most 1 GiB when it is larger
// than one PNG chunk may hold. visit(head, data, length, tail) for each,
// until it returns false.
template <typename Visit>
bool ForEachIdat(const PngChunk& chunk, Visit visit)
{
    constexpr std::size_t kMostIdat = std::size_t{1} << 30;
    for (std::size_t at = 0; at < chunk.deflated.size(); at += kMostIdat) {
        const std::size_t length = std::min(kMostIdat, chunk.deflated.size() - at);
        std::uint8_t head[8], tail[4];
        FrameChunk("IDAT", chunk.deflated.data() + at, length, head, tail);
        if (!visit(head, chunk.deflated.data() + at, length, tail)) return false;
    }
    return true;
}

}  // namespace

std::int32_t PngChunkRows(std::int32_t width)
{
    const std::uint64_t rowBytes = std::uint64_t(std::max(width, 1)) * 3 + 1;
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(kChunkBytes / rowBytes, 1, kMaxChunkRows));
}

PngChunkEncoder::PngChunkEncoder() : stream_(std::make_unique<z_stream>())
{
    if (deflateInit2(stream_.get(), kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
}

PngChunkEncoder::~PngChunkEncoder()
{
    deflateEnd(stream_.get());
}

void PngChunkEncoder::encode(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width, PngChunk& chunk)
{
    const std::size_t stride = std::size_t(width) * 3;
    filtered_.resize(std::size_t(rows) * (stride + 1));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = rgb + std::size_t(r) * stride;
        std::uint8_t* out = filtered_.data() + std::size_t(r) * (stride + 1);
        if (r == 0) {
            out[0] = 1;  // sub: each byte less the one a pixel to its left
            for (std::size_t i = 0; i < std::min<std::size_t>(3, stride); ++i) out[1 + i] = row[i];
            for (std::size_t i = 3; i < stride; ++i) out[1 + i] = std::uint8_t(row[i] - row[i - 3]);
        } else {
            out[0] = 2;  // up: each byte less the one above
            const std::uint8_t* above = row - stride;
            for (std::size_t i = 0; i < stride; ++i) out[1 + i] = std::uint8_t(row[i] - above[i]);
        }
    }

    chunk.length = filtered_.size();
    chunk.adler = static_cast<std::uint32_t>(adler32_z(1, filtered_.data(), filtered_.size()));
    z_stream& z = *stream_;
    deflateReset(&z);  // a stream of its own: the same bytes as a fresh compressor's
    chunk.deflated.resize(deflateBound(&z, filtered_.size()) + 64);
    std::size_t in = 0, out = 0;
    int status = Z_OK;
    do {
        if (chunk.deflated.size() - out < 64) chunk.deflated.resize(chunk.deflated.size() * 2);
        // zlib counts in unsigned int: large chunks go in pieces.
        const std::size_t inPiece = std::min<std::size_t>(filtered_.size() - in, UINT_MAX);
        const std::size_t outPiece = std::min<std::size_t>(chunk.deflated.size() - out, UINT_MAX);
        z.next_in = filtered_.data() + in;
        z.avail_in = static_cast<uInt>(inPiece);
        z.next_out = chunk.deflated.data() + out;
        z.avail_out = static_cast<uInt>(outPiece);
        const bool last = in + inPiece == filtered_.size();
        status = deflate(&z, last ? Z_SYNC_FLUSH : Z_NO_FLUSH);
        in += inPiece - z.avail_in;
        out += outPiece - z.avail_out;
        if (last && z.avail_in == 0 && z.avail_out != 0) break;  // flushed
    } while (status == Z_OK || status == Z_BUF_ERROR);
    chunk.deflated.resize(out);
}

PngChunk DeflatePngRows(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width)
{
    PngChunkEncoder encoder;
    PngChunk chunk;
    encoder.encode(rgb, rows, width, chunk);
    return chunk;
}

std::uint32_t CombinePngAdler(std::uint32_t sofar, const PngChunk& chunk)
{
    return static_cast<std::uint32_t>(adler32_combine64(sofar, chunk.adler, static_cast<z_off64_t>(chunk.length)));
}

std::vector<std::uint8_t> PngStartBytes(std::int32_t width, std::int32_t height)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a sample
    header[9] = 2;  // RGB
    // A zlib stream's header: deflate with a 32 KiB window, "fast" level.
    static const std::uint8_t kZlibHeader[2] = {0x78, 0x5E};
    std::vector<std::uint8_t> bytes(std::begin(kSignature), std::end(kSignature));
    AppendChunk(bytes, "IHDR", header, sizeof header);
    AppendChunk(bytes, "IDAT", kZlibHeader, sizeof kZlibHeader);
    return bytes;
}

bool WritePngChunk(std::FILE* file, const PngChunk& chunk)
{
    return ForEachIdat(chunk, [&](const auto& head, const std::uint8_t* data, std::size_t length, const auto& tail) {
        return WriteFramed(file, head, data, length, tail);
    });
}

void AppendPngChunk(const PngChunk& chunk, std::vector<std::uint8_t>& bytes)
{
    ForEachIdat(chunk, [&](const auto& head, const std::uint8_t* data, std::size_t length, const auto& tail) {
        AppendFramed(bytes, head, data, length, tail);
        return true;
    });
}

bool WritePngEnd(std::FILE* file, std::uint32_t adler)
{
    // The last block of the stream (an empty fixed one), then the checksum.
    std::uint8_t end[6] = {0x03, 0x00};
    PutBigEndian(end + 2, adler);
    return WriteChunk(file, "IDAT", end, sizeof end) && WriteChunk(file, "IEND", nullptr, 0);
}

}  // namespace quarzblume
