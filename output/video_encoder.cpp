// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder module: FFmpeg's libraries turn colours into H.264 or VP9 in
// full 4:4:4 colour and mux them into MP4, Matroska or WebM.
#include "output/video_encoder.h"

#include <cerrno>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace quarzblume {

namespace {

std::string AvWords(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

class FfmpegEncoder final : public VideoEncoder {
public:
    explicit FfmpegEncoder(VideoSink* sink) : sink_(sink) {}
    ~FfmpegEncoder() override;

    bool open(const VideoEncoderSettings& settings);
    bool add(std::span<const TColor> colours) override;
    bool finish() override;
    std::string error() const override { return error_; }

private:
    bool failed(int error)
    {
        if (error_.empty()) error_ = AvWords(error);
        return false;
    }
    // Every packet the encoder has ready, into the file.
    bool drain();

    static int Write(void* opaque, std::uint8_t* bytes, int size)
    {
        return static_cast<FfmpegEncoder*>(opaque)->sink_->write(bytes, size);
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        VideoSink* sink = static_cast<FfmpegEncoder*>(opaque)->sink_;
        if (whence & AVSEEK_SIZE) return sink->size();
        return sink->seek(offset, whence & ~AVSEEK_FORCE);
    }

    VideoSink* sink_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* convert_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int64_t frames_ = 0;
    std::string error_;
};

FfmpegEncoder::~FfmpegEncoder()
{
    sws_freeContext(convert_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    if (format_) {
        if (format_->pb) {
            av_freep(&format_->pb->buffer);
            avio_context_free(&format_->pb);
        }
        avformat_free_context(format_);
    }
}

bool FfmpegEncoder::open(const VideoEncoderSettings& settings)
{
    // What goes wrong is said once, by the program, not by the libraries.
    av_log_set_level(AV_LOG_QUIET);
    width_ = settings.width;
    height_ = settings.height;
    const bool webm = settings.format == VideoFormat::WebM;
    const char* muxer = settings.format == VideoFormat::Mp4 ? "mp4" : webm ? "webm" : "matroska";
    const AVCodec* encoder = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
    if (!encoder) return failed(AVERROR_ENCODER_NOT_FOUND);
    if (const int made = avformat_alloc_output_context2(&format_, nullptr, muxer, nullptr); made < 0)
        return failed(made);
    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!stream_ || !codec_ || !frame_ || !packet_) return failed(AVERROR(ENOMEM));

    codec_->width = width_;
    codec_->height = height_;
    codec_->time_base = AVRational{1, settings.fps};
    codec_->framerate = AVRational{settings.fps, 1};
    codec_->pix_fmt = AV_PIX_FMT_YUV444P;
    // The colours as BT.709 at video range, and said so, so that players
    // turn them back into the same RGB.
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->thread_count = 0;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "crf", settings.crf, 0);
    if (webm) {
        codec_->bit_rate = 0;  // quality alone decides
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
    } else {
        // Flat colours and one-pixel lines: the psycho-visual tricks made
        // for camera pictures only smear them, so quality is measured
        // plainly (PSNR).
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "tune", "psnr", 0);
    }
    const int opened = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) return failed(opened);
    if (const int copied = avcodec_parameters_from_context(stream_->codecpar, codec_); copied < 0)
        return failed(copied);
    stream_->time_base = codec_->time_base;

    frame_->format = codec_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    if (const int got = av_frame_get_buffer(frame_, 0); got < 0) return failed(got);
    // A colour 0x00BBGGRR lies in memory as R, G, B and a spare byte. Each
    // pixel keeps its own chroma: without the full-chroma flags the scaler
    // would average it over pairs of pixels and blur coloured lines.
    convert_ = sws_getContext(width_, height_, AV_PIX_FMT_RGB0, width_, height_, codec_->pix_fmt,
                              SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT, nullptr,
                              nullptr, nullptr);
    if (!convert_) return failed(AVERROR(EINVAL));
    sws_setColorspaceDetails(convert_, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                             1 << 16, 1 << 16);

    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return failed(AVERROR(ENOMEM));
    format_->pb = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &Write, &Seek);
    if (!format_->pb) {
        av_free(buffer);
        return failed(AVERROR(ENOMEM));
    }
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (const int header = avformat_write_header(format_, nullptr); header < 0) return failed(header);
    return true;
}

bool FfmpegEncoder::drain()
{
    for (;;) {
        const int got = avcodec_receive_packet(codec_, packet_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return failed(got);
        if (packet_->duration == 0) packet_->duration = 1;  // one frame, so that the last one lasts too
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if (const int wrote = av_interleaved_write_frame(format_, packet_); wrote < 0) return failed(wrote);
    }
}

bool FfmpegEncoder::add(std::span<const TColor> colours)
{
    if (!error_.empty()) return false;
    if (colours.size() != std::size_t(width_) * std::size_t(height_)) return failed(AVERROR(EINVAL));
    if (const int writable = av_frame_make_writable(frame_); writable < 0) return failed(writable);
    // From the top row down: the last row of the scan order first, upwards.
    const auto* top = reinterpret_cast<const std::uint8_t*>(colours.data() + std::size_t(height_ - 1) * width_);
    const std::uint8_t* planes[1] = {top};
    const int strides[1] = {-4 * width_};
    sws_scale(convert_, planes, strides, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = frames_++;
    if (const int sent = avcodec_send_frame(codec_, frame_); sent < 0) return failed(sent);
    return drain();
}

bool FfmpegEncoder::finish()
{
    if (!error_.empty()) return false;
    if (const int sent = avcodec_send_frame(codec_, nullptr); sent < 0) return failed(sent);
    if (!drain()) return false;
    if (const int trailer = av_write_trailer(format_); trailer < 0) return failed(trailer);
    avio_flush(format_->pb);
    return format_->pb->error >= 0 || failed(format_->pb->error);
}

}  // namespace

}  // namespace quarzblume

extern "C" __attribute__((visibility("default"))) quarzblume::VideoEncoder* quarzblume_open_video_encoder(
    quarzblume::VideoSink* sink, const quarzblume::VideoEncoderSettings& settings, std::string& error)
{
    auto encoder = std::make_unique<quarzblume::FfmpegEncoder>(sink);
    if (!encoder->open(settings)) {
        error = encoder->error();
        return nullptr;
    }
    return encoder.release();
}
