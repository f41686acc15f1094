// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_renderer.h"

#include <QMetaObject>

#include <vector>

#include "engine/scan.h"
#include "ui/image_surface.h"

namespace quarzblume {

namespace {

// The quick image is a quarter as wide and high, when the picture is large
// enough for it to be worth showing first.
constexpr std::int32_t kQuickDivisor = 4;
constexpr std::int32_t kSmallestQuickSide = 16;

}  // namespace

namespace {

// The image of a width x height scan whose colours scan fills (in scan
// order) and whose stop it returns.
template <typename Scan>
std::optional<QImage> ScannedImage(std::int32_t width, std::int32_t height, const std::atomic<bool>* cancel,
                                   int threads, Scan&& scan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<TColor> colours(std::size_t(width) * std::size_t(height), clWhite);
    ScanOptions options;
    options.threads = threads;
    options.cancel = cancel;
    const std::optional<ScanStop> stop = scan(std::span<TColor>(colours), options);
    if (stop && stop->cancelled) return std::nullopt;
    const std::int64_t drawn = stop ? stop->pixelIndex : std::int64_t(colours.size());
    // Scan order starts with the bottom row.
    for (std::int64_t index = 0; index < drawn; ++index) {
        const std::int32_t row = static_cast<std::int32_t>(index / width);
        const std::int32_t column = static_cast<std::int32_t>(index % width);
        reinterpret_cast<QRgb*>(image.scanLine(height - 1 - row))[column] = ToQRgb(colours[std::size_t(index)]);
    }
    return image;
}

}  // namespace

std::optional<QImage> ScanPictureImage(const Picture& picture, const std::atomic<bool>* cancel, int threads)
{
    const ScanGrid grid = MakeScanGrid(picture.view, picture.width, picture.height);
    return ScannedImage(picture.width, picture.height, cancel, threads,
                        [&](std::span<TColor> out, const ScanOptions& options) {
                            return ScanColours(picture, grid, 0, out, options);
                        });
}

std::optional<QImage> ScanPictureImage(const DeepPicture& picture, const std::atomic<bool>* cancel, int threads)
{
    const auto reference = MakeDeepReference(picture, cancel);
    if (!reference) return std::nullopt;  // cancelled while its orbit was made
    return ScannedImage(picture.width, picture.height, cancel, threads,
                        [&](std::span<TColor> out, const ScanOptions& options) {
                            return DeepScanColours(*reference, 0, out, options);
                        });
}

ExploreRenderer::ExploreRenderer(QObject* parent) : QObject(parent), worker_([this] { work(); }) {}

ExploreRenderer::~ExploreRenderer()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        cancel_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void ExploreRenderer::request(const Picture& picture, std::uint64_t generation)
{
    ask(picture, generation);
}

void ExploreRenderer::request(const DeepPicture& picture, std::uint64_t generation)
{
    ask(picture, generation);
}

void ExploreRenderer::ask(AnyPicture picture, std::uint64_t generation)
{
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(picture);
        nextGeneration_ = generation;
        cancel_ = true;  // the scan that runs is stale now
    }
    wake_.notify_one();
}

void ExploreRenderer::work()
{
    for (;;) {
        AnyPicture picture;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || next_; });
            if (ending_) return;
            picture = *next_;
            generation = nextGeneration_;
            next_.reset();
            cancel_ = false;
        }
        const auto post = [this, generation](const QImage& image, bool exact) {
            QMetaObject::invokeMethod(
                this, [this, generation, image, exact] { emit rendered(generation, image, exact); },
                Qt::QueuedConnection);
        };
        try {
            std::visit(
                [&](const auto& whole) {
                    if (whole.width >= kQuickDivisor * kSmallestQuickSide &&
                        whole.height >= kQuickDivisor * kSmallestQuickSide) {
                        auto quick = whole;
                        quick.width = whole.width / kQuickDivisor;
                        quick.height = whole.height / kQuickDivisor;
                        const auto image = ScanPictureImage(quick, &cancel_);
                        if (!image) return;
                        post(*image, false);
                    }
                    if (const auto image = ScanPictureImage(whole, &cancel_)) post(*image, true);
                },
                picture);
        } catch (const std::exception&) {
            // A view the grid cannot be made for (its edges' difference
            // overflows), or one the deep road refuses, shows nothing new;
            // the window keeps what it had.
        }
    }
}

}  // namespace quarzblume
