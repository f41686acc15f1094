// SPDX-License-Identifier: GPL-3.0-or-later
// The video encoder, a module of its own (quarzblume-video.so) that links
// FFmpeg's libraries, so that the programs load them, and the hundred
// libraries they bring, only when a video is made. The module encodes;
// where its bytes go is the caller's (a VideoSink).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/types.h"

namespace quarzblume {

// Where the muxer's bytes go: written in order, with seeks back (MP4 and
// Matroska fill in sizes at the end). Each returns a negative errno on
// failure.
class VideoSink {
public:
    virtual ~VideoSink() = default;
    virtual int write(const std::uint8_t* bytes, int size) = 0;
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;  // whence as for lseek
    virtual std::int64_t size() = 0;
};

enum class VideoFormat { Mp4, Mkv, WebM };

struct VideoEncoderSettings {
    VideoFormat format = VideoFormat::Mp4;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 25;
    std::int32_t crf = 0;
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // The next frame: width x height colours in scan order (the bottom row
    // first). False when the encoder or the sink failed.
    virtual bool add(std::span<const TColor> colours) = 0;
    // Encodes what is still held and ends the stream. False on failure.
    virtual bool finish() = 0;
    // The encoder's own words for what failed.
    virtual std::string error() const = 0;
};

// The module's one entry point, by this name: an encoder writing into sink
// (which it does not own), or null with the reason in error.
using OpenVideoEncoder = VideoEncoder* (*)(VideoSink* sink, const VideoEncoderSettings& settings, std::string& error);
inline constexpr char kOpenVideoEncoderSymbol[] = "quarzblume_open_video_encoder";
inline constexpr char kVideoModuleName[] = "quarzblume-video.so";

}  // namespace quarzblume
