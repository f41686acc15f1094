// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/outer_size.h"

#include <QWidget>
#include <QWindow>

namespace quarzblume {

// Resizes the client area so that window and frame together fill the outer size, and moves the
// window on its first show only.
void OuterSize::hold(QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle || !window.isVisible() ||
        (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = handle->frameMargins();
    if (placed_ && frame == frame_) return;
    const bool firstShow = !placed_;
    // Stored before resize, whose own resize event may call hold again; that call then finds
    // nothing changed and returns.
    placed_ = true;
    frame_ = frame;
    window.resize(outer_.width() - frame.left() - frame.right(), outer_.height() - frame.top() - frame.bottom());
    if (firstShow) window.move(place_);
}

}  // namespace quarzblume
