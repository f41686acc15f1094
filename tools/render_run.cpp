// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/render_run.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/faults.h"
#include "output/partial_note.h"
#include "output/safe_output.h"
#include "tools/version_text.h"

namespace quarzblume {

namespace {

// Start-up value of the name that opens each message on stderr. ReadCommandLine also compares it
// with the name in the usage text to decide whether that text needs changing.
const char* gProgram = "quarzblume-render";
bool gQuiet = false;

// Set by a signal; the workers stop within milliseconds.
std::atomic<bool> gInterrupted{false};
volatile sig_atomic_t gSignal = 0;

// Runs as a signal handler, so it does nothing but store to two variables. A later signal
// overwrites the number of an earlier one.
extern "C" void OnInterrupt(int signal)
{
    // The number is stored before the flag, so code that acts on the flag finds the signal already
    // recorded.
    gSignal = signal;
    gInterrupted.store(true);
}

}  // namespace

void RequestStop(int signal)
{
    OnInterrupt(signal);
}

// Keeps the pointer and copies nothing, so name must stay valid for as long as messages can be
// printed.
void SetProgramName(const char* name)
{
    gProgram = name;
}

std::variant<RenderOptions, int> ReadCommandLine(int argc, char** argv, bool silent)
{
    // Skips the program name, which needs argc to be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        // An empty message marks --help or --version, which are no errors and end with status 0 if
        // their text arrives.
        if (usage->message.empty()) {
            if (silent) return 0;
            // The loop below swaps 17 characters, the length of the name without the space it
            // searches for, so that space stays. With the name quarzblume-render-mpi a replaced
            // spot no longer matches, because a hyphen follows "render", and the search comes to
            // an end.
            std::string text = usage->version ? VersionText(gProgram) : kRenderUsage;
            // The usage names the program it comes from.
            for (std::size_t at; !usage->version && (at = text.find("quarzblume-render ")) != std::string::npos &&
                                 std::string_view(gProgram) != "quarzblume-render";)
                text.replace(at, 17, gProgram);
            std::fputs(text.c_str(), stdout);
            return FlushStandardOutput();
        }
        if (!silent)
            std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", gProgram, usage->message.c_str(),
                         gProgram);
        // Status 2 sets a usage error apart from a failed run, which gives 1 by default. It is the
        // same when silent.
        return 2;
    }
    return std::get<RenderOptions>(parsed);
}

