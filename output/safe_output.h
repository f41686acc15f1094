// SPDX-License-Identifier: GPL-3.0-or-later
// An output file that appears only when it is complete: written under a
// short temporary name in the destination folder and renamed into place at
// the end, so that a fault, an error or an interrupt leaves any earlier file
// of that name untouched and no partial file behind.
//
// OUTPUT is checked before any work: what it names (through any symbolic
// links) must be a regular file or nothing yet, in a folder that exists and
// may be written. A link stays a link: the file it points to is replaced.
// A replaced file keeps its permission bits.
#pragma once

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

class SafeOutput {
public:
    // Null, with the reason in error, when OUTPUT cannot be written.
    static std::unique_ptr<SafeOutput> Create(const std::string& path, OutputError& error);
    ~SafeOutput();  // discards the file unless it was committed

    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    std::FILE* file() const { return file_; }
    // Flushes the data to disk and renames the file into place; on failure
    // says why, with the errno behind it.
    bool commit(std::string& error, int& number);
    void discard();

private:
    SafeOutput(std::string path, std::string target, std::string temporary, std::FILE* file);

    std::string path_;       // OUTPUT as given, for messages
    std::string target_;     // the file it names, links followed
    std::string temporary_;
    std::FILE* file_;
};

}  // namespace quarzblume
