// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the ranks of quarzblume-render-mpi say to each other: the
// message tags, the layout of each message, and how an outcome, a film's
// outcome and a part's bytes travel. Rank 0 writes the file and speaks for
// the job; every other rank is a helper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/film.h"
#include "output/outcome.h"

namespace quarzblume::mpi {

// The tags of an image's parts (each message's contents after it).
enum Tag : int {
    kAsk = 1,      // to rank 0, empty: give me a part
    kPart = 2,     // to rank 0: PartHeader and the part's bytes (which also asks for the next part)
    kAssign = 3,   // from rank 0: one int64, the part to make
    kNoMore = 4,   // from rank 0, empty: no part is left; send what you have, then say goodbye
    kAbandon = 5,  // from rank 0, empty: the image is done or given up; stop now and say goodbye
    kBye = 6,      // to rank 0, empty: nothing more comes from me
    kFailed = 7,   // to rank 0: an outcome (OutcomeText) why I cannot go on; I wait for kAbandon
    kLayout = 8,   // from rank 0, before any part: one int32, the rows of a part
};

// The tags of a film, whose frames rank 0 hands out one at a time and
// every rank draws on its own.
enum FilmTag : int {
    kFilmOutcome = 20,  // to rank 0: the rank's share of the film, as FilmOutcomeText
    kFilmCut = 21,      // from rank 0: one int32, the film ends before the frames after this one
    kFrameAsk = 22,     // to rank 0: one int32, 0: give me a frame (my last one is done); 1: I ask no more
    kFrameGiven = 23,   // from rank 0: one int32, the frame to draw, or -1: none is left
};

// A part's message: this header, then its bytes (compressed for the way
// when squeezed is not 0, to be that many bytes when expanded).
struct PartHeader {
    std::int64_t part;
    std::uint32_t made;   // 0: its scan faulted
    std::uint32_t adler;  // PNG: the checksum and length of its filtered rows
    std::uint64_t length;
    std::uint64_t squeezed;
};

// An outcome as text, and back (nothing for text that is not one).
std::string OutcomeText(const Outcome& outcome);
std::optional<Outcome> OutcomeOf(const std::string& text);
std::string FilmOutcomeText(const FilmOutcome& outcome);
std::optional<FilmOutcome> FilmOutcomeOf(const std::string& text);

// Bytes squeezed for the way between processes (PPM and BMP parts are raw
// rows), and back; nothing for data that is not such bytes of that size.
std::vector<std::uint8_t> Squeeze(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> Expand(const std::uint8_t* data, std::size_t size, std::uint64_t expanded);

}  // namespace quarzblume::mpi
