// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_format.h"

#include <cctype>
#include <cstring>

#include "output/png_strips.h"

namespace quarzblume {

namespace {

// Letters compared regardless of case (ASCII only: extensions are ASCII).
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    // The cast matters: tolower is undefined for most negative values, and bytes above 0x7F are
    // negative where char is signed.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

constexpr std::uint64_t kBmpHeaderBytes = 54;

std::uint64_t BmpStride(std::int32_t width)
{
    // Width 7 gives 21 bytes, padded to 24; width 8 gives 24 and needs no padding.
    return (std::uint64_t(width) * 3 + 3) / 4 * 4;
}

std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height)
{
    const std::uint64_t imageBytes = BmpStride(width) * std::uint64_t(height);
    std::vector<std::uint8_t> h(kBmpHeaderBytes, 0);
    h[0] = 'B';
    h[1] = 'M';
    const auto put = [&h](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) h[std::size_t(at + i)] = std::uint8_t(value >> (8 * i));
    };
    // Both size fields are cut to 32 bits, so the caller has to have had SizeProblem::None from
    // SizeProblemOf for this size.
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

std::optional<ImageFormat> FormatNamed(const std::string& name)
{
    // Comparing with FormatName keeps the two functions inverse to each other. The match is exact:
    // "PNG" and ".png" both give nothing.
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Ppm, ImageFormat::Bmp})
        if (name == FormatName(format)) return format;
    return std::nullopt;
}

const char* FormatName(ImageFormat format)
{
    // Whatever is neither Png nor Ppm comes out as "bmp", so a further format needs its own case
    // here. Names have to be lower case, or EndsWith would not find them in FormatOf.
    return format == ImageFormat::Png ? "png" : format == ImageFormat::Ppm ? "ppm" : "bmp";
}

std::optional<ImageFormat> FormatOf(const std::string& path)
{
    // The temporary string lives until the whole condition is evaluated, so the pointer from
    // c_str() stays valid throughout EndsWith.
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Ppm, ImageFormat::Bmp})
        if (EndsWith(path, (std::string(".") + FormatName(format)).c_str())) return format;
    return std::nullopt;
}

SizeProblem SizeProblemOf(ImageFormat format, std::int32_t width, std::int32_t height)
{
    if (width < 1 || height < 1) return SizeProblem::NotPositive;
    // The padded rows count: 37800 by 37800 needs 113400 * 37800 = 4286520000 bytes plus the
    // header and fits, while 37900 by 37900 needs 4309230000 and does not.
    if (format == ImageFormat::Bmp && kBmpHeaderBytes + BmpStride(width) * std::uint64_t(height) > 0xFFFFFFFFull)
        return SizeProblem::BmpTooLarge;
    return SizeProblem::None;
}

bool BottomRowFirst(ImageFormat format)
{
    return format == ImageFormat::Bmp;
}

std::vector<std::uint8_t> ImageStartBytes(ImageFormat format, std::int32_t width, std::int32_t height,
                                          const std::vector<PngText>& texts)
{
    switch (format) {
    case ImageFormat::Png:
        return PngStartBytes(width, height, texts);
    case ImageFormat::Ppm: {
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        return {header.begin(), header.end()};
    }
    case ImageFormat::Bmp:
        return BmpHeader(width, height);
    }
    return {};
}

std::vector<std::uint8_t> ImageEndBytes(ImageFormat format, std::uint32_t adler)
{
    return format == ImageFormat::Png ? PngEndBytes(adler) : std::vector<std::uint8_t>{};
}

std::size_t FileRowBytes(ImageFormat format, std::int32_t width)
{
    // PackFileRow fills exactly this many bytes, so the two have to change together.
    return format == ImageFormat::Bmp ? BmpStride(width) : std::size_t(width) * 3;
}

void PackFileRow(ImageFormat format, const TColor* row, std::int32_t width, std::uint8_t* out)
{
    const bool bgr = format == ImageFormat::Bmp;
    for (std::int32_t x = 0; x < width; ++x) {
        const TColor c = row[x];
        // The top byte of the colour is dropped. 0x00FF8000 gives r 0, g 0x80 and b 0xFF.
        const std::uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        out[3 * x + 0] = bgr ? b : r;
        out[3 * x + 1] = g;
        out[3 * x + 2] = bgr ? r : b;
    }
    // BMP pads its rows to four bytes, with zeros.
    for (std::size_t i = std::size_t(width) * 3; i < FileRowBytes(format, width); ++i) out[i] = 0;
}

}  // namespace quarzblume
