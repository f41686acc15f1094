// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_file.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "output/png_chunks.h"

namespace quarzblume {

namespace {

// Letters compared regardless of case (ASCII only: extensions are ASCII).
bool EndsWith(const std::string& text, const char* suffix)
{
    // Only text is lowered, so suffix must be given in lower case: "Shot.PNG" matches ".png", but
    // a suffix of ".PNG" could match nothing.
    const std::size_t n = std::strlen(suffix);
    // Without this, text.size() - n below would wrap around for a text shorter than the suffix.
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

constexpr std::uint64_t kBmpHeaderBytes = 54;

std::uint64_t BmpStride(std::int32_t width)
{
    // Rounds three bytes a pixel up to a multiple of four: width 5 gives 15, then 18 / 4 * 4 = 16,
    // while width 4 stays at 12. Widening comes before the multiplication, so a wide row cannot
    // overflow 32 bits.
    return (std::uint64_t(width) * 3 + 3) / 4 * 4;
}

std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height)
{
    // The size fields hold 32 bits and the casts below drop anything above, so SizeRefusal has to
    // be asked first.
    const std::uint64_t imageBytes = BmpStride(width) * std::uint64_t(height);
    std::vector<std::uint8_t> h(kBmpHeaderBytes, 0);
    h[0] = 'B';
    h[1] = 'M';
    // Stores the lowest byte first whatever the machine's own order, as BMP requires: 54 in four
    // bytes becomes 36 00 00 00 in hex. Bytes that no call sets stay zero, which in the
    // compression field means uncompressed.
    const auto put = [&h](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) h[std::size_t(at + i)] = std::uint8_t(value >> (8 * i));
    };
    put(2, std::uint32_t(kBmpHeaderBytes + imageBytes), 4);
    put(10, kBmpHeaderBytes, 4);
    put(14, 40, 4);  // BITMAPINFOHEADER
    put(18, std::uint32_t(width), 4);
    put(22, std::uint32_t(height), 4);  // positive: rows bottom up
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, std::uint32_t(imageBytes), 4);
    put(38, 2835, 4);  // 72 dpi
    put(42, 2835, 4);
    return h;
}

}  // namespace

std::size_t FileRowBytes(ImageFormat format, std::int32_t width)
{
    return format == ImageFormat::Bmp ? BmpStride(width) : std::size_t(width) * 3;
}

// out needs room for FileRowBytes(format, width) bytes, since the padding is written too.
void PackFileRow(ImageFormat format, const TColor* row, std::int32_t width, std::uint8_t* out)
{
    const bool bgr = format == ImageFormat::Bmp;
    for (std::int32_t x = 0; x < width; ++x) {
        const TColor c = row[x];
        // Red sits in the lowest byte: 0x00102030 splits into r 0x30, g 0x20 and b 0x10, which BMP
        // stores as 10 20 30 and the others as 30 20 10.
        const std::uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        out[3 * x + 0] = bgr ? b : r;
        out[3 * x + 1] = g;
        out[3 * x + 2] = bgr ? r : b;
    }
    // BMP pads its rows to four bytes, with zeros.
    for (std::size_t i = std::size_t(width) * 3; i < FileRowBytes(format, width); ++i) out[i] = 0;
}

std::vector<std::uint8_t> ImageStartBytes(ImageFormat format, std::int32_t width, std::int32_t height)
{
    switch (format) {
    case ImageFormat::Png:
        return PngStartBytes(width, height);
    case ImageFormat::Ppm: {
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        return {header.begin(), header.end()};
    }
    case ImageFormat::Bmp:
        return BmpHeader(width, height);
    }
    return {};
}

bool WriteImageStart(ImageFormat format, std::FILE* file, std::int32_t width, std::int32_t height)
{
    const std::vector<std::uint8_t> start = ImageStartBytes(format, width, height);
    return std::fwrite(start.data(), 1, start.size(), file) == start.size();
}

bool WriteImageEnd(ImageFormat format, std::FILE* file, std::uint32_t adler)
{
    // For PPM and BMP this succeeds without touching the file, and adler is ignored.
    return format != ImageFormat::Png || WritePngEnd(file, adler);
}

