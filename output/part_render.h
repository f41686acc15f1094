// SPDX-License-Identifier: GPL-3.0-or-later
// One image rendered part by part (image_parts.h) and written in order:
// the way to spread an image over processes, and to take up a stopped
// image where it was left. This process makes parts on a thread of its
// own; helpers (other processes) may make more, asking for them and
// sending them back. At most a window of parts is ever out beyond the
// first one not yet written, so memory stays bounded whatever the size.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "output/file_render.h"
#include "output/image_parts.h"

namespace quarzblume {

// Hands out the parts in order, never more than window beyond the first
// part not yet written.
class PartDeal {
public:
    static constexpr std::int64_t kLater = -1;  // the window is full: ask again later
    static constexpr std::int64_t kNone = -2;   // every part is out, or the deal was stopped

    PartDeal(std::int64_t first, std::int64_t count, std::int64_t window);
    // The next part; with wait, waits while the window is full.
    std::int64_t take(bool wait);
    // The parts before this one are written: the window moves on.
    void written(std::int64_t upTo);
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable moved_;
    std::int64_t next_;
    std::int64_t count_;
    std::int64_t window_;
    std::int64_t written_;
    bool stopped_ = false;
};

// A part made elsewhere, as it arrived: made is false when its scan faulted.
struct ArrivedPart {
    std::int64_t part = 0;
    bool made = false;
    EncodedPart data;
};

// Other processes that make parts, as the writing process sees them.
class PartHelpers {
public:
    virtual ~PartHelpers() = default;
    // Without waiting: adds what has arrived to arrived, and gives helpers
    // that asked for work a part from deal (or tells them to stop when
    // there is none). True when anything came or went.
    virtual bool exchange(PartDeal& deal, std::vector<ArrivedPart>& arrived) = 0;
    // The image is complete or given up: every helper is told to stop, and
    // what they still send is dropped. False when a helper could not be
    // reached (it is gone).
    virtual bool release() = 0;
    // How many parts the helpers together may hold at once (asked for
    // ahead): the window of parts out grows by that.
    virtual std::int64_t window() const = 0;
    // Why a helper could not go on (it refused the image, or ran out of
    // memory): the render ends with that outcome. Nothing while all is well.
    virtual std::optional<FileRenderOutcome> failure() const = 0;
};

struct PartRenderJob {
    RenderRequest request;
    ImageFormat format = ImageFormat::Png;
    std::string path;       // "-" for standard output
    std::string resumeKey;  // not empty: keep a partial file under this key, and take it up again
    // Told, in one line, why a partial file found was not taken up.
    std::function<void(const std::string&)> warn;
};

// The parts this process holds at most while it writes: its own window of
// parts waiting to be written, for helpers that may hold helperWindow.
std::int64_t PartsHeld(std::int64_t helperWindow);

// Renders job into its file. A fault, a write error or cancel leaves
// nothing (without resume) or the partial file and its note (with resume,
// for a stop or a write error). helpers may be null.
FileRenderOutcome RenderInParts(const PartRenderJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                                std::atomic<std::int64_t>& pixelsDone);

}  // namespace quarzblume
