// SPDX-License-Identifier: GPL-3.0-or-later
// A pixel surface backed by a QImage: what the window's images and the
// headless renderer draw on.
#pragma once

#include <QImage>

#include "engine/surface.h"

namespace quarzblume {

// 0x00BBGGRR to an opaque QRgb (0xAARRGGBB).
inline QRgb ToQRgb(TColor rgb)
{
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

class ImageSurface final : public PixelSurface {
public:
    // A white surface of the given size.
    ImageSurface(int width, int height, const SystemPalette& palette = DefaultDesktopPalette());

    std::int32_t width() const override { return image_.width(); }
    std::int32_t height() const override { return image_.height(); }
    void setPixel(std::int32_t x, std::int32_t y, TColor colour) override;

    // The desktop's colours for system-colour codes from now on.
    void setPalette(const SystemPalette& palette) { palette_ = palette; }

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

private:
    QImage image_;
    SystemPalette palette_;
};

}  // namespace quarzblume
