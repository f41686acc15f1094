// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_keys.h"

#include <QKeyEvent>
#include <QPushButton>

#include <utility>

namespace quarzblume {

namespace {

// Decides which key events on the window's controls press a button. The owner passes events to
// handle(), which clicks the matching button and returns true when the event is used up.
bool NoKeyModifiers(const QKeyEvent* key)
{
    // The keypad flag is left out of the mask on purpose of the test: Enter on the number pad
    // carries it and must still count as unmodified.
    return (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

}  // namespace

WindowKeys::WindowKeys(QPushButton* enter, QPushButton* escape, std::vector<Letter> letters)
    : enter_(enter), escape_(escape), letters_(std::move(letters))
{
}

bool WindowKeys::handle(QObject* watched, QEvent* event) const
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (event->type() == QEvent::Shortcut && button) {
        button->click();  // Alt+letter presses at once, like a click
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    if (!NoKeyModifiers(key)) return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        (button ? button : enter_)->click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        escape_->click();
        return true;
    }
    // Plain letters work just on buttons, check boxes included; in an edit field they must remain
    // typed text.
    if (qobject_cast<QAbstractButton*>(watched)) {
        for (const Letter& letter : letters_) {
            if (key->key() == letter.key) {
                letter.button->click();
                return true;
            }
        }
    }
    return false;
}

}  // namespace quarzblume
