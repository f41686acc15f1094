// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_surface.h"

namespace quarzblume {

// Keeps a 32-bit picture, white at first. Each colour is resolved through the palette when it is
// written, so a later setPalette() leaves pixels already drawn unchanged.
ImageSurface::ImageSurface(int width, int height, const SystemPalette& palette)
    : image_(width, height, QImage::Format_RGB32), palette_(palette)
{
    image_.fill(Qt::white);
}

void ImageSurface::setPixel(std::int32_t x, std::int32_t y, TColor colour)
{
    // Points outside are dropped, so callers may draw across the edges.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToQRgb(ResolveColour(colour, palette_));
}

}  // namespace quarzblume