void CatchInterrupts()
{
    // Zeroed flags leave out SA_RESTART and SA_RESETHAND: a blocking read or write cut short by a
    // signal can fail with EINTR, and the handler stays installed, so a second Ctrl+C also only
    // sets the flag.
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    // A file-size limit makes a write fail (EFBIG) instead of ending the
    // program, so that the temporary file is still removed; and a reader
    // that has gone (a pipe whose end was closed, such as a `tee` stopped by
    // the same Ctrl+C) makes a message fail to arrive, not the run end.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// Returns the live flag by reference, so a worker can keep polling it. Nothing here clears it:
// once a stop is asked for, it holds until the process ends.
const std::atomic<bool>& StopRequested()
{
    return gInterrupted;
}

int StopSignal()
{
    // 0 is no signal's number, so it stands for "none yet".
    return gSignal ? gSignal : SIGINT;
}

int Interrupted(const std::string& what)
{
    if (!gQuiet) std::fprintf(stderr, "%s: interrupted, %s\n", gProgram, what.c_str());
    // The shell's convention for a run ended by a signal: SIGINT is 2, so Ctrl+C gives 130.
    return 128 + StopSignal();
}

// Quiet drops the message but not the status, so callers can return the result directly.
int Fail(const std::string& message, int status)
{
    Warn(message);
    return status;
}

void Warn(const std::string& message)
{
    if (!gQuiet) std::fprintf(stderr, "%s: %s\n", gProgram, message.c_str());
}

void SetQuiet(bool quiet)
{
    gQuiet = quiet;
}

// What goes to standard output must arrive there, or the run fails.
int FlushStandardOutput()
{
    // fflush reports only what it writes itself; ferror also catches a write that failed earlier,
    // when the buffer filled up.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
}

std::optional<MemoryPlan> PlanOrRefuse(const RenderOptions& options, bool silent)
{
    MemoryPlan plan = PlanMemory(options, options.format, AvailableMemory());
    if (!plan.refusal.empty()) {
        if (!silent) Fail(plan.refusal);
        return std::nullopt;
    }
    // A note does not stop the run: Fail serves only to print here, its status is dropped, and the
    // plan is still returned.
    if (!plan.note.empty() && !silent) Fail(plan.note);
    return plan;
}

int RefuseTerminalOutput(const RenderOptions& options)
{
    if (options.output == "-" && isatty(STDOUT_FILENO))
        return Fail("standard output is a terminal: redirect it to a file or a pipe for the image", 2);
    return 0;
}

// Success prints nothing. A cancelled image takes its status from the signal, any other failure
// from the outcome itself.
int StillExit(const RenderOptions& options, const FileRenderOutcome& outcome)
{
    switch (outcome.status) {
    case FileRenderOutcome::Done:
        return 0;
    case FileRenderOutcome::Cancelled:
        // Bytes already sent to standard output cannot be taken back, so the message speaks of an
        // incomplete image, not of one left unwritten.
        if (options.output == "-") return Interrupted("the image on standard output is incomplete");
        return Interrupted(options.output +
                           (options.resume ? " not written; rerun with --resume to go on from where it stopped"
                                           : " not written"));
    default:
        return Fail(outcome.message, outcome.exitStatus);
    }
}

int FilmExit(const FilmOutcome& outcome)
{
    // Frame -1: the film as a whole could not be made.
    if (outcome.frame < 0 && outcome.last.status != FileRenderOutcome::Done &&
        outcome.last.status != FileRenderOutcome::Cancelled)
        return Fail(outcome.last.message, outcome.last.exitStatus);
    // From here on the outcome belongs to one frame, so messages give its number and file name.
    const std::string frame = "frame " + std::to_string(outcome.frame) + " (" + outcome.name + ")";
    switch (outcome.last.status) {
    case FileRenderOutcome::Done:
        return 0;
    case FileRenderOutcome::Cancelled:
        return Interrupted(frame + " not written; the frames before it are complete");
    default:
        return Fail(frame + ": " + outcome.last.message, outcome.last.exitStatus);
    }
}

int ListViews(const RenderOptions& options)
{
    const Film film = MakeFilm(options);
    for (std::int32_t k = options.firstFrame; k <= options.lastFrame; ++k) {
        try {
            const RenderRequest frame = FrameRequest(film, k);
            const Ausschnitt& v = frame.view;
            std::printf("%d --view %s %s %s %s", k, ExactReal(v.links).c_str(), ExactReal(v.rechts).c_str(),
                        ExactReal(v.unten).c_str(), ExactReal(v.oben).c_str());
            if (frame.iteration.julia)
                std::printf(" --julia %s %s", ExactReal(frame.iteration.cr).c_str(),
                            ExactReal(frame.iteration.ci).c_str());
            std::printf("\n");
        } catch (const ArithmeticFault& fault) {
            // Pushes out the lines of the frames before k ahead of the error message. The result
            // is ignored because the run fails anyway.
            FlushStandardOutput();
            return Fail("frame " + std::to_string(k) + ": " + FaultMessage(fault.kind()));
        }
    }
    return FlushStandardOutput();
}

FilmJob MakeFilmJob(const RenderOptions& options, const MemoryPlan& plan, std::int32_t share, std::int32_t shares)
{
    std::string why;
    // The pattern is dereferenced unchecked, so options.output must already have parsed as one.
    // The first frame is summed in 64 bits and capped one past the last: with frames 0 to 2, share
    // 5 starts at 3 and has none to draw.
    return FilmJob{MakeFilm(options),
                   *FramePattern::Parse(options.output, why),
                   options.format,
                   static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{options.firstFrame} + share,
                                                                    std::int64_t{options.lastFrame} + 1)),
                   options.lastFrame,
                   options.resume,
                   plan.bandRows,
                   shares};
}

std::string ResumeKey(const RenderOptions& options)
{
    return RenderCommandLine(options, "");
}

void SayPartialBeside(const RenderOptions& options)
{
    if (options.resume || options.output == "-") return;
    // Must run before the render to be of use as a warning. lstat looks at the name itself, so a
    // symbolic link counts even if its target is gone.
    const std::string partial = SafeOutput::PartialOf(options.output);
    struct stat found;
    if (!partial.empty() && lstat(partial.c_str(), &found) == 0)
        Warn(partial + " holds a stopped render (rerun with --resume to go on from it); this run starts " +
             options.output + " over");
}

void RemoveObsoletePartial(const RenderOptions& options)
{
    if (options.resume || options.output == "-") return;
    const std::string key = ResumeKey(options);
    // The predicate holds key by reference and is valid only during this call. It compares a
    // partial file's note with this request, so another image's partial is not taken for this
    // one's.
    SafeOutput::RemovePartial(options.output, [&key](const std::string& note) { return NoteIsFor(note, key); });
}

// Catches only what body throws on the calling thread, and only these two types; any other
// exception passes through to the caller.
int Guarded(const std::function<int()>& body)
{
    // Whatever still runs out is caught here: the output's temporary file
    // is gone by then, and an earlier OUTPUT untouched.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail("out of memory: the system would not give the memory this image needs");
    } catch (const std::system_error& error) {
        return Fail(std::string("the system refused a resource: ") + error.what());
    }
}

}  // namespace quarzblume
