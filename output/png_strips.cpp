// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/png_strips.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "output/zlib_feed.h"

namespace quarzblume {

namespace {

// A strip's filtered rows stay within this many bytes where a row allows
// it, and it holds at most kMaxStripRows rows (see the README's measurement
// of file size against speed).
constexpr std::uint64_t kStripBytes = std::uint64_t{4} << 20;
constexpr std::int32_t kMaxStripRows = 64;
// The fast level: fractal images compress well enough with it.
constexpr int kLevel = 3;

void PutBigEndian(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// One PNG chunk of a type and data, framed (its length and type before the
// data, its CRC after), appended to bytes.
void AppendChunk(std::vector<std::uint8_t>& bytes, const char (&type)[5], const std::uint8_t* data, std::size_t length)
{
    std::uint8_t head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0) crc = crc32_z(crc, data, length);  // (a null buffer would restart the CRC)
    std::uint8_t tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
    bytes.insert(bytes.end(), std::begin(head), std::end(head));
    if (length > 0) bytes.insert(bytes.end(), data, data + length);
    bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
}

}  // namespace

std::int32_t PngStripRows(std::int32_t width)
{
    const std::uint64_t rowBytes = std::uint64_t(std::max(width, 1)) * 3 + 1;
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(kStripBytes / rowBytes, 1, kMaxStripRows));
}

PngStripEncoder::PngStripEncoder() : stream_(std::make_unique<z_stream>())
{
    if (deflateInit2(stream_.get(), kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
}

PngStripEncoder::~PngStripEncoder()
{
    deflateEnd(stream_.get());
}

void PngStripEncoder::encode(const std::uint8_t* rgb, std::int32_t rows, std::int32_t width, PngStrip& strip)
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

    strip.length = filtered_.size();
    strip.adler = static_cast<std::uint32_t>(adler32_z(1, filtered_.data(), filtered_.size()));
    z_stream& z = *stream_;
    deflateReset(&z);  // a stream of its own: the same bytes as a fresh compressor's
    strip.deflated.clear();
    strip.deflated.reserve(deflateBound(&z, filtered_.size()) + 64);
    if (FeedZlib(z, filtered_.data(), filtered_.size(), strip.deflated, Z_SYNC_FLUSH,
                 [&](int flush) { return deflate(&z, flush); }) != Z_OK)
        throw std::bad_alloc();  // deflate fails only for want of memory
}

void AppendPngStrip(const PngStrip& strip, std::vector<std::uint8_t>& bytes)
{
    // In IDAT chunks of at most 1 GiB: a PNG chunk holds less than 2 GiB.
    constexpr std::size_t kMostIdat = std::size_t{1} << 30;
    for (std::size_t at = 0; at < strip.deflated.size(); at += kMostIdat)
        AppendChunk(bytes, "IDAT", strip.deflated.data() + at, std::min(kMostIdat, strip.deflated.size() - at));
}

std::uint32_t CombinePngAdler(std::uint32_t sofar, std::uint32_t adler, std::uint64_t length)
{
    return static_cast<std::uint32_t>(adler32_combine64(sofar, adler, static_cast<z_off64_t>(length)));
}

std::vector<std::uint8_t> PngStartBytes(std::int32_t width, std::int32_t height, const std::vector<PngText>& texts)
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
    for (const PngText& text : texts) AppendPngText(text, bytes);
    AppendChunk(bytes, "IDAT", kZlibHeader, sizeof kZlibHeader);
    return bytes;
}

std::vector<std::uint8_t> PngEndBytes(std::uint32_t adler)
{
    // The last block of the stream (an empty fixed one), then the checksum.
    std::uint8_t end[6] = {0x03, 0x00};
    PutBigEndian(end + 2, adler);
    std::vector<std::uint8_t> bytes;
    AppendChunk(bytes, "IDAT", end, sizeof end);
    AppendChunk(bytes, "IEND", nullptr, 0);
    return bytes;
}

}  // namespace quarzblume
