// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keys, seen by an event filter on its controls: Enter presses
// the focused push button (Start elsewhere), Esc presses Beenden, Alt with a
// letter presses its button at once, like a click, and the letter alone does
// so too while a button or check box has the focus.
#pragma once

#include <Qt>

#include <vector>

class QEvent;
class QObject;
class QPushButton;

namespace quarzblume {

class WindowKeys {
public:
    struct Letter {
        Qt::Key key;
        QPushButton* button;
    };

    WindowKeys(QPushButton* enter, QPushButton* escape, std::vector<Letter> letters);

    // True when the event was a key of the window's and is used up.
    bool handle(QObject* watched, QEvent* event) const;

private:
    QPushButton* enter_;
    QPushButton* escape_;
    std::vector<Letter> letters_;
};

}  // namespace quarzblume
