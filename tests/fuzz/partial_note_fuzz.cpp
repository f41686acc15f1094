// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a partial image and its note, checked before a run goes on
// from them. The input is the note's text, a NUL byte, then the partial
// file's bytes (no NUL: all of it is the note, and the file is empty). The
// image is always the same small one, so that a note can be for it and
// the file can start as it starts: the checks of counts, chunks, inflated
// rows and checksums are reached, not only the note's first line. What the
// seed's pair was rendered with:
//   quarzblume-render --kind 6 --size 8x200 --band-rows 64 --threads 1
//       --limit 200000000 --resume out.png     (stopped by SIGINT)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "output/image_format.h"
#include "output/image_render.h"
#include "output/part_layout.h"
#include "output/partial_note.h"
#include "output/recipe.h"

namespace {

using namespace quarzblume;

// The image the partial file would be of: its key, layout and start.
struct Image {
    std::string key;
    PartLayout layout;
    std::vector<std::uint8_t> start;
};

const Image& TheImage()
{
    static const Image image = [] {
        const std::string recipe =
            "--kind 6 --view -1.5 2.5 -1.5 1.5 --limit 200000000 --size 8x200 --bands 5 20 15 10 "
            "--colours clYellow clRed clGreen clCream clMedGray clGray";
        RecipeFields fields;
        if (auto refused = ReadRecipeText(recipe, fields)) fuzz::Broken(refused->c_str());
        const RenderRequest request = fields.request();
        Image made;
        made.key = RecipeText(request);
        made.layout = MakePartLayout(ImageFormat::Png, request.width, request.height, 64);
        // The program is named as the seed's renderer named itself, whatever
        // this build's version: the seed's start stays this start.
        made.start = ImageStartBytes(ImageFormat::Png, request.width, request.height,
                                     ImageTexts(request, "quarzblume-render 0.1"));
        return made;
    }();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Image& image = TheImage();
    const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t noteSize = nul ? std::size_t(nul - data) : size;
    const std::string note(reinterpret_cast<const char*>(data), noteSize);
    const std::size_t bodyAt = nul ? noteSize + 1 : size;

    fuzz::MemoryFile& file = fuzz::InputFile();
    file.hold(data + bodyAt, size - bodyAt);
    const Resumption found = CheckPartial(file.fd(), note, image.key, image.layout, image.start);
    if (!found.notTaken) {
        // Taken up (or nothing to take up): the run goes on after done.bytes
        // of the file and done.parts of the image, which must be there.
        fuzz::Require(found.done.bytes <= size - bodyAt, "a note taken up claims more bytes than the file has");
        fuzz::Require(found.done.parts >= 0 && found.done.parts <= image.layout.count(),
                      "a note taken up claims parts the image does not have");
        fuzz::Require((found.done.bytes == 0) == note.empty(), "a note taken up for no bytes");
    } else {
        fuzz::Require(found.done.bytes == 0 && found.done.parts == 0, "a partial file not taken up, yet resumed from");
    }
    return 0;
}
