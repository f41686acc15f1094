// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says when a save fails: German words for what stood in
// the way, never a library's English text.
#pragma once

#include <QString>

#include "output/memory_plan.h"
#include "output/outcome.h"

namespace quarzblume {

// The error box's text for a save of path that ended with outcome (neither
// done nor cancelled).
QString SaveFailureText(const Outcome& outcome, const QString& path);

// Why an image of that size cannot be saved: the memory it needs and what
// can be had.
QString MemoryRefusalText(const MemoryNeed& need);

// Why the system refused, in German, from its error number.
QString SystemReason(int error);

}  // namespace quarzblume
