// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace quarzblume {

// Keeps the newest image together with the view it was rendered for, and when painting places it
// relative to the view now asked for, so a zoom or move shows before a new render arrives. Mouse
// events become signals in device pixels; they leave view_ alone, so the picture moves only once
// setView or setImage is called. A left press starts a gesture, moves extend it, and the release
// ends it and reports the result.
ExploreCanvas::ExploreCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExploreImage"));
    setAccessibleName(QStringLiteral("Bild des Ausschnitts"));
    setAccessibleDescription(QStringLiteral(
        "Mausrad: zoomen am Mauszeiger; Ziehen: verschieben; Umschalt und Ziehen: Rechteck vergrößern; "
        "mittlere Maustaste oder Strg und Klick: Julia-Menge dieses Punktes"));
    // Without tracking, moves would arrive only while a button is held, and pointerMoved could not
    // follow a hovering mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(64, 48);
}

std::int32_t ExploreCanvas::pixelWidth() const
{
    // Rounded to the nearest device pixel: 101 logical pixels at a ratio of 1.25 are 126.25, so
    // 126. At least 1, so that an empty widget still gives a size that can be divided by.
    return std::max(1, static_cast<int>(std::lround(width() * devicePixelRatioF())));
}

std::int32_t ExploreCanvas::pixelHeight() const
{
    return std::max(1, static_cast<int>(std::lround(height() * devicePixelRatioF())));
}

void ExploreCanvas::setView(const Ausschnitt& view)
{
    view_ = view;
    update();
}

void ExploreCanvas::setImage(const QImage& image, const Ausschnitt& view)
{
    image_ = image;
    imageView_ = view;
    update();
}

QPoint ExploreCanvas::devicePixel(const QPointF& position) const
{
    const qreal ratio = devicePixelRatioF();
    // Floor before the cast, because a drag can leave the widget: -0.5 becomes -1 instead of
    // falling on pixel 0 together with 0.5.
    return {static_cast<int>(std::floor(position.x() * ratio)), static_cast<int>(std::floor(position.y() * ratio))};
}

void ExploreCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!image_.isNull()) {
        // Where the image's view lies in the view asked for, in this
        // widget's pixels: at once a scaled and moved preview.
        const long double dx = (view_.rechts - view_.links) / width();
        const long double dy = (view_.oben - view_.unten) / height();
        // With a 640 pixel wide widget, an image of a view from -2 to 2 and a view now from -1 to
        // 1, the image spans -320 to 960: twice as large, its sides cut off by the widget.
        const QRectF target(QPointF(double((imageView_.links - view_.links) / dx),
                                    double((view_.oben - imageView_.oben) / dy)),
                            QPointF(double((imageView_.rechts - view_.links) / dx),
                                    double((view_.oben - imageView_.unten) / dy)));
        // A view without width or height gives infinite or NaN corners, which fail these tests. An
        // image stretched to a million pixels or more is left out too, and the background shows.
        if (target.isValid() && target.width() < 1e6 && target.height() < 1e6)
            painter.drawImage(target, image_, QRectF(image_.rect()));
    }
    if (gesture_ == Gesture::Rectangle) {
        const qreal ratio = devicePixelRatioF();
        painter.setPen(QPen(Qt::white, 0, Qt::DashLine));
        // The corners are device pixels while the painter works in logical ones, hence the
        // division. The drag may run up or left, so the rectangle is normalized.
        painter.drawRect(QRectF(QPointF(pressedAt_) / ratio, QPointF(reachedAt_) / ratio).normalized());
    }
}

void ExploreCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = devicePixel(event->position());
    switch (event->button()) {
    case Qt::BackButton:
        emit backPressed();
        return;
    case Qt::ForwardButton:
        emit forwardPressed();
        return;
    case Qt::MiddleButton:
        emit pointPicked(at.x(), at.y());
        return;
    case Qt::LeftButton:
        // Tested before Shift, so Ctrl and Shift together pick a point and start no gesture.
        if (event->modifiers() & Qt::ControlModifier) {
            emit pointPicked(at.x(), at.y());
            return;
        }
        gesture_ = event->modifiers() & Qt::ShiftModifier ? Gesture::Rectangle : Gesture::Drag;
        pressedAt_ = reachedAt_ = at;
        return;
    default:
        event->ignore();
    }
}

void ExploreCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = devicePixel(event->position());
    emit pointerMoved(at.x(), at.y());
    if (gesture_ == Gesture::None) return;
    reachedAt_ = at;
    if (gesture_ == Gesture::Drag) emit dragMoved(at.x() - pressedAt_.x(), at.y() - pressedAt_.y());
    else update();
}

void ExploreCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || gesture_ == Gesture::None) return;
    const Gesture ended = gesture_;
    // Cleared before the signals go out, so that a repaint they cause no longer draws the
    // rectangle.
    gesture_ = Gesture::None;
    reachedAt_ = devicePixel(event->position());
    if (ended == Gesture::Drag) {
        // A click that did not move ends here too, with (0, 0).
        emit dragEnded(reachedAt_.x() - pressedAt_.x(), reachedAt_.y() - pressedAt_.y());
        return;
    }
    update();
    // A click without a rectangle zooms nowhere.
    if (reachedAt_ != pressedAt_)
        emit rectangleChosen(pressedAt_.x(), pressedAt_.y(), reachedAt_.x(), reachedAt_.y());
}

void ExploreCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint at = devicePixel(event->position());
    // A purely horizontal scroll has no vertical delta and is swallowed without a signal.
    if (event->angleDelta().y() != 0) emit wheeled(at.x(), at.y(), event->angleDelta().y());
    event->accept();
}

void ExploreCanvas::resizeEvent(QResizeEvent*)
{
    emit resized();
}

}  // namespace quarzblume
