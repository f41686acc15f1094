// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the video encoder module: the check the loader's mapping
// waits for walks the ELF header, the program and section headers and the
// dynamic symbols. Nothing a file beside the program holds may make it
// read out of bounds, and whatever it lets through has every segment and
// table inside the file.
#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "output/video_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarzblume;
    const ModuleProblem problem = VideoModule::CheckImage(data, size);
    if (problem != ModuleProblem::None) return 0;
    // Taken: the header, and each segment the loader would map, lie within.
    Elf64_Ehdr header;
    fuzz::Require(size >= sizeof header, "a module shorter than its header was taken");
    std::memcpy(&header, data, sizeof header);
    for (std::uint64_t p = 0; p < header.e_phnum; ++p) {
        Elf64_Phdr segment;
        std::memcpy(&segment, data + header.e_phoff + p * sizeof segment, sizeof segment);
        fuzz::Require(segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset,
                      "a segment past the file's end was taken");
    }
    return 0;
}
