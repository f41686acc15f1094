// SPDX-License-Identifier: GPL-3.0-or-later
// An output file that appears only when it is complete. Where the file
// system allows it, the file has no name at all while it is written (an
// unnamed file in the destination folder), so that nothing is left even
// when the process is killed or the power fails; it gets a short temporary
// name only once it is complete, and is renamed over OUTPUT at once.
// Elsewhere it is written under that temporary name from the start. Either
// way a fault, an error or an interrupt leaves any earlier file of that name
// untouched and no partial file behind.
//
// With --resume the file is instead written under a clear name beside
// OUTPUT (OUTPUT.partial), which stays when the render is stopped, with a
// note of how far it got, and is renamed over OUTPUT when complete.
//
// OUTPUT is checked before any work: what it names (through any symbolic
// links) must be a regular file or nothing yet, in a folder that exists and
// may be written. The folder is opened once and every later step goes
// through it, so a folder moved or replaced meanwhile is noticed, and
// nothing is written then. A link stays a link: the file it points to is
// replaced. A replaced file keeps its permission bits, but its set-user-ID
// and set-group-ID bits only while its owner (and group) stay the same.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

namespace quarzblume {

// Why an output cannot be made: the message, and the exit status it calls
// for (2 for an OUTPUT that can never work, 1 for a refusal of the system).
struct OutputError {
    int status = 1;
    std::string message;
    int error = 0;  // the errno behind it, 0 when it is no refusal of the system
};

// How the file is held while it is written.
enum class OutputKind {
    Fresh,      // a new file, unnamed or under a temporary name
    Resumable,  // OUTPUT's name with ".partial" added, opened as it is found (see keep())
};

class SafeOutput {
public:
    // Null, with the reason in error, when OUTPUT cannot be written.
    static std::unique_ptr<SafeOutput> Create(const std::string& path, OutputError& error,
                                              OutputKind kind = OutputKind::Fresh);
    ~SafeOutput();  // discards the file unless it was committed or kept

    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    std::FILE* file() const { return file_; }
    // Whether the file has no name while it is written.
    bool unnamed() const { return temporary_.empty(); }
    // Flushes the data to disk and renames the file into place; on failure
    // says why, with the errno behind it.
    bool commit(std::string& error, int& number);
    void discard();

    // A resumable file: its name (as given, for messages), and a note kept
    // beside it (".partial-state"), replaced whole so that it is always
    // either the old note or the new one. keep() leaves both in place when
    // the output is given up; a commit or a discard removes the note too.
    std::string partialName() const;
    std::string readNote() const;
    bool writeNote(const std::string& text);
    void keep() { kept_ = true; }

private:
    SafeOutput() = default;

    std::string path_;       // OUTPUT as given, for messages
    std::string folder_;     // the folder of the file it names, links followed
    std::string name_;       // that file's name in the folder
    std::string temporary_;  // the temporary name, while the file has one
    int folderFd_ = -1;
    dev_t folderDevice_ = 0;
    ino_t folderInode_ = 0;
    std::FILE* file_ = nullptr;
    bool resumable_ = false;
    bool kept_ = false;
};

}  // namespace quarzblume
