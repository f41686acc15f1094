// SPDX-License-Identifier: GPL-3.0-or-later
// The formats an image is written in: PNG (8-bit RGB, deflated with zlib
// in strips of rows, see png_strips.h), binary PPM and 24-bit BMP. What
// their files hold around the rows, and how a row is packed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "output/png_texts.h"

namespace quarzblume {

enum class ImageFormat { Png, Ppm, Bmp };

// The format an output name asks for by its extension (of any case).
std::optional<ImageFormat> FormatOf(const std::string& path);
// The format of a name such as "png", and the name of a format.
std::optional<ImageFormat> FormatNamed(const std::string& name);
const char* FormatName(ImageFormat format);

// Why a format cannot hold an image of a size.
enum class SizeProblem {
    None,
    NotPositive,   // a side below 1 pixel
    BmpTooLarge,   // a BMP file holds at most 4 GiB
};
// PNG holds any side up to 2^31 - 1, BMP at most 4 GiB, PPM any size.
SizeProblem SizeProblemOf(ImageFormat format, std::int32_t width, std::int32_t height);

// Whether the file holds its bottom row first (BMP), or its top row.
bool BottomRowFirst(ImageFormat format);

// The file's bytes before the rows: PPM's or BMP's header, or PNG's
// signature, header and start of the compressed data.
// PNG carries texts (png_texts.h); PPM and BMP stay raw.
std::vector<std::uint8_t> ImageStartBytes(ImageFormat format, std::int32_t width, std::int32_t height,
                                          const std::vector<PngText>& texts = {});
// The bytes after the rows: for PNG the end of the data, with the checksum
// of all filtered rows (see CombinePngAdler), and the end chunk; nothing
// for the others.
std::vector<std::uint8_t> ImageEndBytes(ImageFormat format, std::uint32_t adler);

// A row as the file holds it (PNG before filtering): RGB, or for BMP BGR
// padded to four bytes with zeros; and how many bytes that is.
std::size_t FileRowBytes(ImageFormat format, std::int32_t width);
void PackFileRow(ImageFormat format, const TColor* row, std::int32_t width, std::uint8_t* out);

}  // namespace quarzblume
