// SPDX-License-Identifier: GPL-3.0-or-later
// A text the program writes into an edit field. The field shows its start,
// the caret at 0, as the classic desktop edit control does: a number too
// long for its field then shows its sign and its leading digits, not the
// end of its fraction. Typing behaves as before: a field entered from the
// keyboard or from code has its caret at the end again (Tab selects all,
// as always), and a click puts it where the click was.
#pragma once

#include <QLineEdit>
#include <QString>

namespace quarzblume {

// Writes text into field, shown from its start; a field the user is in
// keeps its caret at the end, where the typing goes on.
void ShowFieldText(QLineEdit* field, const QString& text);

// Makes the fields below window that ShowFieldText wrote take the caret to
// their end when they get the keyboard, as they did before.
void TypeOnAtTheEnd(QWidget* window);

}  // namespace quarzblume
