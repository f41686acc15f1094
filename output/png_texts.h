// SPDX-License-Identifier: GPL-3.0-or-later
// Texts inside a PNG: tEXt chunks (a keyword and a Latin-1 text), written
// before the image data, and read back from a file with every chunk before
// the image data checked. Every PNG this program writes carries its
// recipe (recipe.h) and the program that made it; a file saved from the
// window carries the window's state too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarzblume {

struct PngText {
    std::string keyword;  // 1 to 79 printable Latin-1 characters
    std::string text;     // no NUL
};

// The keywords of this program's texts.
inline constexpr char kRecipeKeyword[] = "Quarzblume recipe";
inline constexpr char kWindowKeyword[] = "Quarzblume window";
inline constexpr char kSoftwareKeyword[] = "Software";

// A tEXt chunk's bytes, appended to bytes.
void AppendPngText(const PngText& text, std::vector<std::uint8_t>& bytes);

// What a PNG file holds before its image data.
struct PngFacts {
    enum class Problem {
        None,
        Unreadable,         // the file cannot be opened or read (error says why)
        NotRegular,         // a folder, a FIFO, a device: no regular file
        NotPng,             // no PNG signature, or no header first
        Damaged,            // a chunk is cut short, too long for any PNG, or its checksum does not hold
        TooMuchBeforeData,  // sound, but its chunks before the image data pass kMostPngBytesBeforeData
    };
    Problem problem = Problem::None;
    int error = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<PngText> texts;

    // The text of keyword, when the file has one.
    std::optional<std::string> text(const std::string& keyword) const;
};

// The chunks before the image data take no more
// than this in any PNG this program reads; its own take a few KiB.
inline constexpr std::uint64_t kMostPngBytesBeforeData = std::uint64_t{4} << 20;

// Reads path's chunks up to its first image data (at most
// kMostPngBytesBeforeData of them), checking each chunk's CRC. Whatever the
// file claims, no more than that is held in memory.
PngFacts ReadPngFacts(const std::string& path);

}  // namespace quarzblume
