// SPDX-License-Identifier: GPL-3.0-or-later
// What a film costs beyond its frames' scans: a 60-frame 640x480 zoom at
// limit 200, written as PPM frames and as PNG frames, against the scans of
// the same 60 frames into memory alone, all in one run.
//   quarzblume_film_bench [--repeat N] [--threads N] [--antialias K] [--keep FOLDER]
// Each round times the scans alone, the PPM film and the PNG film, one after
// the other; the medians over the rounds are printed with their ratios. The
// PPM film should take at most 1.1 times its scans: set-up and writing add
// less than 10 %. The PNG film's extra time is what the compression adds.
// With --antialias K the film is anti-aliased, and its scans are those of
// the K times larger images it averages.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scan.h"
#include "engine/start_up.h"
#include "output/film.h"

using namespace quarzblume;

namespace {

constexpr std::int32_t kFrames = 60;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Film ZoomFilm(int threads, int antialias)
{
    Film film;
    film.first.antialias = antialias;
    film.first.view = kParameterPlaneStartUp.view;
    film.first.limit = 200;
    film.first.width = 640;
    film.first.height = 480;
    film.first.threads = threads;
    film.places = {{{0.7436L, 0.7438L, -0.1319L, -0.13175L}}};
    film.frames = kFrames;
    return film;
}

// Every frame scanned into memory, as the film's parts scan it.
double ScansAlone(const Film& film)
{
    const std::int32_t samples = film.first.antialias;
    std::vector<TColor> colours(static_cast<std::size_t>(film.first.width) * film.first.height * samples * samples);
    double total = 0;
    for (std::int32_t k = 0; k < film.frames; ++k) {
        RenderRequest frame = FrameRequest(film, k);
        frame.width *= samples;
        frame.height *= samples;
        const auto start = std::chrono::steady_clock::now();
        const ScanGrid grid = MakeScanGrid(frame.view, frame.width, frame.height);
        ScanColours(frame, grid, 0, colours, ScanOptions{frame.threads, nullptr, nullptr});
        total += Seconds(std::chrono::steady_clock::now() - start);
    }
    return total;
}

double WholeFilm(const Film& film, const std::filesystem::path& folder, const char* extension)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string why;
    const std::string pattern = (folder / (std::string("frame-%02d.") + extension)).string();
    const FilmJob job{film, *FramePattern::Parse(pattern, why), *FormatOf(pattern), 0, film.frames - 1, false};
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> pixels{0};
    const auto start = std::chrono::steady_clock::now();
    const FilmOutcome outcome = RenderFilm(job, cancel, pixels);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!outcome.last.done()) {
        std::fprintf(stderr, "film failed at frame %d\n", outcome.frame);
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    int threads = 0;
    int antialias = 1;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quarzblume-film-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--repeat")) repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--antialias")) antialias = std::clamp(std::atoi(argv[i + 1]), 1, 8);
        else if (!std::strcmp(argv[i], "--keep")) folder = argv[i + 1];
    }
    const Film film = ZoomFilm(threads, antialias);
    std::vector<double> scans, ppm, png;
    for (int round = 0; round < repeat; ++round) {
        scans.push_back(ScansAlone(film));
        ppm.push_back(WholeFilm(film, folder / "ppm", "ppm"));
        png.push_back(WholeFilm(film, folder / "png", "png"));
    }
    std::uintmax_t ppmBytes = 0, pngBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "ppm")) ppmBytes += entry.file_size();
    for (const auto& entry : std::filesystem::directory_iterator(folder / "png")) pngBytes += entry.file_size();

    const double s = Median(scans), p = Median(ppm), n = Median(png);
    std::printf("%d-frame 640x480 zoom film, limit 200, anti-aliased %dx%d, medians of %d rounds\n", kFrames, antialias,
                antialias, repeat);
    std::printf("  scans alone (sum of the 60 frames, %dx%d each)  %8.3f s\n", 640 * antialias, 480 * antialias, s);
    std::printf("  film as PPM frames                  %8.3f s  %.3fx the scans (target at most 1.10)  %s\n", p,
                p / s, p / s <= 1.10 ? "ok" : "OVER");
    std::printf("  film as PNG frames                  %8.3f s  %.3fx the scans; compression adds %.3f s "
                "(%.1f ms a frame)\n",
                n, n / s, n - p, 1000 * (n - p) / kFrames);
    std::printf("  files: PPM %.1f MB, PNG %.1f MB\n", ppmBytes / 1e6, pngBytes / 1e6);
    if (folder == std::filesystem::temp_directory_path() / "quarzblume-film-bench") std::filesystem::remove_all(folder);
    return 0;
}
