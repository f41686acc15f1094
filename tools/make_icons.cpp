// SPDX-License-Identifier: GPL-3.0-or-later
// make_icons: writes the program's icon files from its one design, at build
// time: FOLDER/ID.svg (the 64-pixel picture as one outlined shape a colour)
// and FOLDER/NxN/ID.png for each size N given, with transparent corners.
//   quarzblume-make-icons FOLDER ID N...
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/icon_design.h"

using namespace quarzblume;

namespace {

using Point = std::pair<int, int>;

// The outlines of every pixel of one colour, as closed paths along the pixel
// edges. Each pixel's edges run clockwise and edges between two pixels of
// the colour are left out, so what stays are the region's outer borders
// (clockwise) and its holes (anticlockwise): filled with the nonzero rule.
std::string Outline(const std::vector<TColor>& pixels, int size, TColor colour)
{
    const auto is = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && pixels[std::size_t(y) * size + x] == colour;
    };
    std::multimap<Point, Point> edges;  // start -> end
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (!is(x, y)) continue;
            if (!is(x, y - 1)) edges.emplace(Point{x, y}, Point{x + 1, y});
            if (!is(x + 1, y)) edges.emplace(Point{x + 1, y}, Point{x + 1, y + 1});
            if (!is(x, y + 1)) edges.emplace(Point{x + 1, y + 1}, Point{x, y + 1});
            if (!is(x - 1, y)) edges.emplace(Point{x, y + 1}, Point{x, y});
        }
    std::string path;
    while (!edges.empty()) {
        auto edge = edges.begin();
        const Point start = edge->first;
        std::vector<Point> corners{start};
        Point at = start;
        while (true) {
            edge = edges.find(at);
            const Point next = edge->second;
            edges.erase(edge);
            // Only where the direction changes.
            if (corners.size() >= 2) {
                const Point& a = corners[corners.size() - 2];
                const Point& b = corners.back();
                if ((a.first == b.first && b.first == next.first) || (a.second == b.second && b.second == next.second))
                    corners.pop_back();
            }
            corners.push_back(next);
            at = next;
            if (at == start) break;
        }
        corners.pop_back();  // the start again
        path += "M" + std::to_string(corners[0].first) + " " + std::to_string(corners[0].second);
        for (std::size_t i = 1; i < corners.size(); ++i)
            path += (corners[i].first == corners[i - 1].first ? "V" + std::to_string(corners[i].second)
                                                              : "H" + std::to_string(corners[i].first));
        path += "Z";
    }
    return path;
}

bool WriteSvg(const std::filesystem::path& path)
{
    constexpr int kSize = 64;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const std::vector<TColor> pixels = IconPixels(kSize);
    std::vector<TColor> colours;
    for (TColor colour : pixels)
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    const double radius = kIconCornerRadius * kSize;
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
                 "<clipPath id=\"rounded\"><rect width=\"%d\" height=\"%d\" rx=\"%g\"/></clipPath>\n"
                 "<g clip-path=\"url(#rounded)\" shape-rendering=\"crispEdges\">\n",
                 kSize, kSize, kSize, kSize, kSize, kSize, radius);
    for (TColor colour : colours)
        std::fprintf(file, "<path fill=\"#%02X%02X%02X\" d=\"%s\"/>\n", colour & 0xFF, (colour >> 8) & 0xFF,
                     (colour >> 16) & 0xFF, Outline(pixels, kSize, colour).c_str());
    std::fputs("</g>\n</svg>\n", file);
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
        if (size < 1) return 1;
        const std::vector<std::uint32_t> argb = IconArgb(size);
        const QImage image(reinterpret_cast<const uchar*>(argb.data()), size, size, size * 4, QImage::Format_ARGB32);
        if (!image.save(QString::fromStdString((sized / (id + ".png")).string()), "PNG")) return 1;
    }
    return 0;
}
