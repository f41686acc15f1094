// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/outcome_words.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "output/memory_plan.h"
#include "output/video_encoder.h"
#include "tools/exit_status.h"
#include "tools/messages.h"
#include "tools/signals.h"

namespace quarzblume {

namespace {

// Rounds up to whole MiB, so that a small but real need never reads as 0: 1 byte gives 1 MiB,
// 1048576 bytes give 1 MiB, 1048577 give 2 MiB, and only 0 gives 0.
std::string Megabytes(std::uint64_t bytes)
{
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

// What the system's refusal says: "what: why".
std::string Reason(const std::string& what, int error)
{
    // Without an error number there is nothing to explain, and strerror(0) would add words of
    // success to a refusal.
    if (error == 0) return what;
    if (error == EROFS) return what + ": the file system is mounted read-only";
    return what + ": " + std::strerror(error);
}

// OUTPUT as the messages name it: a symbolic link is shown with the file it leads to, since that
// file is the one concerned.
std::string Shown(const Outcome& o)
{
    if (o.path == "-") return "standard output";
    return o.target.empty() ? o.path : o.path + " (a link to " + o.target + ")";
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The note's name comes from the partial file's by swapping the ending: x.png.partial becomes
// x.png.partial-state. This holds only for an o.partial that ends in .partial.
std::string NoteOf(const Outcome& o)
{
    return o.partial.substr(0, o.partial.size() - std::strlen(".partial")) + ".partial-state";
}

std::string MemoryWords(const MemoryNeed& m)
{
    return "not enough memory for a " + std::to_string(m.width) + "x" + std::to_string(m.height) + " image: it needs " + Megabytes(m.total()) + " (" +
           Megabytes(m.coordinates) + " of row and column coordinates, " + Megabytes(m.encoder) +
           " for the encoder, " + Megabytes(m.stacks) + " for the thread stacks, " + Megabytes(m.making) +
           " to make parts of " + std::to_string(m.partRows) + " rows and " + Megabytes(m.held) +
           " for the parts waiting to be written), and at most " + Megabytes(m.available) +
           " can be had (the physical memory or this process's memory limit)";
}

// What stood in the way of the partial file a resumable run keeps, or of
// its note.
std::optional<Said> KeptFileWords(const Outcome& o)
{
    // The note is settled first: whatever its problem, it gets its words here and never reaches
    // the switch below, which speaks of the partial file.
    if (o.about == Concerning::Note) {
        if (o.problem == FileProblem::NotAFile)
            return Said{"cannot use " + NoteOf(o) + ": it is not a regular file, and is left as it is",
                        kExitBadRequest};
        return Said{Reason("cannot read " + NoteOf(o), o.error), kExitFailed};
    }
    // A moved folder is left to FileWords even when it concerns the partial file, because the
    // message there also says where the complete image stays.
    if (o.about != Concerning::Partial || o.problem == FileProblem::FolderMoved) return std::nullopt;
    switch (o.problem) {
    case FileProblem::NotAFile:
        return Said{"cannot write " + o.partial + ": it is not a regular file, and is left as it is",
                    kExitBadRequest};
    case FileProblem::NotOwn:
        return Said{"cannot write " + o.partial + ": it is not a file of this user's with one name, and is left as it is",
                    kExitBadRequest};
    // Here OUTPUT is what cannot be written and the partial file is the reason. The request itself
    // may be sound, so it ends as a failure and not as a bad request.
    case FileProblem::InUse:
        return Said{"cannot write " + o.path + ": " + o.partial +
                        " is in use by another run on the same OUTPUT; it is left as it is",
                    kExitFailed};
    case FileProblem::Unsettled:
        return Said{"cannot write " + o.partial + ": it keeps changing under another run", kExitFailed};
    // These cases share the general message after the switch. They are listed one by one, without
    // a default, so a compiler that warns about unhandled enumerators points here when a
    // FileProblem is added.
    case FileProblem::None:
    case FileProblem::System:
    case FileProblem::NoPermission:
    case FileProblem::Folder:
    case FileProblem::NoFolder:
    case FileProblem::NotAFolder:
    case FileProblem::NameTooLong:
    case FileProblem::NoRoomBeside:
    case FileProblem::LinkLoop:
    case FileProblem::LinkUnreadable:
    case FileProblem::FolderMoved:
        break;
    }
    return Said{Reason("cannot write " + o.partial, o.error), kExitFailed};
}

// What stood in the way of OUTPUT's name: its links, and its length.
std::optional<Said> NameWords(const Outcome& o)
{
    const std::string shown = Shown(o);
    // The bare name of the file at the end of the link, or of OUTPUT itself when it is no link;
    // unlike shown, it can be cut down by NameOf or named as a link of its own.
    const std::string link = o.target.empty() ? o.path : o.target;
    switch (o.problem) {
    case FileProblem::LinkUnreadable:
        return Said{"cannot read the link " + link + ": " + std::strerror(o.error), kExitFailed};
    case FileProblem::LinkLoop:
        return Said{"too many levels of symbolic links in " + link, kExitBadRequest};
    case FileProblem::NameTooLong:
        // A limit of 0 means that none is known, so the message does without a number.
        if (o.most == 0)
            return Said{"cannot write " + shown + ": the name is longer than the file system allows",
                        kExitBadRequest};
        return Said{"cannot write " + shown + ": the file name is longer than the " + std::to_string(o.most) +
                        " characters the file system allows",
                    kExitBadRequest};
    // Here o.most is the longest name OUTPUT may have, not the file system's limit as in the case
    // above. The longest ending put beside it, .partial-state.new, has 18 characters, so with
    // o.most at 237 the message gives 255 as the limit and 237 as the length to stay within.
    case FileProblem::NoRoomBeside:
        return Said{"cannot write " + shown + " with --resume: the files kept beside it (" + NameOf(link) +
                        ".partial-state.new) would have names longer than the " + std::to_string(o.most + 18) +
                        " characters the file system allows; use a name of at most " + std::to_string(o.most) +
                        " characters",
                    kExitBadRequest};
    case FileProblem::None:
    case FileProblem::System:
    case FileProblem::NoPermission:
    case FileProblem::Folder:
    case FileProblem::NotAFile:
    case FileProblem::NotOwn:
    case FileProblem::NoFolder:
    case FileProblem::NotAFolder:
    case FileProblem::FolderMoved:
    case FileProblem::InUse:
    case FileProblem::Unsettled:
        break;
    }
    // Nothing to do with the name: FileWords goes on to its own cases.
    return std::nullopt;
}

// What stood in the way of OUTPUT, its folder, its partial file or note.
Said FileWords(const Outcome& o)
{
    // The order matters. NotAFile, for one, can concern the note, the partial file or OUTPUT; the
    // first call claims the former two, so that the switch below can speak of OUTPUT alone.
    if (auto said = KeptFileWords(o)) return *said;
    if (auto said = NameWords(o)) return *said;
    const std::string shown = Shown(o);
    switch (o.problem) {
    case FileProblem::Folder:
        return {"cannot write " + shown + ": it is a directory", kExitBadRequest};
    case FileProblem::NotAFile:
        return {"cannot write " + shown +
                    ": it is not a regular file (a device, a FIFO or a socket), and nothing is ever written over one",
                kExitBadRequest};
    case FileProblem::NoFolder:
        return {"cannot write " + shown + ": the directory " + o.folder + " does not exist", kExitBadRequest};
    case FileProblem::NotAFolder:
        return {"cannot write " + shown + ": " + o.folder + " is not a directory", kExitBadRequest};
    case FileProblem::NoPermission:
        return {Reason("cannot write " + shown + ": no permission to write in " + o.folder, o.error), kExitFailed};
    // Only the last part of the partial file's name is given, since its old path need not lead to
    // the moved directory any more.
    case FileProblem::FolderMoved:
        return {"cannot write " + o.path + ": the directory " + o.folder +
                    " was moved or replaced while the image was being written; nothing was written" +
                    (o.about == Concerning::Partial ? " (the complete image stays as " + NameOf(o.partial) +
                                                          " in the moved directory: move it back and rerun with "
                                                          "--resume)"
                                                    : std::string()),
                kExitFailed};
    case FileProblem::None:
    case FileProblem::System:
    case FileProblem::NotOwn:
    case FileProblem::NameTooLong:
    case FileProblem::NoRoomBeside:
    case FileProblem::LinkLoop:
    case FileProblem::LinkUnreadable:
    case FileProblem::InUse:
    case FileProblem::Unsettled:
        break;
    }
    // The system refused: before anything was written, for the folder or
    // OUTPUT itself (a bad request unless for want of permission), or on
    // the way (a failure).
    const int status = o.checking && o.error != EACCES ? kExitBadRequest : kExitFailed;
    // While checking, OUTPUT is named with the folder as the reason; later on, the folder alone
    // is, as the place where no file could be created. For the status, ENOENT during the check
    // gives kExitBadRequest, EACCES during the check kExitFailed, and any error after it
    // kExitFailed.
    if (o.about == Concerning::Folder) {
        if (o.checking) return {Reason("cannot write " + shown + ": the directory " + o.folder, o.error), status};
        return {Reason("cannot create a file in " + o.folder, o.error), kExitFailed};
    }
    return {Reason("cannot write " + (o.checking ? shown : o.path == "-" ? "standard output" : o.path), o.error),
            status};
}

}  // namespace

// Turns an outcome into its message and status by the way it ended; file troubles go through
// FileWords, a helper's through this function again. Done and Cancelled give an empty message with
// status 0, so a caller has to deal with a cancelled run itself, as StillExit and FilmExit do.
Said Words(const Outcome& o)
{
    switch (o.end) {
    case Outcome::End::Done:
    case Outcome::End::Cancelled:
        return {};
    case Outcome::End::Fault:
        return {FaultMessage(o.fault), kExitFailed};
    case Outcome::End::FileRefused:
    case Outcome::End::WriteFailed:
        return FileWords(o);
    case Outcome::End::NoMemory:
        // A total of 0 means that no figures came with the outcome, and MemoryWords would only
        // list zeros.
        if (o.memory.total() == 0)
            return {"out of memory: the system would not give the memory this image needs", kExitFailed};
        return {MemoryWords(o.memory), kExitFailed};
    case Outcome::End::NoResource:
        return {std::string("the system refused a resource: ") + std::strerror(o.error), kExitFailed};
    // The rank's own outcome is put into words by the same rules and keeps its status, so a bad
    // request found by rank 3 still ends as one, with "rank 3: " before its message.
    case Outcome::End::HelperFailed: {
        const Said cause = o.cause ? Words(*o.cause) : Said{"it failed", kExitFailed};
        return {"rank " + std::to_string(o.rank) + ": " + cause.message, cause.status};
    }
    case Outcome::End::HelperLost:
        return {"a rank was lost; " + Shown(o) + " not written", kExitFailed};
    case Outcome::End::EncoderFailed:
        return {"the video encoder failed: " + o.detail + "; " + Shown(o) + " not written", kExitFailed};
    case Outcome::End::NoVideoModule:
        return {ModuleWords(o.module) + "; " + Shown(o) + " not written", kExitBadRequest};
    }
    // Reached only by a value that is none of the enumerators above.
    return {"failed", kExitFailed};
}

std::string ModuleWords(const ModuleState& m)
{
    // Two ways to name the module: by its fixed name while no file was found, and by the path of
    // the file once there is one to blame.
    const std::string module = std::string("the video encoder module ") + kVideoModuleName;
    const std::string file = "the video encoder module " + m.file;
    switch (m.problem) {
    case ModuleProblem::None:
        break;
    case ModuleProblem::NotBuilt:
        return "this program was built without FFmpeg's libraries (libavcodec, libavformat, libswscale): it has no "
               "video encoder";
    // Joins the folders as a sentence does: one stands alone, two give "a and b", three give "a, b
    // and c".
    case ModuleProblem::Missing: {
        std::string folders;
        for (std::size_t i = 0; i < m.lookedIn.size(); ++i)
            folders += (i == 0 ? "" : i + 1 == m.lookedIn.size() ? " and " : ", ") + m.lookedIn[i];
        return module + " is missing: it was looked for in " + folders +
               " (build it with 'cmake --build build --target quarzblume-video', or reinstall)";
    }
    case ModuleProblem::Unreadable:
        return "cannot read " + file + ": " + std::strerror(m.error);
    case ModuleProblem::NotRegular:
        return file + " is no regular file";
    case ModuleProblem::TooLarge:
        return file + " is larger than any such module (" + std::to_string(kMostModuleBytes >> 20) + " MiB)";
    case ModuleProblem::NotElf:
        return file + " is no shared library for this machine";
    case ModuleProblem::CutShort:
        return file + " is cut short (reinstall it, or build it again)";
    case ModuleProblem::NoEntry:
        return file + " is no video encoder module: it lacks " + kOpenVideoEncoderSymbol;
    // The reason comes as text in m.detail here, not as an error number as for Unreadable.
    case ModuleProblem::LoadFailed:
        return file + " does not load: " + m.detail;
    }
    return {};
}

int StillExit(const Outcome& outcome, const std::string& output, bool resume)
{
    if (outcome.done()) return kExitDone;
    // Handled before Words, which has no message for it. Standard output may already have taken
    // some of the image, so it is called incomplete rather than not written.
    if (outcome.end == Outcome::End::Cancelled) {
        if (output == "-") return Interrupted("the image on standard output is incomplete");
        return Interrupted(output + (resume ? " not written; rerun with --resume to go on from where it stopped"
                                            : " not written"));
    }
    const Said said = Words(outcome);
    return Fail(said.message, said.status);
}

int FilmExit(const FilmOutcome& outcome)
{
    if (outcome.last.done()) return kExitDone;
    const Said said = Words(outcome.last);
    // Frame -1: the film as a whole could not be made.
    if (outcome.frame < 0 && outcome.last.end != Outcome::End::Cancelled) return Fail(said.message, said.status);
    // Names the frame by number and file, as in "frame 12 (name)", for both the interrupted and
    // the failed endings below.
    const std::string frame = "frame " + std::to_string(outcome.frame) + " (" + outcome.name + ")";
    // A video is one file, made only once its last frame is in: nothing of
    // a stopped one is kept.
    if (outcome.last.end == Outcome::End::Cancelled && outcome.video)
        return Interrupted(outcome.name + " not written: a video is kept only once all its frames are in");
    if (outcome.last.end == Outcome::End::Cancelled)
        return Interrupted(frame + " not written; the frames before it are complete");
    return Fail(frame + ": " + said.message, said.status);
}

std::vector<std::string> PlanNotes(const RenderRequest& request, const MemoryPlan& plan)
{
    std::vector<std::string> notes;
    if (plan.rowsCut) notes.push_back(RowsCutNote(request, plan));
    // A count of 0 or less stands for one thread per CPU, so the note says that instead of quoting
    // an option nobody gave. With 16 CPUs cut to 6 it reads "a thread for each of the 16 CPUs
    // would not fit", then "using 6 threads instead".
    if (plan.threadsCut) {
        const std::string asked = request.threads > 0 ? "--threads " + std::to_string(request.threads)
                                                      : "a thread for each of the " +
                                                            std::to_string(ScanThreads(0)) + " CPUs";
        notes.push_back(asked + " would not fit in the memory this process may use; using " +
                        std::to_string(plan.threads) + (plan.threads == 1 ? " thread" : " threads") + " instead");
    }
    return notes;
}

std::string RowsCutNote(const RenderRequest& request, const MemoryPlan& plan)
{
    if (!plan.rowsCut) return {};
    // Widened before multiplying: 100000 columns by 50000 rows is already more than 32 bits hold.
    const std::uint64_t rowColours = std::uint64_t(request.width) * sizeof(TColor);
    // A band is never taller than the image, so 5000 rows asked for on an image of 1080 are
    // charged as 1080, though the note quotes the 5000 as given.
    const std::uint64_t asked = std::min<std::uint64_t>(std::uint64_t(request.partRows), std::uint64_t(request.height));
    return "--band-rows " + std::to_string(request.partRows) + " would need " + Megabytes(asked * rowColours) +
           " a band; using " + std::to_string(plan.layout.partRows) + " rows (" +
           Megabytes(std::uint64_t(plan.layout.partRows) * rowColours) + ") instead";
}

std::string NotTakenNote(const PartialNotTaken& notTaken)
{
    // Any flaw other than the two named falls to the last text.
    const char* why = notTaken.why == PartialFlaw::NoteDamaged    ? "its note is damaged"
                      : notTaken.why == PartialFlaw::OtherOptions ? "it was begun with other options"
                                                                   : "it does not hold what its note says";
    return notTaken.partial + " was not taken up (" + why + "): the image starts over";
}

}  // namespace quarzblume
