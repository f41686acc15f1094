// SPDX-License-Identifier: GPL-3.0-or-later
// make_icons: writes the program's icon files from its one design, at build
// time: FOLDER/ID.svg (the 64-pixel picture as squares) and FOLDER/NxN/ID.png
// for each size N given.
//   quarzblume-make-icons FOLDER ID N...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/image_file.h"
#include "engine/icon_design.h"

using namespace quarzblume;

namespace {

bool WritePng(const std::filesystem::path& path, std::int32_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const std::vector<TColor> pixels = IconPixels(size);
    auto writer = OpenImageWriter(ImageFormat::Png, file, size, size);
    bool written = writer != nullptr;
    for (std::int32_t row = 0; written && row < size; ++row)
        written = writer->writeRow(pixels.data() + static_cast<std::size_t>(row) * size);
    written = written && writer->finish();
    writer.reset();
    return std::fclose(file) == 0 && written;
}

// Each row as runs of one colour: a scalable picture with crisp squares.
bool WriteSvg(const std::filesystem::path& path)
{
    constexpr std::int32_t kSize = 64;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const std::vector<TColor> pixels = IconPixels(kSize);
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                 "shape-rendering=\"crispEdges\">\n",
                 kSize, kSize, kSize, kSize);
    for (std::int32_t y = 0; y < kSize; ++y) {
        for (std::int32_t x = 0; x < kSize;) {
            const TColor colour = pixels[static_cast<std::size_t>(y) * kSize + x];
            std::int32_t end = x + 1;
            while (end < kSize && pixels[static_cast<std::size_t>(y) * kSize + end] == colour) ++end;
            std::fprintf(file, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02X%02X%02X\"/>\n", x, y,
                         end - x, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            x = end;
        }
    }
    std::fputs("</svg>\n", file);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: quarzblume-make-icons FOLDER ID N...\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string id = argv[2];
    std::filesystem::create_directories(folder);
    if (!WriteSvg(folder / (id + ".svg"))) return 1;
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::filesystem::path sized = folder / (std::to_string(size) + "x" + std::to_string(size));
        std::filesystem::create_directories(sized);
        if (size < 1 || !WritePng(sized / (id + ".png"), size)) return 1;
    }
    return 0;
}
