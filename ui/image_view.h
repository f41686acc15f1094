// SPDX-License-Identifier: GPL-3.0-or-later
// An image control: owns a pixel surface of its own size (in device pixels,
// so renders stay sharp on high-density screens), shows it unscaled, and
// reports mouse presses in surface pixels.
#pragma once

#include <QWidget>

#include <optional>

#include "ui/image_surface.h"

namespace quarzblume {

class ImageView final : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    // The surface, created white on first use; it keeps its size.
    ImageSurface& surface();
    bool hasSurface() const { return surface_.has_value(); }

    // Draws a one-pixel rectangle outline in the surface's brush colour,
    // white: rows top and bottom - 1, columns left and right - 1.
    void drawFrame(int left, int top, int right, int bottom);

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<ImageSurface> surface_;
};

}  // namespace quarzblume
