// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/field_text.h"

#include <QApplication>

namespace quarzblume {

namespace {

// Set on a field shown from its start, until the keyboard comes to it.
constexpr char kShownFromStart[] = "quarzblumeShownFromStart";

}  // namespace

void ShowFieldText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    if (field->hasFocus()) return;
    field->setCursorPosition(0);
    field->setProperty(kShownFromStart, true);
}

void TypeOnAtTheEnd(QWidget* window)
{
    // Told after the field's own focus handling (Tab has selected all by
    // then) and before a click's (which then puts the caret where it was).
    QObject::connect(qApp, &QApplication::focusChanged, window, [window](QWidget*, QWidget* now) {
        auto* field = qobject_cast<QLineEdit*>(now);
        if (!field || !window->isAncestorOf(field) || !field->property(kShownFromStart).toBool()) return;
        field->setProperty(kShownFromStart, false);
        if (!field->hasSelectedText()) field->setCursorPosition(int(field->text().size()));
    });
}

}  // namespace quarzblume