namespace {

// Formats whose rows are the packed bytes as they are: PPM (RGB, top row
// first) and BMP (BGR padded to four bytes, bottom row first).
class RawRowWriter final : public ImageFileWriter {
public:
    RawRowWriter(std::FILE* file, std::int32_t width, ImageFormat format)
        : file_(file),
          width_(width),
          bmp_(format == ImageFormat::Bmp),
          packed_(FileRowBytes(format, width), 0)
    {
    }
    bool header(std::int32_t height)
    {
        // failed() always returns false, so the result is that of the write, and errno is noted
        // only when the write fell short.
        return WriteImageStart(bmp_ ? ImageFormat::Bmp : ImageFormat::Ppm, file_, width_, height) || failed();
    }
    bool bottomUp() const override { return bmp_; }
    bool writeRow(const TColor* row) override
    {
        PackFileRow(bmp_ ? ImageFormat::Bmp : ImageFormat::Ppm, row, width_, packed_.data());
        return std::fwrite(packed_.data(), 1, packed_.size(), file_) == packed_.size() || failed();
    }
    // fwrite may leave bytes in the stream's buffer, so an error such as a full disk may show only
    // at this flush.
    bool finish() override { return std::fflush(file_) == 0 || failed(); }

private:
    std::FILE* file_;
    std::int32_t width_;
    bool bmp_;
    std::vector<std::uint8_t> packed_;
};

// PNG in chunks of rows (png_chunks.h), so that the bytes of a file depend
// on the image alone, whoever computes and compresses its parts.
class PngWriter final : public ImageFileWriter {
public:
    PngWriter(std::FILE* file, std::int32_t width)
        : file_(file), width_(width), chunkRows_(PngChunkRows(width)),
          rows_(std::size_t(width) * 3 * std::size_t(chunkRows_))
    {
    }

    bool header(std::int32_t height) { return WriteImageStart(ImageFormat::Png, file_, width_, height) || failed(); }
    bool bottomUp() const override { return false; }
    bool writeRow(const TColor* row) override
    {
        PackFileRow(ImageFormat::Png, row, width_, rows_.data() + std::size_t(width_) * 3 * std::size_t(held_));
        // With chunkRows_ at 4, three calls only fill the buffer and the fourth writes all four
        // rows, so a false here may concern earlier rows too.
        return ++held_ < chunkRows_ || writeChunk();
    }
    bool finish() override
    {
        // The last, possibly short, chunk has to go out before the end, which carries the checksum
        // of all rows. A step that fails skips those after it.
        return (writeChunk() && WriteImageEnd(ImageFormat::Png, file_, adler_) && std::fflush(file_) == 0) || failed();
    }

private:
    // The rows held so far, as one chunk.
    bool writeChunk()
    {
        // When the rows written are a multiple of chunkRows_, finish() finds none held and no
        // empty chunk is made.
        if (held_ == 0) return true;
        encoder_.encode(rows_.data(), held_, width_, chunk_);
        held_ = 0;
        // Chunks have to be combined in file order, because an Adler-32 depends on the order of
        // its bytes.
        adler_ = CombinePngAdler(adler_, chunk_);
        return WritePngChunk(file_, chunk_) || failed();
    }

    std::FILE* file_;
    std::int32_t width_;
    // Must stay declared before rows_: members are initialised in declaration order, and the size
    // of rows_ is computed from this one.
    std::int32_t chunkRows_;
    std::vector<std::uint8_t> rows_;  // chunkRows_ packed rows
    std::int32_t held_ = 0;
    std::uint32_t adler_ = 1;
    PngChunkEncoder encoder_;
    PngChunk chunk_;  // its buffer serves every chunk
};

}  // namespace

std::optional<ImageFormat> FormatNamed(const std::string& name)
{
    if (name == "png") return ImageFormat::Png;
    if (name == "ppm") return ImageFormat::Ppm;
    if (name == "bmp") return ImageFormat::Bmp;
    return std::nullopt;
}

std::optional<ImageFormat> FormatOf(const std::string& path)
{
    if (EndsWith(path, ".png")) return ImageFormat::Png;
    if (EndsWith(path, ".ppm")) return ImageFormat::Ppm;
    if (EndsWith(path, ".bmp")) return ImageFormat::Bmp;
    return std::nullopt;
}

std::optional<std::string> SizeRefusal(ImageFormat format, std::int32_t width, std::int32_t height)
{
    // Comes first because a negative side would become a huge unsigned number in the sum below.
    if (width < 1 || height < 1) return "both sides must be at least 1 pixel";
    if (format == ImageFormat::Bmp && kBmpHeaderBytes + BmpStride(width) * std::uint64_t(height) > 0xFFFFFFFFull)
        return "a BMP file holds at most 4 GiB; use .png or .ppm for an image this large";
    return std::nullopt;
}

std::unique_ptr<ImageFileWriter> OpenImageWriter(ImageFormat format, std::FILE* file, std::int32_t width,
                                                 std::int32_t height)
{
    switch (format) {
    case ImageFormat::Png: {
        auto writer = std::make_unique<PngWriter>(file, width);
        // header() is not part of ImageFileWriter, so it is called while the concrete type is
        // still known.
        return writer->header(height) ? std::move(writer) : nullptr;
    }
    case ImageFormat::Ppm:
    case ImageFormat::Bmp: {
        auto writer = std::make_unique<RawRowWriter>(file, width, format);
        return writer->header(height) ? std::move(writer) : nullptr;
    }
    }
    return nullptr;
}

}  // namespace quarzblume
