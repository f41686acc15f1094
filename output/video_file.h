// SPDX-License-Identifier: GPL-3.0-or-later
// A film as one video file: H.264 in MP4 or Matroska, VP9 in WebM, full
// 4:4:4 colour so that one-pixel contour lines keep their colours, encoded
// by the encoder module (video_encoder.h) as the frames come. The file is
// written as safely as an image (safe_output.h): it appears only when the
// last frame is in and the file is complete; anything else leaves nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/types.h"
#include "output/outcome.h"
#include "output/video_encoder.h"

namespace quarzblume {

// Whether videos can be written: the encoder module is there and loads.
// Why not, when they cannot.
std::optional<ModuleState> VideoUnsupported();

// The format a file name's extension asks for (.mp4, .mkv, .webm, in any case).
std::optional<VideoFormat> VideoFormatOf(const std::string& path);

struct VideoSettings {
    std::int32_t fps = 25;
    // The encoder's constant quality, lower is better (H.264 0 to 51, VP9 0
    // to 63); unset: the default for the format, which keeps contour lines
    // sharp.
    std::optional<std::int32_t> crf;
};
inline constexpr std::int32_t kMostFps = 240;
// The default quality for a format, and the highest crf its encoder takes.
std::int32_t DefaultCrf(VideoFormat format);
std::int32_t MostCrf(VideoFormat format);

class VideoFile {
public:
    // Null, with why in refused, when the file cannot be begun (OUTPUT
    // cannot be written, or the encoder refuses the settings).
    static std::unique_ptr<VideoFile> Create(const std::string& path, std::int32_t width, std::int32_t height,
                                             const VideoSettings& settings, Outcome& refused);
    ~VideoFile();  // without finish(): nothing is left

    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Encodes the next frame: width x height colours in scan order (the
    // bottom row first). False once a write or the encoder failed.
    bool add(std::span<const TColor> colours);
    // Encodes what is still held, ends the file and puts it in place.
    Outcome finish();
    // Why add() or finish() failed.
    const Outcome& failure() const;

    struct State;

private:
    explicit VideoFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace quarzblume
