// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_parts.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace quarzblume {

RowBand PartLayout::scanRows(std::int64_t part) const
{
    const std::int64_t done = part * partRows;
    // The last part takes what is left. With height 10 and partRows 4, part 2 has done = 8 and 2
    // rows: scan rows 8 and 9 for BMP, but 0 and 1 for the others, whose part 0 is scan rows 6 to
    // 9.
    const std::int64_t rows = std::min<std::int64_t>(partRows, height - done);
    // BMP holds the bottom row first, as the scan counts; the others the top row.
    return format == ImageFormat::Bmp ? RowBand{done, rows} : RowBand{height - done - rows, rows};
}

PartLayout MakePartLayout(ImageFormat format, std::int32_t width, std::int32_t height)
{
    constexpr std::int64_t kPartPixels = std::int64_t{1} << 18;
    const std::int64_t chunkRows = PngChunkRows(width);
    // As many whole chunks as fit into kPartPixels, but at least one, however wide the image. If a
    // chunk had 16 rows of 1000 pixels, 262144 / 16000 would give 16 chunks, or 256 rows.
    const std::int64_t chunks = std::max<std::int64_t>(1, kPartPixels / (chunkRows * std::max(width, 1)));
    // An image lower than that becomes a single part. The lower bound of 1 keeps count() from
    // dividing by zero.
    const std::int64_t rows = std::min<std::int64_t>(chunks * chunkRows, std::max(height, 1));
    return {format, width, height, static_cast<std::int32_t>(rows)};
}

PartMaker::PartMaker(const RenderRequest& request, ImageFormat format)
    : request_(request), layout_(MakePartLayout(format, request.width, request.height))
{
    try {
        grid_ = MakeScanGrid(request.view, request.width, request.height);
    } catch (const ArithmeticFault&) {
        // Setting any value makes faultsAtOnce() true, so make() then turns down every part.
        grid_.fault = 0;
    }
    // Both buffers are sized for a full part; a shorter last part uses only their beginning.
    colours_.resize(std::size_t(layout_.partRows) * std::size_t(request.width));
    packed_.resize(std::size_t(layout_.partRows) * FileRowBytes(format, request.width));
}

bool PartMaker::make(std::int64_t part, EncodedPart& out, const std::atomic<bool>* cancel,
                     std::atomic<std::int64_t>* pixelsDone)
{
    if (faultsAtOnce()) return false;
    const std::int64_t width = request_.width;
    const RowBand rows = layout_.scanRows(part);
    const ScanOptions options{request_.threads, cancel, pixelsDone};
    // A true result means the scan stopped. cancel is read once more afterwards, so a part is also
    // given up when the flag was set late. Until then out is untouched.
    if (ScanColours(grid_, request_.limit, request_.kind, request_.iteration, request_.settings, rows.firstRow * width,
                    std::span<TColor>(colours_.data(), std::size_t(rows.rows * width)), options) ||
        (cancel && cancel->load()))
        return false;

    // The scan filled the rows bottom up; BMP wants them so, the others top down.
    const ImageFormat format = layout_.format;
    const std::size_t rowBytes = FileRowBytes(format, request_.width);
    for (std::int64_t r = 0; r < rows.rows; ++r) {
        // With 4 rows in the part, file row 0 comes from scan row 3 unless the format is BMP.
        const std::int64_t scanRow = format == ImageFormat::Bmp ? r : rows.rows - 1 - r;
        PackFileRow(format, colours_.data() + scanRow * width, request_.width, packed_.data() + r * rowBytes);
    }
    out.bytes.clear();
    out.adler = 1;
    out.length = 0;
    if (format != ImageFormat::Png) {
        out.bytes.assign(packed_.begin(), packed_.begin() + std::ptrdiff_t(rows.rows * rowBytes));
        return true;
    }
    const std::int32_t chunkRows = PngChunkRows(request_.width);
    // Parts begin on chunk boundaries, so chunks are cut at the same rows as when the image is
    // written in one run; only the image's last chunk may be short.
    for (std::int64_t r = 0; r < rows.rows; r += chunkRows) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(chunkRows, rows.rows - r));
        encoder_.encode(packed_.data() + r * rowBytes, n, request_.width, chunk_);
        AppendPngChunk(chunk_, out.bytes);
        out.adler = CombinePngAdler(out.adler, chunk_);
        out.length += chunk_.length;
    }
    return true;
}

namespace {

// Runs a zlib stream over all of in into out (grown as needed), in pieces
// that zlib's unsigned counts can hold; step is deflate or inflate.
template <typename Step>
int Stream(z_stream& z, const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out, Step step)
{
    std::size_t used = 0, done = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // Growing may move the buffer, which is why next_out is computed afresh on each pass.
        if (out.size() - done < 64) out.resize(std::max<std::size_t>(out.size() * 2, 4096));
        const std::size_t inPiece = std::min<std::size_t>(size - used, UINT_MAX);
        const std::size_t outPiece = std::min<std::size_t>(out.size() - done, UINT_MAX);
        z.next_in = const_cast<std::uint8_t*>(in + used);
        z.avail_in = static_cast<uInt>(inPiece);
        z.next_out = out.data() + done;
        z.avail_out = static_cast<uInt>(outPiece);
        // Z_FINISH may be given only once the rest of the input is in this piece; before that more
        // input follows.
        status = step(used + inPiece == size ? Z_FINISH : Z_NO_FLUSH);
        used += inPiece - z.avail_in;
        done += outPiece - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_out == 0) status = Z_OK;  // room was short: more comes
    }
    out.resize(done);
    return status;
}

}  // namespace

std::vector<std::uint8_t> Squeeze(const std::vector<std::uint8_t>& bytes)
{
    z_stream z{};
    // Level 1 favours speed over size.
    if (deflateInit(&z, 1) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> out(bytes.size() / 4 + 64);
    const int status = Stream(z, bytes.data(), bytes.size(), out, [&](int flush) { return deflate(&z, flush); });
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("cannot compress a part");
    return out;
}

std::optional<std::vector<std::uint8_t>> Expand(const std::uint8_t* data, std::size_t size, std::uint64_t expanded)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    // The 64 spare bytes keep Stream from growing the buffer when the data has the expected size,
    // as it grows only below 64 free bytes.
    std::vector<std::uint8_t> out(expanded + 64);
    const int status = Stream(z, data, size, out, [&](int) { return inflate(&z, Z_NO_FLUSH); });
    inflateEnd(&z);
    // Input that is cut short ends in Z_BUF_ERROR with room left, so it never reaches Z_STREAM_END
    // and gives nothing.
    if (status != Z_STREAM_END || out.size() != expanded) return std::nullopt;
    return out;
}

}  // namespace quarzblume
