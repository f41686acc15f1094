// SPDX-License-Identifier: GPL-3.0-or-later
// A text the program writes into an edit field. The field shows its start,
// the caret at 0, as the classic desktop edit control does: a number too
// long for its field then shows its sign and its leading digits, not the
// end of its fraction. What the user types moves the caret as always.
#pragma once

#include <QLineEdit>
#include <QString>

namespace quarzblume {

inline void ShowFieldText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

}  // namespace quarzblume
