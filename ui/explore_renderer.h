// SPDX-License-Identifier: GPL-3.0-or-later
// The explorer's renders, newest request first: one worker thread scans a
// picture while the window goes on. A new request cancels the scan that
// runs and takes its place; every image comes back on the window's thread
// with the generation of its request, so the window can drop stale ones.
// Each request is answered by a quick image at a quarter of the size, then
// by the exact one.
#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "engine/deep_scan.h"
#include "engine/picture.h"

namespace quarzblume {

// Every pixel of picture in plain RGB (its colours must be plain), scanned
// with cancel: nothing when cancelled. Where a fault stops the scan, the
// pixels from there on stay white.
std::optional<QImage> ScanPictureImage(const Picture& picture, const std::atomic<bool>* cancel, int threads = 0);
// The same on the deep road (its picture must be one it can draw).
std::optional<QImage> ScanPictureImage(const DeepPicture& picture, const std::atomic<bool>* cancel, int threads = 0);

class ExploreRenderer final : public QObject {
    Q_OBJECT
public:
    explicit ExploreRenderer(QObject* parent = nullptr);
    ~ExploreRenderer() override;

    // Renders picture from now on, instead of anything asked before; its
    // images come with generation.
    void request(const Picture& picture, std::uint64_t generation);
    void request(const DeepPicture& picture, std::uint64_t generation);

signals:
    // exact: the image of the whole picture at its own size; else the
    // quick one, of the same view at a quarter of the size.
    void rendered(std::uint64_t generation, const QImage& image, bool exact);

private:
    using AnyPicture = std::variant<Picture, DeepPicture>;
    void ask(AnyPicture picture, std::uint64_t generation);
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<AnyPicture> next_;  // asked for, not yet taken up
    std::uint64_t nextGeneration_ = 0;
    bool ending_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace quarzblume
