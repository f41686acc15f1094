// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/image_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "output/part_trace.h"
#include "output/partial_file.h"
#include "output/recipe.h"
#include "tools/exit_status.h"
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
    const std::string partial = PartialFileOf(options.output);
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
    RemovePartialOf(options.output, ResumeKey(options));
}

// The trace of an image's parts (--trace-parts), written as they are made.
// Like an image, it appears only when complete: a safe output, put in place
// once the image is done, and dropped with it otherwise.
class TraceFile {
public:
    explicit TraceFile(const RenderOptions& options) : path_(options.traceFile)
    {
        if (!path_.empty()) file_.emplace(path_, ScanThreads(options.threads));
    }
    bool wanted() const { return file_.has_value(); }
    // Why it could not be written, or empty.
    std::string problem() const
    {
        const int error = file_ ? file_->error() : 0;
        return error ? "cannot write the trace " + path_ + ": " + std::strerror(error) : std::string();
    }
    void add(const PartLayout& layout, const MadePart& part)
    {
        if (file_) file_->add(layout, part);
    }
    // Puts the trace in place when the image was done; false when it could
    // not be written.
    bool finish(bool imageDone) { return !file_ || file_->finish(imageDone); }

private:
    std::string path_;
    std::optional<PartTraceFile> file_;
};

}  // namespace

std::string ResumeKey(const RenderOptions& options)
{
    return RecipeText(options);
}

int RenderStill(const RenderOptions& options, PartHelpers* helpers)
{
    // A terminal would take the image's bytes as text.
    if (options.output == "-" && isatty(STDOUT_FILENO))
        return Fail("standard output is a terminal: redirect it to a file or a pipe for the image", kExitBadRequest);
    const MemoryPlan plan =
        PlanMemory(options, options.format, PartsHeld(helpers ? helpers->window() : 0), AvailableMemory());
    if (plan.fits())
        for (const std::string& note : PlanNotes(options, plan)) Warn(note);
    SayPartialBeside(options);
    TraceFile trace(options);
    if (!trace.problem().empty()) return Fail(trace.problem(), kExitFailed);
    ImageJob job(options, options.format, options.output);
    if (trace.wanted())
        job.partMade = [&trace](const PartLayout& layout, const MadePart& part) { trace.add(layout, part); };
    if (options.resume) job.resumeKey = ResumeKey(options);
    job.notTaken = [](const PartialNotTaken& notTaken) { Warn(NotTakenNote(notTaken)); };
    std::atomic<std::int64_t> pixelsDone{0};
    const Outcome outcome =
        WithProgressLine(options.quiet, std::int64_t{options.width} * options.height, 0, pixelsDone,
                         [&] { return RenderImage(job, helpers, StopRequested(), pixelsDone); });
    const int status = StillExit(outcome, options.output, options.resume);
    if (status == kExitDone) RemoveObsoletePartial(options);
    if (!trace.finish(status == kExitDone) && status == kExitDone) return Fail(trace.problem(), kExitFailed);
    return status;
}

int PrintRecipe(const std::string& file)
{
    const FileRecipe found = ReadRecipeOf(file);
    if (found.problem != RecipeProblem::None) return Fail(RecipeProblemWords("--recipe", file, found), kExitBadRequest);
    std::printf("%s\n", RecipeCommand("quarzblume-render", found.fields.request(), "OUTPUT.png").c_str());
    return FlushStandardOutput();
}

}  // namespace quarzblume
