// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "ui/colour_list.h"

namespace quarzblume {

// Creates its surface on first use, paints it, and turns mouse positions into its pixels. The
// widget needs its final size and screen before the first surface() or drawFrame(), because a
// later resize does not rebuild the surface.
ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ImageSurface& ImageView::surface()
{
    if (!surface_) {
        const qreal ratio = devicePixelRatioF();
        surface_.emplace(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)),
                         DesktopPalette(palette()));
        // With the ratio set, a 320 x 240 surface at ratio 2 covers 160 x 120 widget units;
        // without it the picture would appear twice as large.
        surface_->image().setDevicePixelRatio(ratio);
    }
    return *surface_;
}

void ImageView::drawFrame(int left, int top, int right, int bottom)
{
    ImageSurface& target = surface();
    for (int x = left; x < right; ++x) {
        target.setPixel(x, top, clWhite);
        target.setPixel(x, bottom - 1, clWhite);
    }
    for (int y = top; y < bottom; ++y) {
        target.setPixel(left, y, clWhite);
        target.setPixel(right - 1, y, clWhite);
    }
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (!surface_) return;  // nothing to show before the first render
    QPainter(this).drawImage(QPoint(0, 0), surface_->image());
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    const qreal ratio = surface_ ? surface_->image().devicePixelRatio() : devicePixelRatioF();
    const QPointF at = event->position() * ratio;
    // floor, unlike a plain cast, sends -0.5 to -1, outside the surface, instead of to pixel 0.
    emit mousePressed(event->button(), event->modifiers(), int(std::floor(at.x())), int(std::floor(at.y())));
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);  // the second press of a double click is a press too
}

}  // namespace quarzblume
