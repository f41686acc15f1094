// SPDX-License-Identifier: GPL-3.0-or-later
// A window held at its place and at an outer size that includes the frame.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;

namespace quarzblume {

// A window manager draws the frame only after the window is shown, and may
// change it later (another theme), so the client area is sized again each
// time the frame's margins change; a size the user gives the window by hand
// leaves the margins alone and stays.
class OuterSize {
public:
    OuterSize(QPoint place, QSize outer) : place_(place), outer_(outer) {}

    // For the window's show, move and resize events.
    void hold(QWidget& window);

private:
    QPoint place_;
    QSize outer_;
    bool placed_ = false;  // shown at its place once
    QMargins frame_;       // the frame the outer size was last held for
};

}  // namespace quarzblume
