// SPDX-License-Identifier: GPL-3.0-or-later
// The two help messages of the window, in German.
#pragma once

#include <QString>

namespace quarzblume {

QString FirstHelpText();   // twelve lines: the Julia set and how to explore it
QString SecondHelpText();  // four lines: captives, bands and contour lines

}  // namespace quarzblume
