// SPDX-License-Identifier: GPL-3.0-or-later
// The note kept beside a partial image (OUTPUT.partial-state), which says
// how far the partial file got, and the check that a partial file is what
// its note says before a run goes on from it. Nothing is trusted: the note
// carries a checksum of its own text and one of the partial file's bytes,
// its counts must agree with each other and with the file, and a PNG's
// chunks are walked and their checksums compared. A pair that fails any of
// this is not taken up; the image starts over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/part_layout.h"
#include "output/partial_file.h"

namespace quarzblume {

// How far a partial file got: the parts in it, its length (the start of
// the image counted), the CRC-32 of those bytes, and for PNG the Adler-32
// of the filtered rows in it.
struct PartialNote {
    std::int64_t parts = 0;
    std::uint64_t bytes = 0;
    std::uint32_t crc = 0;
    std::uint32_t adler = 1;
};

// The note's text for an image kept under key, in layout.
std::string NoteText(const std::string& key, const PartLayout& layout, const PartialNote& note);

// Where a run goes on from: done.parts == 0 and done.bytes == 0 to start
// over; why, when a partial file was found and not taken up.
struct Resumption {
    PartialNote done;
    std::optional<PartialFlaw> notTaken;
};

// Checks the partial file open as fd against its note (noteText, empty
// when there is none) for the image kept under key, whose file starts with
// start.
Resumption CheckPartial(int fd, const std::string& noteText, const std::string& key, const PartLayout& layout,
                        const std::vector<std::uint8_t>& start);

// Whether a note is one for the image kept under key (of any progress):
// a partial file with it is made useless by that image's completion.
bool NoteIsFor(const std::string& noteText, const std::string& key);

}  // namespace quarzblume
