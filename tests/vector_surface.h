// SPDX-License-Identifier: GPL-3.0-or-later
// A pixel surface in plain memory that remembers the order of its writes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surface.h"

// An in-memory target for scans that lets a test see which pixels were drawn and, on request, in
// what order.
class VectorSurface final : public quarzblume::PixelSurface {
public:
    // The literal scan's own mark of a pixel never set (literal_scan.h), so
    // that their pixels compare as they are.
    static constexpr quarzblume::TColor kUnset = 0xDEADBEEF;

    VectorSurface(std::int32_t width, std::int32_t height, bool logWrites = false)
        : width_(width), height_(height), logWrites_(logWrites)
    {
        // A side of zero or less leaves pixels empty; cast to size_t, a negative one would ask for
        // a huge block.
        if (width > 0 && height > 0) pixels.assign(std::size_t(width) * height, kUnset);
    }

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void setPixel(std::int32_t x, std::int32_t y, quarzblume::TColor colour) override
    {
        // Logged before the range check, so stray writes are recorded though they change no pixel.
        // The log has no lock: log from one thread at a time.
        if (logWrites_) writes.emplace_back(x, y);
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels[std::size_t(y) * width_ + x] = colour;
    }
    // Has no range check; the caller must stay inside the image.
    quarzblume::TColor at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width_ + x]; }

    std::vector<quarzblume::TColor> pixels;  // row-major, top row first
    std::vector<std::pair<std::int32_t, std::int32_t>> writes;

private:
    std::int32_t width_;
    std::int32_t height_;
    bool logWrites_;
};
