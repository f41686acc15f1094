// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls made from its layout table (ui/layout.h): each with
// its kind, geometry, caption and font, its focus and context-menu policy,
// the labels tied to what they name, the screen-reader texts, and the tab
// order.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include "ui/layout.h"

class QObject;
class QWidget;

namespace quarzblume {

// A font of the table's: the window's family, or a sans serif of like
// metrics where it is missing.
QFont MakeFont(const FontSpec& item);

// Makes every control of the layout table on window and returns them by
// name. Every control that is a window of its own gets inputFilter as its
// event filter (the window's keys).
QHash<QString, QWidget*> BuildControls(QWidget* window, QObject* inputFilter);

}  // namespace quarzblume
