// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says when a save fails: German words for what stood in
// the way, never a library's English text.
#pragma once

#include <QString>

#include "output/file_render.h"
#include "output/stream_render.h"

namespace quarzblume {

// The error box's text for a save of path that ended with outcome (neither
// done nor cancelled).
QString SaveFailureText(const FileRenderOutcome& outcome, const QString& path);

// Why an image of request's size cannot be saved: the memory it needs and
// what can be had (plan is a refusal).
QString MemoryRefusalText(const RenderRequest& request, const MemoryPlan& plan);

// Why the system refused, in German, from its error number.
QString SystemReason(int error);

}  // namespace quarzblume
