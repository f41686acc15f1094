// SPDX-License-Identifier: GPL-3.0-or-later
// A short confirmation where the user looks: a line over the bottom of the
// window for two seconds ("Gespeichert: bild.png"), or a button's own text
// ("Befehl kopiert") until it reads as before again. Nothing to click away,
// and the window's controls stay as they are.
#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

namespace quarzblume {

inline constexpr int kConfirmationMs = 2000;

// The line over window's bottom edge, in a label named "Bestaetigung".
void ShowConfirmation(QWidget* window, const QString& text);

// button's text reads text, then what it read before.
void ConfirmOnButton(QAbstractButton* button, const QString& text);

}  // namespace quarzblume
