// SPDX-License-Identifier: GPL-3.0-or-later
// The formats an image is written in: PNG (8-bit RGB, deflated with zlib
// in strips of rows, see png_strips.h), binary PPM and 24-bit BMP. Each is
// one row of a table (StillFormat): what its files hold around the rows,
// how a row is packed, whether its rows are deflated, and the names it goes
// by. The memory plan, the part maker, the ordered writer, the partial note
// and every message that lists the formats ask the table, so a new format
// is a new row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/types.h"
#include "output/png_texts.h"

namespace quarzblume {

enum class ImageFormat { Png, Ppm, Bmp };

// Why a format cannot hold an image of a size.
enum class SizeProblem {
    None,
    NotPositive,   // a side below 1 pixel
    BmpTooLarge,   // a BMP file holds at most 4 GiB
};

struct StillFormat {
    ImageFormat format;
    const char* name;   // "png": --format's word, the partial note's, and the extension after its dot
    const char* title;  // "PNG": as a dialog shows it
    // Rows filtered and deflated in strips (png_strips.h): a part is
    // compressed and carries the Adler-32 of its filtered rows, combined
    // into the checksum the file ends with, and a partial file's data is
    // inflated and checked chunk by chunk before it is taken up again.
    // Otherwise a part is its packed rows, and a partial file is checked by
    // its length and CRC-32 alone.
    bool deflated;
    bool bottomRowFirst;  // the file holds its bottom row first
    bool bgr;             // a pixel's bytes blue first
    std::uint32_t rowAlign;  // a row padded with zeros to a multiple of this many bytes
    // The bytes before the rows (a PNG's carry texts), and after them
    // (given the checksum of all filtered rows, for a deflated format).
    std::vector<std::uint8_t> (*startBytes)(std::int32_t width, std::int32_t height, const std::vector<PngText>& texts);
    std::vector<std::uint8_t> (*endBytes)(std::uint32_t adler);
    // Why an image of a positive size does not fit the file, or None.
    SizeProblem (*sizeProblem)(std::int32_t width, std::int32_t height);
};

// Every format, in the order messages list them (the first is the default).
std::span<const StillFormat> StillFormats();
const StillFormat& StillFormatOf(ImageFormat format);

// The format an output name asks for by its extension (of any case).
std::optional<ImageFormat> FormatOf(const std::string& path);
// The format of a name such as "png", and the name of a format.
std::optional<ImageFormat> FormatNamed(const std::string& name);
const char* FormatName(ImageFormat format);
// The names of the formats for a message: each after before, the last
// joined by lastJoin ("png, ppm or bmp"; ".png, .ppm oder .bmp"); with
// anySize, only those that hold an image of any size.
std::string FormatNameList(const std::string& before, const std::string& lastJoin, bool anySize = false);

// PNG holds any side up to 2^31 - 1, BMP at most 4 GiB, PPM any size.
SizeProblem SizeProblemOf(ImageFormat format, std::int32_t width, std::int32_t height);

// Whether the file holds its bottom row first (BMP), or its top row.
bool BottomRowFirst(ImageFormat format);
// Whether its rows are filtered and deflated (see StillFormat::deflated).
bool Deflated(ImageFormat format);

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
