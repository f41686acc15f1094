// SPDX-License-Identifier: GPL-3.0-or-later
// How a render into a file ended, as a fact. Nothing here is worded: each
// program puts an outcome into its own words (the renderers in English,
// with their exit statuses; the window in German).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/faults.h"

namespace quarzblume {

// What stood in the way of a file.
enum class FileProblem {
    None,
    System,          // the system refused: the errno says why
    NoPermission,    // no permission to write in the folder
    Folder,          // the name names a folder
    NotAFile,        // a device, a FIFO, a socket (for the partial files: a link too)
    NotOwn,          // a partial file with a second name, or another user's
    NoFolder,        // the folder does not exist
    NotAFolder,      // what should be the folder is no folder
    NameTooLong,     // longer than the file system allows
    NoRoomBeside,    // the names a resumable run keeps beside it would be too long
    LinkLoop,        // too many levels of symbolic links
    LinkUnreadable,  // a symbolic link that cannot be read
    FolderMoved,     // the folder was moved or replaced while the image was written
    InUse,           // another run holds the partial file
    Unsettled,       // the partial file keeps changing under another run
};

// Which file a problem is about.
enum class Concerning {
    Output,   // OUTPUT (or, as path "-", standard output)
    Folder,   // OUTPUT's folder
    Partial,  // the partial file a resumable run keeps
    Note,     // the note beside it
};

// Why the video encoder module cannot be used. Nothing here is worded: each program
// says it in its own language.
enum class ModuleProblem {
    None,
    NotBuilt,     // this build has no video encoder (FFmpeg's libraries were not found)
    Missing,      // in none of the folders looked in
    Unreadable,   // it cannot be opened or read: error says why
    NotRegular,   // a folder, a FIFO, a device
    TooLarge,     // larger than kMostModuleBytes
    NotElf,       // no shared library of this machine's kind (or none at all)
    CutShort,     // its header or segments reach past its end
    NoEntry,      // it does not export kOpenVideoEncoderSymbol
    LoadFailed,   // the loader refused it: detail has its words
};

// A module is a few hundred KiB; anything past this is no module of ours.
inline constexpr std::uint64_t kMostModuleBytes = std::uint64_t{16} << 20;

struct ModuleState {
    ModuleProblem problem = ModuleProblem::None;
    int error = 0;                      // Unreadable: the errno
    std::string file;                   // the module found (or the first place looked, for Missing)
    std::vector<std::string> lookedIn;  // the folders looked in, in order
    std::string detail;                 // LoadFailed: the loader's words
};

// The memory a render needs and what can be had, in bytes, by what needs it.
struct MemoryNeed {
    std::uint64_t coordinates = 0;  // every row and column coordinate
    std::uint64_t encoder = 0;      // the encoder's buffers
    std::uint64_t stacks = 0;       // the threads' stacks
    std::uint64_t making = 0;       // the parts being scanned and encoded
    std::uint64_t held = 0;         // the parts waiting to be written or sent
    std::int32_t partRows = 0;      // rows a part
    std::int32_t width = 0;         // the image's size
    std::int32_t height = 0;
    std::uint64_t available = 0;

    std::uint64_t total() const { return coordinates + encoder + stacks + making + held; }
};

struct Outcome {
    enum class End {
        Done,
        Cancelled,
        Fault,        // an arithmetic fault of the image
        FileRefused,  // the file could not be begun: see problem
        WriteFailed,  // the file could not be written or put in place: see problem
        NoMemory,     // not enough memory, found by the plan (memory) or on the way
        NoResource,   // the system would start no thread (error)
        HelperFailed, // another process that made parts could not go on: see cause
        HelperLost,   // another process that made parts is gone
        EncoderFailed,  // the video encoder refused the settings or a frame: see detail
        NoVideoModule,  // the video encoder module cannot be used: see module
    };

    Outcome(End ending = End::Done) : end(ending) {}

    End end = End::Done;
    FaultKind fault = FaultKind::Overflow;
    FileProblem problem = FileProblem::None;
    Concerning about = Concerning::Output;
    bool checking = false;  // a problem found before anything was written
    int error = 0;          // the errno behind it, 0 when there is none
    std::string path;       // OUTPUT as given ("-" for standard output)
    std::string target;     // the file it names once links are followed (empty: path itself)
    std::string folder;     // the folder concerned
    std::string partial;    // the partial file kept beside OUTPUT, as it is shown
    std::int64_t most = 0;  // NameTooLong, NoRoomBeside: the characters a name may have
    MemoryNeed memory;      // NoMemory found by the plan
    int rank = 0;           // HelperFailed: which process
    std::shared_ptr<const Outcome> cause;  // HelperFailed: that process's own outcome
    std::string detail;     // EncoderFailed: the encoder's own words
    ModuleState module;     // NoVideoModule: what is wrong with it, and where

    bool done() const { return end == End::Done; }
    static Outcome Cancel() { return Outcome(End::Cancelled); }
    static Outcome Faulted(FaultKind kind)
    {
        Outcome outcome(End::Fault);
        outcome.fault = kind;
        return outcome;
    }
};

}  // namespace quarzblume
