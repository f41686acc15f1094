// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/confirmation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace quarzblume {

// Shows brief confirmations that undo themselves after kConfirmationMs, in a label over the
// window's bottom edge or as a button's own text. Each call raises the widget's "shown" count, and
// its timer acts only while that count still stands. An earlier timer therefore cannot cut a later
// message short.
void ShowConfirmation(QWidget* window, const QString& text)
{
    auto* line = window->findChild<QLabel*>(QStringLiteral("Bestaetigung"), Qt::FindDirectChildrenOnly);
    if (!line) {
        line = new QLabel(window);
        line->setObjectName(QStringLiteral("Bestaetigung"));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAlignment(Qt::AlignCenter);
        line->setMargin(6);
        line->setAutoFillBackground(true);
        line->setFrameShape(QFrame::Box);
    }
    line->setText(text);
    line->adjustSize();
    line->move((window->width() - line->width()) / 2, window->height() - line->height() - 8);
    line->raise();
    line->show();
    // A later confirmation restarts the two seconds: the line's generation.
    const int shown = line->property("shown").toInt() + 1;
    line->setProperty("shown", shown);
    QTimer::singleShot(kConfirmationMs, line, [line, shown] {
        if (line->property("shown").toInt() == shown) line->hide();
    });
}

void ConfirmOnButton(QAbstractButton* button, const QString& text)
{
    // While a confirmation is still up, the button's text is the message itself, so the stored
    // text wins; otherwise a second call would take the message for the caption to restore.
    const QString before = button->property("before").toString().isEmpty() ? button->text()
                                                                           : button->property("before").toString();
    button->setProperty("before", before);
    button->setText(text);
    const int shown = button->property("shown").toInt() + 1;
    button->setProperty("shown", shown);
    QTimer::singleShot(kConfirmationMs, button, [button, before, shown] {
        if (button->property("shown").toInt() != shown) return;
        button->setText(before);
        // Emptied so that the next confirmation reads the button's current caption afresh.
        button->setProperty("before", QString());
    });
}

}  // namespace quarzblume
