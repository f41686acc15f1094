// SPDX-License-Identifier: GPL-3.0-or-later
// The renderers' words for how a render ended: an English message and the
// exit status (tools/exit_status.h) it ends the program with.
#pragma once

#include <string>
#include <vector>

#include "output/film.h"
#include "output/memory_plan.h"
#include "output/outcome.h"
#include "output/partial_file.h"

namespace quarzblume {

struct Said {
    std::string message;
    int status = 0;
};

// The message and exit status of an outcome that is neither done nor
// cancelled.
Said Words(const Outcome& outcome);

// What one image's outcome says, and its exit status: output is OUTPUT as
// given, resume whether the run keeps a partial file.
int StillExit(const Outcome& outcome, const std::string& output, bool resume);
// The same for a film: the frame that ended it is named.
int FilmExit(const FilmOutcome& outcome);

// Why videos cannot be made: what is wrong with the encoder module, and
// where it was looked for.
std::string ModuleWords(const ModuleState& module);

// A note when the rows asked for a part (--band-rows) were cut to fit.
std::string RowsCutNote(const RenderRequest& request, const MemoryPlan& plan);
// Every note on what the plan cut to fit: the rows a part, the threads.
std::vector<std::string> PlanNotes(const RenderRequest& request, const MemoryPlan& plan);
// Why a partial file found was not taken up.
std::string NotTakenNote(const PartialNotTaken& notTaken);

}  // namespace quarzblume
