// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recipe: as the text a PNG carries (bounded, printable,
// its size named) and as the words of a command line or a path file's
// line (split at blanks, any bytes in them). A recipe that reads must
// write a text that reads back as the very same image, as every PNG's
// recipe is taken up again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "output/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarzblume;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    RecipeFields fromWords;
    (void)ReadRecipe(words, fromWords);

    RecipeFields fields;
    if (ReadRecipeText(text, fields)) return 0;
    const std::string written = RecipeText(fields.request());
    RecipeFields again;
    fuzz::Require(!ReadRecipeText(written, again), "a recipe that reads is written as one that does not");
    fuzz::Require(RecipeText(again.request()) == written, "a recipe read back is another image");
    return 0;
}
