// SPDX-License-Identifier: GPL-3.0-or-later
// The explorer's image: shows the newest image it was given where its view
// lies in the view now asked for (scaled and moved while a render of that
// view is still running), and turns the mouse into moves in its pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "engine/types.h"

namespace quarzblume {

class ExploreCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit ExploreCanvas(QWidget* parent = nullptr);

    // The image's size in device pixels: the size of the renders.
    std::int32_t pixelWidth() const;
    std::int32_t pixelHeight() const;

    // The view asked for now, and the newest image with the view it shows
    // (a null image shows nothing).
    void setView(const Ausschnitt& view);
    void setImage(const QImage& image, const Ausschnitt& view);
    const QImage& image() const { return image_; }

    QSize sizeHint() const override { return {640, 480}; }

signals:
    // Positions in device pixels from the top-left corner.
    void wheeled(int px, int py, int angleDelta);
    // A left drag so far, and its end: the whole way from where it began.
    void dragMoved(int right, int down);
    void dragEnded(int right, int down);
    // A Shift drag's rectangle, corner to corner.
    void rectangleChosen(int x0, int y0, int x1, int y1);
    // Middle click, or Ctrl with a left click.
    void pointPicked(int px, int py);
    void pointerMoved(int px, int py);
    void backPressed();
    void forwardPressed();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint devicePixel(const QPointF& position) const;

    enum class Gesture { None, Drag, Rectangle };
    Gesture gesture_ = Gesture::None;
    QPoint pressedAt_;  // device pixels
    QPoint reachedAt_;

    Ausschnitt view_;
    QImage image_;
    Ausschnitt imageView_;
};

}  // namespace quarzblume
