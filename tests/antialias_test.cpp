// SPDX-License-Identifier: GPL-3.0-or-later
// Anti-aliased images against their definition, checked here on its own:
// the image rendered at K times its size over the same view, each pixel the
// mean of its K x K block per channel, rounded half up. The bytes depend on
// nothing but the image, and a fault anywhere faults it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/image_render.h"

using namespace quarzblume;

namespace {

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A PPM's pixels (RGB, top row first) after its three header lines.
std::string PpmPixels(const std::string& file)
{
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) at = file.find('\n', at) + 1;
    return file.substr(at);
}

// The K x K box mean of a large image's RGB pixels, written out plainly.
std::string BoxMeanOf(const std::string& large, int k, int width, int height)
{
    std::string small(std::size_t(width) * height * 3, '\0');
    const int largeWidth = width * k;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                double sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        sum += static_cast<unsigned char>(
                            large[(std::size_t(y * k + dy) * largeWidth + std::size_t(x * k + dx)) * 3 + channel]);
                small[(std::size_t(y) * width + x) * 3 + channel] = static_cast<char>(std::floor(sum / (k * k) + 0.5));
            }
    return small;
}

class Antialias : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("quarzblume-antialias-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    Outcome render(const RenderRequest& request, ImageFormat format, const std::string& name)
    {
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> pixels{0};
        const Outcome outcome =
            RenderImage(ImageJob(request, format, (folder_ / name).string()), nullptr, cancel, pixels);
        if (outcome.done()) {
            EXPECT_EQ(pixels.load(), std::int64_t{request.width} * request.height) << "every pixel counted once";
        }
        return outcome;
    }
    std::string file(const std::string& name) const { return Contents(folder_ / name); }

    std::filesystem::path folder_;
};

RenderRequest Request(Plane plane, Funktionstyp kind, Ausschnitt view, int limit, int width, int height)
{
    RenderRequest request;
    request.plane = plane;
    request.kind = kind;
    request.view = view;
    request.limit = limit;
    request.width = width;
    request.height = height;
    return request;
}

const struct {
    const char* what;
    RenderRequest request;
} kViews[] = {
    {"the start-up parameter plane",
     Request(Plane::Parameter(), Grad2, {-1.5L, 2.5L, -1.5L, 1.5L}, 100, 64, 48)},
    {"a cubic Julia set", Request(Plane::Dynamic(-0.1L, 0.65L), Grad3, {-2, 2, -1.5L, 1.5L}, 60, 50, 37)},
    {"the exponential parameter plane", Request(Plane::Parameter(), Expo, {-3, 5, -4, 4}, 40, 41, 30)},
    {"a deep view at a high limit",
     Request(Plane::Parameter(), Grad2, {-0.7436439L, -0.7436429L, 0.1318255L, 0.1318263L}, 1500, 33, 25)},
    {"a view mirrored both ways",
     Request(Plane::Dynamic(0.4L, 0.3L), Grad6, {2, -2, 1.5L, -1.5L}, 50, 30, 23)},
};

TEST_F(Antialias, EachPixelIsTheRoundedMeanOfItsBlockInTheLargerImage)
{
    for (const auto& view : kViews) {
        for (int k : {2, 3, 4}) {
            SCOPED_TRACE(std::string(view.what) + ", K = " + std::to_string(k));
            RenderRequest large = view.request;
            large.width *= k;
            large.height *= k;
            large.threads = 1;
            ASSERT_TRUE(render(large, ImageFormat::Ppm, "large.ppm").done());
            RenderRequest smooth = view.request;
            smooth.antialias = k;
            smooth.threads = 2;
            smooth.partRows = 5;  // many parts, each of a few sample rows at a time
            ASSERT_TRUE(render(smooth, ImageFormat::Ppm, "smooth.ppm").done());
            const std::string expected =
                BoxMeanOf(PpmPixels(file("large.ppm")), k, view.request.width, view.request.height);
            EXPECT_TRUE(PpmPixels(file("smooth.ppm")) == expected) << "the box mean of the larger image";
        }
    }
}

TEST_F(Antialias, TheBytesDependOnTheImageAloneNotOnThreadsOrParts)
{
    // Wide enough that a part's samples are scanned a few rows at a time.
    RenderRequest request = Request(Plane::Dynamic(0.123L, 0.745L), Grad2, {-2, 2, -1.5L, 1.5L}, 80, 700, 97);
    request.antialias = 3;
    std::string first;
    for (const int threads : {1, 2, 3})
        for (const int partRows : {0, 1, 33}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, parts of " + std::to_string(partRows) + " rows");
            request.threads = threads;
            request.partRows = partRows;
            ASSERT_TRUE(render(request, ImageFormat::Png, "a.png").done());
            if (first.empty()) first = file("a.png");
            EXPECT_TRUE(file("a.png") == first);
        }
    EXPECT_NE(first.find("--antialias 3"), std::string::npos) << "the recipe records K";
}

TEST_F(Antialias, AFaultInAnySampleFaultsTheImageAndLeavesNoFile)
{
    for (const Ausschnitt view : {Ausschnitt{-2, 2, -4e1233L, 0},         // the bottom rows' samples overflow
                                  Ausschnitt{1e4900L, 1e4932L, 0, 1}}) {  // before any sample
        RenderRequest request = Request(Plane::Dynamic(0, 0), Grad2, view, 40, 500, 700);
        request.antialias = 2;
        const Outcome outcome = render(request, ImageFormat::Png, "fault.png");
        EXPECT_EQ(outcome.end, Outcome::End::Fault);
        EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "nothing left behind";
    }
}

}  // namespace
