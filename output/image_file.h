// SPDX-License-Identifier: GPL-3.0-or-later
// Image files written row by row, so that an image never has to be held
// in memory whole: PNG (8-bit RGB, deflated with zlib in chunks of rows),
// binary PPM and 24-bit BMP.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace quarzblume {

class ImageFileWriter {
public:
    virtual ~ImageFileWriter() = default;
    // True when rows go to the file bottom row first (BMP), else top first.
    virtual bool bottomUp() const = 0;
    // Writes the next row of width plain RGB colours (0x00BBGGRR).
    virtual bool writeRow(const TColor* row) = 0;
    // Completes the file; false when anything could not be written.
    virtual bool finish() = 0;
    // Why the first write that failed did (an errno value), 0 when unknown.
    int failure() const { return failure_; }

protected:
    // Notes errno for a write that failed; returns false for the caller.
    bool failed()
    {
        if (failure_ == 0) failure_ = errno;
        return false;
    }

private:
    int failure_ = 0;
};

enum class ImageFormat { Png, Ppm, Bmp };

// The format an output name asks for by its extension (of any case).
std::optional<ImageFormat> FormatOf(const std::string& path);
// The format of a name such as "png".
std::optional<ImageFormat> FormatNamed(const std::string& name);

// Why the format cannot hold an image of that size, or nothing when it can.
// PNG holds any side up to 2^31 - 1, BMP at most 4 GiB, PPM any size.
std::optional<std::string> SizeRefusal(ImageFormat format, std::int32_t width, std::int32_t height);

// The pieces of a file, for those who write its rows themselves (in parts
// made elsewhere, say). The start: PPM's or BMP's header, or PNG's
// signature, header and start of the compressed data.
std::vector<std::uint8_t> ImageStartBytes(ImageFormat format, std::int32_t width, std::int32_t height);
bool WriteImageStart(ImageFormat format, std::FILE* file, std::int32_t width, std::int32_t height);
// The end: for PNG the end of the data, with the checksum of all filtered
// rows (CombinePngAdler), and the end chunk; nothing for the others.
bool WriteImageEnd(ImageFormat format, std::FILE* file, std::uint32_t adler);
// A row as a PPM or BMP file holds it: RGB, or BGR padded to four bytes
// with zeros; and how many bytes that is. (PNG's rows are packed as PPM's.)
std::size_t FileRowBytes(ImageFormat format, std::int32_t width);
void PackFileRow(ImageFormat format, const TColor* row, std::int32_t width, std::uint8_t* out);

// A writer on an open file, which it does not close; the header is written
// at once. Null when the header could not be written.
std::unique_ptr<ImageFileWriter> OpenImageWriter(ImageFormat format, std::FILE* file, std::int32_t width,
                                                 std::int32_t height);

}  // namespace quarzblume
