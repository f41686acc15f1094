// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_file.h"

#include <cctype>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace quarzblume {

namespace {

// Letters compared regardless of case (ASCII only: extensions are ASCII).
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Rows as the files want them: RGB, or BGR for BMP.
void PackRow(const TColor* row, std::int32_t width, bool bgr, std::uint8_t* out)
{
    for (std::int32_t x = 0; x < width; ++x) {
        const TColor c = row[x];
        const std::uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        out[3 * x + 0] = bgr ? b : r;
        out[3 * x + 1] = g;
        out[3 * x + 2] = bgr ? r : b;
    }
}

constexpr std::uint64_t kBmpHeaderBytes = 54;

std::uint64_t BmpStride(std::int32_t width)
{
    return (std::uint64_t(width) * 3 + 3) / 4 * 4;
}

// Formats whose rows are the packed bytes as they are: PPM (RGB, top row
// first) and BMP (BGR padded to four bytes, bottom row first).
class RawRowWriter final : public ImageFileWriter {
public:
    RawRowWriter(std::FILE* file, std::int32_t width, ImageFormat format)
        : file_(file),
          width_(width),
          bmp_(format == ImageFormat::Bmp),
          packed_(bmp_ ? BmpStride(width) : std::size_t(width) * 3, 0)
    {
    }
    bool header(std::int32_t height) { return bmp_ ? bmpHeader(height) : ppmHeader(height); }
    bool bottomUp() const override { return bmp_; }
    bool writeRow(const TColor* row) override
    {
        PackRow(row, width_, bmp_, packed_.data());
        return std::fwrite(packed_.data(), 1, packed_.size(), file_) == packed_.size() || failed();
    }
    bool finish() override { return std::fflush(file_) == 0 || failed(); }

private:
    bool ppmHeader(std::int32_t height) { return std::fprintf(file_, "P6\n%d %d\n255\n", width_, height) > 0 || failed(); }
    bool bmpHeader(std::int32_t height)
    {
        const std::uint64_t imageBytes = BmpStride(width_) * std::uint64_t(height);
        std::uint8_t h[kBmpHeaderBytes] = {'B', 'M'};
        const auto put = [&h](int at, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) h[at + i] = std::uint8_t(value >> (8 * i));
        };
        put(2, std::uint32_t(kBmpHeaderBytes + imageBytes), 4);
        put(10, kBmpHeaderBytes, 4);
        put(14, 40, 4);  // BITMAPINFOHEADER
        put(18, std::uint32_t(width_), 4);
        put(22, std::uint32_t(height), 4);  // positive: rows bottom up
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, std::uint32_t(imageBytes), 4);
        put(38, 2835, 4);  // 72 dpi
        put(42, 2835, 4);
        return std::fwrite(h, 1, sizeof h, file_) == sizeof h || failed();
    }

    std::FILE* file_;
    std::int32_t width_;
    bool bmp_;
    std::vector<std::uint8_t> packed_;
};

// libpng reports errors by longjmp: every call into it sits in a function
// that owns no C++ object with a destructor. Its messages are not printed:
// a failed write is reported with the system's reason instead.
extern "C" void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

class PngWriter final : public ImageFileWriter {
public:
    PngWriter(std::FILE* file, std::int32_t width) : file_(file), width_(width), packed_(std::size_t(width) * 3) {}
    ~PngWriter() override
    {
        if (png_) png_destroy_write_struct(&png_, &info_);
    }

    bool header(std::int32_t height)
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        return WriteHeader(png_, info_, file_, width_, height) || failed();
    }
    bool bottomUp() const override { return false; }
    bool writeRow(const TColor* row) override
    {
        PackRow(row, width_, false, packed_.data());
        return WriteRow(png_, packed_.data()) || failed();
    }
    bool finish() override { return (WriteEnd(png_, info_) && std::fflush(file_) == 0) || failed(); }

private:
    static bool WriteHeader(png_structp png, png_infop info, std::FILE* file, std::int32_t width, std::int32_t height)
    {
        if (setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, file);
        // libpng refuses sides over a million pixels unless told otherwise;
        // the format itself allows 2^31 - 1.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Fractal images compress well enough at the fast level, which keeps
        // the encoder from dominating print-size renders. One filter for every
        // row: libpng's default tries all five on each row and picks one,
        // which took the encoder from 5 % to half of a cheap print's time and
        // gave larger files than "up" alone (measured: the start-up parameter
        // plane at limit 100 and a Julia set at limit 40, both 2-3 % smaller).
        png_set_compression_level(png, 3);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_write_info(png, info);
        return true;
    }
    static bool WriteRow(png_structp png, std::uint8_t* row)
    {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, row);
        return true;
    }
    static bool WriteEnd(png_structp png, png_infop info)
    {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, info);
        return true;
    }

    std::FILE* file_;
    std::int32_t width_;
    std::vector<std::uint8_t> packed_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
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
