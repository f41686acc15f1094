// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a PNG file whose recipe is taken up: the chunks before the
// image data walked and checked, and the recipe text, when there is one,
// read. Nothing the file says may make the reader crash, read out of
// bounds, allocate past its bound or hold more text than the file has.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "output/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarzblume;
    fuzz::MemoryFile& file = fuzz::InputFile();
    file.hold(data, size);
    const FileRecipe found = ReadRecipeOf(file.path());
    // Each text came out of a chunk of its own: its keyword, a NUL, its
    // text, between the chunk's length, type and checksum.
    std::uint64_t held = 8;
    for (const PngText& text : found.facts.texts) held += 12 + text.keyword.size() + 1 + text.text.size();
    fuzz::Require(found.facts.texts.empty() || held <= size, "the texts hold more bytes than the file");
    fuzz::Require(found.facts.problem != PngFacts::Problem::Unreadable, "a regular file in memory was not read");
    return 0;
}
