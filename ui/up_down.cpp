// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

#include "ui/field_text.h"
#include "ui/number_text.h"

namespace quarzblume {

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    // Clicking the arrows leaves the keyboard focus where it was, so someone typing in the field
    // can go on typing.
    setFocusPolicy(Qt::NoFocus);
}

// The field must exist, since it is written to at once. The filter installed here is what brings
// the field's key presses to eventFilter.
void UpDown::bind(QLineEdit* buddy, int position)
{
    buddy_ = buddy;
    position_ = std::clamp(position, kMinimum, kMaximum);
    ShowFieldText(buddy_, IntToText(position_));
    buddy_->installEventFilter(this);
}

void UpDown::step(UpDownDirection direction)
{
    // A number typed into the field since the last step is where the step
    // starts; anything else starts from the arrows' own position.
    int from = position_;
    if (buddy_) {
        try {
            // With position_ at 40, a typed 70 makes Up go to 71, while text that does not convert
            // leaves from at 40 and gives 41.
            from = std::clamp(TextToInt(buddy_->text()), kMinimum, kMaximum);
        } catch (const ConversionError&) {
        }
    }
    const int to = std::clamp(from + (direction == UpDownDirection::Up ? 1 : -1), kMinimum, kMaximum);
    if (to == from) return;  // at an end: nothing moves, nothing is reported
    // Position and field are both updated before the signal, so a directly connected handler that
    // reads the field finds the new number.
    position_ = to;
    if (buddy_) ShowFieldText(buddy_, IntToText(position_));
    emit clicked(direction);
}

void UpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
    // The lower half takes the rest of the height, so an odd one leaves no gap: 25 splits into 12
    // and 13.
    const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(3, 2, -3, -2);
        style()->drawPrimitive(arrows[i], &arrow, &painter, this);
    }
}

void UpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    step(event->position().y() < height() / 2.0 ? UpDownDirection::Up : UpDownDirection::Down);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? UpDownDirection::Up : UpDownDirection::Down);
            // The key is used up even when step stopped at an end, so the field never handles it
            // itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quarzblume
