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
    // Only the text is lowered, so suffix must already be lower case. The cast keeps bytes above
    // 127 from reaching tolower as negative values, which is undefined.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

std::vector<std::uint8_t> NoBytes(std::uint32_t)
{
    return {};
}

// Also serves as a marker: FormatNameList finds the formats without a size limit by comparing
// against this function's address, so another function that returned None would not count.
SizeProblem AnySize(std::int32_t, std::int32_t)
{
    return SizeProblem::None;
}

std::vector<std::uint8_t> PpmHeader(std::int32_t width, std::int32_t height, const std::vector<PngText>&)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    return {header.begin(), header.end()};
}

constexpr std::uint64_t kBmpHeaderBytes = 54;

std::uint64_t BmpStride(std::int32_t width)
{
    // Rounded up to a multiple of four: width 5 has 15 bytes, and (15 + 3) / 4 * 4 = 16. Widened
    // first, since width * 3 can pass 32 bits.
    return (std::uint64_t(width) * 3 + 3) / 4 * 4;
}

std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height, const std::vector<PngText>&)
{
    // The 32-bit size fields below hold these numbers whole only for a size that BmpSizeProblem
    // accepts.
    const std::uint64_t imageBytes = BmpStride(width) * std::uint64_t(height);
    std::vector<std::uint8_t> h(kBmpHeaderBytes, 0);
    h[0] = 'B';
    h[1] = 'M';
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

// Its sizes are 32-bit: the whole file at most 4 GiB.
SizeProblem BmpSizeProblem(std::int32_t width, std::int32_t height)
{
    // Worked out in 64 bits, which hold even the largest sides: 40000 x 40000 gives 4800000054
    // bytes and is refused, 30000 x 30000 gives 2700000054 and fits.
    return kBmpHeaderBytes + BmpStride(width) * std::uint64_t(height) > 0xFFFFFFFFull ? SizeProblem::BmpTooLarge
                                                                                      : SizeProblem::None;
}

// The values stand in the order of StillFormat's members. Names must be lower case for EndsWith,
// rowAlign must not be 0 because FileRowBytes divides by it, and StillFormatOf falls back on the
// first row.
constexpr StillFormat kStillFormats[] = {
    {ImageFormat::Png, "png", "PNG", true, false, false, 1, PngStartBytes, PngEndBytes, AnySize},
    {ImageFormat::Ppm, "ppm", "PPM", false, false, false, 1, PpmHeader, NoBytes, AnySize},
    {ImageFormat::Bmp, "bmp", "BMP", false, true, true, 4, BmpHeader, NoBytes, BmpSizeProblem},
};

}  // namespace

std::span<const StillFormat> StillFormats()
{
    return kStillFormats;
}

const StillFormat& StillFormatOf(ImageFormat format)
{
    for (const StillFormat& row : kStillFormats)
        if (row.format == format) return row;
    return kStillFormats[0];
}

std::optional<ImageFormat> FormatNamed(const std::string& name)
{
    // Compared exactly, so "PNG" gives nothing here, while FormatOf accepts a path ending in
    // ".PNG".
    for (const StillFormat& row : kStillFormats)
        if (name == row.name) return row.format;
    return std::nullopt;
}

const char* FormatName(ImageFormat format)
{
    return StillFormatOf(format).name;
}

std::optional<ImageFormat> FormatOf(const std::string& path)
{
    for (const StillFormat& row : kStillFormats)
        if (EndsWith(path, (std::string(".") + row.name).c_str())) return row.format;
    return std::nullopt;
}

std::string FormatNameList(const std::string& before, const std::string& lastJoin, bool anySize)
{
    std::vector<const char*> names;
    for (const StillFormat& row : kStillFormats)
        if (!anySize || row.sizeProblem == AnySize) names.push_back(row.name);
    std::string list;
    // The join depends on the names left after filtering: before "." and lastJoin " or " give
    // ".png, .ppm or .bmp", or ".png or .ppm" with anySize. lastJoin brings its own spaces.
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? lastJoin : std::string(", ")) + before + names[i];
    return list;
}

SizeProblem SizeProblemOf(ImageFormat format, std::int32_t width, std::int32_t height)
{
    // Checked before the format's own test, which may widen the sides to unsigned: a negative one
    // would become a huge number there.
    if (width < 1 || height < 1) return SizeProblem::NotPositive;
    return StillFormatOf(format).sizeProblem(width, height);
}

bool BottomRowFirst(ImageFormat format)
{
    return StillFormatOf(format).bottomRowFirst;
}

bool Deflated(ImageFormat format)
{
    return StillFormatOf(format).deflated;
}

std::vector<std::uint8_t> ImageStartBytes(ImageFormat format, std::int32_t width, std::int32_t height,
                                          const std::vector<PngText>& texts)
{
    return StillFormatOf(format).startBytes(width, height, texts);
}

std::vector<std::uint8_t> ImageEndBytes(ImageFormat format, std::uint32_t adler)
{
    return StillFormatOf(format).endBytes(adler);
}

std::size_t FileRowBytes(ImageFormat format, std::int32_t width)
{
    // For BMP this must agree with BmpStride, which sizes the header; alignment 1 leaves width * 3
    // as it is.
    const std::uint64_t align = StillFormatOf(format).rowAlign;
    return std::size_t((std::uint64_t(width) * 3 + align - 1) / align * align);
}

void PackFileRow(ImageFormat format, const TColor* row, std::int32_t width, std::uint8_t* out)
{
    const bool bgr = StillFormatOf(format).bgr;
    for (std::int32_t x = 0; x < width; ++x) {
        const TColor c = row[x];
        // Red sits in the low byte: 0x00112233 is packed as 33 22 11 for PPM and as 11 22 33 for
        // BMP.
        const std::uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        out[3 * x + 0] = bgr ? b : r;
        out[3 * x + 1] = g;
        out[3 * x + 2] = bgr ? r : b;
    }
    // A row is padded to its format's alignment (BMP's four bytes), with zeros.
    for (std::size_t i = std::size_t(width) * 3; i < FileRowBytes(format, width); ++i) out[i] = 0;
}

}  // namespace quarzblume
