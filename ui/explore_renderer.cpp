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

std::optional<QImage> ScanPictureImage(const Picture& picture, const std::atomic<bool>* cancel, int threads)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const ScanGrid grid = MakeScanGrid(picture.view, picture.width, picture.height);
    std::vector<TColor> colours(std::size_t(picture.width) * std::size_t(picture.height), clWhite);
    ScanOptions options;
    options.threads = threads;
    options.cancel = cancel;
    const auto stop = ScanColours(picture, grid, 0, colours, options);
    if (stop && stop->cancelled) return std::nullopt;
    const std::int64_t drawn = stop ? stop->pixelIndex : std::int64_t(colours.size());
    // Scan order starts with the bottom row.
    for (std::int64_t index = 0; index < drawn; ++index) {
        const std::int32_t row = static_cast<std::int32_t>(index / picture.width);
        const std::int32_t column = static_cast<std::int32_t>(index % picture.width);
        reinterpret_cast<QRgb*>(image.scanLine(picture.height - 1 - row))[column] = ToQRgb(colours[std::size_t(index)]);
    }
    return image;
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
    {
        std::lock_guard lock(mutex_);
        next_ = picture;
        nextGeneration_ = generation;
        cancel_ = true;  // the scan that runs is stale now
    }
    wake_.notify_one();
}

void ExploreRenderer::work()
{
    for (;;) {
        Picture picture;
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
            if (picture.width >= kQuickDivisor * kSmallestQuickSide &&
                picture.height >= kQuickDivisor * kSmallestQuickSide) {
                Picture quick = picture;
                quick.width = picture.width / kQuickDivisor;
                quick.height = picture.height / kQuickDivisor;
                const auto image = ScanPictureImage(quick, &cancel_);
                if (!image) continue;
                post(*image, false);
            }
            if (const auto image = ScanPictureImage(picture, &cancel_)) post(*image, true);
        } catch (const std::exception&) {
            // A view the grid cannot be made for (its edges' difference
            // overflows) shows nothing new; the window keeps what it had.
        }
    }
}

}  // namespace quarzblume
