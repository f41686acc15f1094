// SPDX-License-Identifier: GPL-3.0-or-later
// An output file that appears only when it is complete. Where the file
// system allows it, the file has no name at all while it is written (an
// unnamed file in the destination folder), so that nothing is left even
// when the process is killed or the power fails. Once complete, a new
// OUTPUT is linked straight in under its name; one that replaces a file
// gets a short name derived from OUTPUT's first (".NAME.qb-new") and is
// renamed over it at once. A run killed in that moment leaves that name
// behind, and the next run on OUTPUT removes it. Where the file system has
// no unnamed files, the file is written under a temporary name from the
// start. Either way a fault, an error or an interrupt leaves any earlier
// file of that name untouched.
//
// A resumable output is instead written under a clear name beside OUTPUT
// (OUTPUT.partial), which stays when the render is stopped, with a note of
// how far it got (OUTPUT.partial-state, replaced whole through
// OUTPUT.partial-state.new), and is renamed over OUTPUT when complete. The
// partial file is locked while a run holds it: a second run on the same
// OUTPUT is refused and touches nothing.
//
// OUTPUT is checked before any work: what it names (through any symbolic
// links) must be a regular file or nothing yet, in a folder that exists and
// may be written. The folder is opened once and every later step goes
// through it, so a folder moved or replaced meanwhile is noticed, and
// nothing is written then. A link stays a link: the file it points to is
// replaced. A replaced file keeps its permission bits, but its set-user-ID
// and set-group-ID bits only while its owner (and group) stay the same.
// Nothing that is not a regular file (a FIFO, a socket, a device) is ever
// opened in a way that could block, or written.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "output/outcome.h"

namespace quarzblume {

// How the file is held while it is written.
enum class OutputKind {
    Fresh,      // a new file, unnamed or under a temporary name
    Resumable,  // OUTPUT's name with ".partial" added, opened as it is found (see keep())
};

class SafeOutput {
public:
    // Null, with why in refused (a FileRefused outcome), when OUTPUT cannot
    // be written.
    static std::unique_ptr<SafeOutput> Create(const std::string& path, Outcome& refused,
                                              OutputKind kind = OutputKind::Fresh);
    ~SafeOutput();  // discards the file unless it was committed or kept

    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    std::FILE* file() const { return file_; }
    // Whether the file has no name while it is written.
    bool unnamed() const { return temporary_.empty(); }
    // Flushes the data to disk and puts the file in place; on failure says
    // why (a WriteFailed outcome). A resumable file whose folder was moved
    // meanwhile is kept there with its note, complete.
    bool commit(Outcome& failed);
    void discard();
    // What a failed write of this file was: the outcome for errno.
    Outcome writeFailed(int error) const;

    // A resumable file: its name (as given, for messages), the note found
    // beside it when the file was opened (empty when there was none, or
    // when the partial file was new), and a new note, replaced whole so that
    // it is always either the old note or the new one. keep() leaves both
    // in place when the output is given up; a commit or a discard removes
    // the note too.
    std::string partialName() const;
    const std::string& note() const { return note_; }
    bool writeNote(const std::string& text);
    void keep() { kept_ = true; }

    // The partial file a resumable run of OUTPUT keeps, as given (links in
    // OUTPUT followed), or empty when OUTPUT's folder cannot be known.
    static std::string PartialOf(const std::string& path);
    // Removes OUTPUT's partial file and its note when no run holds them
    // and obsolete(note) says they are of no more use. True when removed.
    static bool RemovePartial(const std::string& path, const std::function<bool(const std::string& note)>& obsolete);

private:
    SafeOutput() = default;
    bool openFolder(Outcome& refused);
    bool openResumable(Outcome& refused);
    bool openFresh(Outcome& refused);
    bool readNote(bool created, int partialFd, Outcome& refused);
    bool putInPlace();
    // An outcome about this output: problem, for the file about.
    Outcome problem(Outcome::End end, FileProblem what, Concerning about, int error = 0) const;

    std::string path_;       // OUTPUT as given, for messages
    std::string target_;     // the file it names, links followed
    std::string folder_;     // the folder of that file
    std::string name_;       // that file's name in the folder
    std::string temporary_;  // the temporary name, while the file has one
    std::string note_;
    int folderFd_ = -1;
    dev_t folderDevice_ = 0;
    ino_t folderInode_ = 0;
    std::FILE* file_ = nullptr;
    bool resumable_ = false;
    bool kept_ = false;
};

}  // namespace quarzblume
