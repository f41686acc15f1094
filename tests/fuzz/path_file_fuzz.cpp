// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a film's path file: its lines (LF, CR LF or lone CR), each
// a place's recipe options or a line of --list-views. A file either gives
// places, all of one plane, or says why not.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "output/film.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarzblume;
    fuzz::MemoryFile& file = fuzz::InputFile();
    file.hold(data, size);
    PathPlaces read;
    const auto refused = ReadPathPlaces(file.path(), read);
    if (refused) {
        fuzz::Require(!refused->empty(), "a path file refused without a reason");
    } else {
        fuzz::Require(!read.places.empty(), "a path file taken up without a place");
        // Every place is a line of its own: a line's shortest is "--view a b c d".
        fuzz::Require(read.places.size() <= size / 14, "more places than the file has lines");
    }
    return 0;
}
