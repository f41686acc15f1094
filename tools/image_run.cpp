// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/image_run.h"

#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include "output/partial_note.h"
#include "output/recipe.h"
#include "output/safe_output.h"
#include "tools/messages.h"
#include "tools/outcome_words.h"
#include "tools/progress.h"
#include "tools/signals.h"

namespace quarzblume {

namespace {

// For a run without --resume: says that a partial file of OUTPUT lies
// beside it (from a stopped --resume run), which this run does not take up.
void SayPartialBeside(const RenderOptions& options)
{
    if (options.resume || options.output == "-") return;
    const std::string partial = SafeOutput::PartialOf(options.output);
    struct stat found;
    if (!partial.empty() && lstat(partial.c_str(), &found) == 0)
        Warn(partial + " holds a stopped render (rerun with --resume to go on from it); this run starts " +
             options.output + " over");
}

// Once a run without --resume has written OUTPUT: removes the partial file
// beside it when it is of this very image (and no other run holds it).
void RemoveObsoletePartial(const RenderOptions& options)
{
    if (options.resume || options.output == "-") return;
    const std::string key = ResumeKey(options);
    SafeOutput::RemovePartial(options.output, [&key](const std::string& note) { return NoteIsFor(note, key); });
}

}  // namespace

std::string ResumeKey(const RenderOptions& options)
{
    return RecipeText(options);
}

int RenderStill(const RenderOptions& options, PartHelpers* helpers)
{
    // A terminal would take the image's bytes as text.
    if (options.output == "-" && isatty(STDOUT_FILENO))
        return Fail("standard output is a terminal: redirect it to a file or a pipe for the image", 2);
    const MemoryPlan plan =
        PlanMemory(options, options.format, PartsHeld(helpers ? helpers->window() : 0), AvailableMemory());
    if (const std::string note = RowsCutNote(options, plan); plan.fits() && !note.empty()) Warn(note);
    SayPartialBeside(options);
    ImageJob job(options, options.format, options.output);
    if (options.resume) job.resumeKey = ResumeKey(options);
    job.notTaken = [](const PartialNotTaken& notTaken) { Warn(NotTakenNote(notTaken)); };
    std::atomic<std::int64_t> pixelsDone{0};
    const Outcome outcome =
        WithProgressLine(options.quiet, std::int64_t{options.width} * options.height, 0, pixelsDone,
                         [&] { return RenderImage(job, helpers, StopRequested(), pixelsDone); });
    const int status = StillExit(outcome, options.output, options.resume);
    if (status == 0) RemoveObsoletePartial(options);
    return status;
}

int PrintRecipe(const std::string& file)
{
    const FileRecipe found = ReadRecipeOf(file);
    if (found.problem != RecipeProblem::None) return Fail(RecipeProblemWords("--recipe", file, found), 2);
    std::printf("%s\n", RecipeCommand("quarzblume-render", found.fields.request(), "OUTPUT.png").c_str());
    return FlushStandardOutput();
}

}  // namespace quarzblume
