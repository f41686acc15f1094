// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/video_file.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "output/safe_output.h"
#include "output/video_module.h"

namespace quarzblume {

namespace {

// The encoder's bytes into the safe output's file.
class FileSink final : public VideoSink {
public:
    // Borrows the FILE*: nothing here closes it, so the SafeOutput it came from has to outlive the
    // sink.
    explicit FileSink(std::FILE* file) : file_(file) {}
    int write(const std::uint8_t* bytes, int size) override
    {
        // A short count is a failure even if some bytes went out; the muxer is told either the
        // full size or a negative errno.
        if (std::fwrite(bytes, 1, std::size_t(size), file_) == std::size_t(size)) return size;
        return failed();
    }
    std::int64_t seek(std::int64_t offset, int whence) override
    {
        if (fseeko(file_, offset, whence) != 0) return failed();
        // fseeko only returns 0 on success, while the caller expects the new position, as from
        // lseek.
        return ftello(file_);
    }
    std::int64_t size() override
    {
        // Measuring moves the file position to the end, so it is noted first and put back, or the
        // muxer's next write would land in the wrong place.
        const off_t here = ftello(file_);
        if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) return failed();
        const off_t end = ftello(file_);
        if (fseeko(file_, here, SEEK_SET) != 0) return failed();
        return end;
    }
    int error() const { return error_; }

private:
    int failed()
    {
        // The first error sticks, and later failures return it again. EIO stands in when errno is
        // 0, so the result stays negative: with ENOSPC (28 on Linux) every failure from then on
        // returns -28.
        if (error_ == 0) error_ = errno ? errno : EIO;
        return -error_;
    }
    std::FILE* file_;
    int error_ = 0;
};

}  // namespace

struct VideoFile::State {
    // Torn down from the last member up: the encoder goes before the sink
    // and the file. The module that holds its code stays loaded.
    std::string path;
    std::unique_ptr<SafeOutput> output;
    std::unique_ptr<FileSink> sink;
    std::unique_ptr<VideoEncoder> encoder;
    // Nothing has gone wrong as long as done() holds. Once set it is kept, and add() and finish()
    // stop at it without touching the encoder again.
    Outcome failure;

    // Why the encoder stopped: the file's write error, or its own words.
    Outcome stopped()
    {
        if (!failure.done()) return failure;
        // The sink is asked first: a failed write also makes the encoder fail, and its own words
        // would hide the cause in the file.
        if (sink && sink->error() != 0) {
            failure = output->writeFailed(sink->error());
        } else {
            failure = Outcome(Outcome::End::EncoderFailed);
            failure.detail = encoder ? encoder->error() : std::string();
            failure.path = path;
        }
        return failure;
    }
};

std::optional<ModuleState> VideoUnsupported()
{
    const VideoModule& module = VideoModule::Get();
    if (module.open()) return std::nullopt;
    return module.state();
}

std::optional<VideoFormat> VideoFormatOf(const std::string& path)
{
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "films.d/take" has no format, whereas a
    // file named just ".mp4" counts as MP4.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    const char* extension = path.c_str() + dot;
    if (strcasecmp(extension, ".mp4") == 0) return VideoFormat::Mp4;
    if (strcasecmp(extension, ".mkv") == 0) return VideoFormat::Mkv;
    if (strcasecmp(extension, ".webm") == 0) return VideoFormat::WebM;
    return std::nullopt;
}

std::int32_t DefaultCrf(VideoFormat format)
{
    // Measured on Julia sets dense with contour lines, down to 321 x 181
    // pixels: these keep every frame above 40 dB against the exact images.
    return format == VideoFormat::WebM ? 20 : 10;
}

std::int32_t MostCrf(VideoFormat format)
{
    return format == VideoFormat::WebM ? 63 : 51;
}

VideoFile::VideoFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defaulted here, not in the header, because unique_ptr can only delete State where it is a
// complete type.
VideoFile::~VideoFile() = default;

std::unique_ptr<VideoFile> VideoFile::Create(const std::string& path, std::int32_t width, std::int32_t height,
                                             const VideoSettings& settings, Outcome& refused)
{
    auto state = std::make_unique<State>();
    state->path = path;
    const auto encoderFailed = [&](const std::string& why) {
        refused = Outcome(Outcome::End::EncoderFailed);
        refused.detail = why;
        refused.path = path;
        return nullptr;
    };
    // Name and module are checked before SafeOutput::Create, so a refusal on either count never
    // gets as far as the output.
    const auto format = VideoFormatOf(path);
    if (!format) return encoderFailed("the file's name ends in none of .mp4, .mkv and .webm");
    const VideoModule& module = VideoModule::Get();
    if (!module.open()) {
        refused = Outcome(Outcome::End::NoVideoModule);
        refused.module = module.state();
        refused.path = path;
        return nullptr;
    }
    state->output = SafeOutput::Create(path, refused);
    if (!state->output) return nullptr;
    state->sink = std::make_unique<FileSink>(state->output->file());
    // An unset crf follows the format: 20 for .webm, 10 for .mp4 and .mkv.
    const VideoEncoderSettings chosen{*format, width, height, settings.fps, settings.crf.value_or(DefaultCrf(*format))};
    std::string why;
    // open() yields the module's entry point, which is then called; the raw pointer it returns is
    // owned from here on. The encoder keeps the sink's address, which stays valid when state is
    // moved because the sink is on the heap.
    state->encoder.reset(module.open()(state->sink.get(), chosen, why));
    if (!state->encoder) {
        state->failure = Outcome(Outcome::End::EncoderFailed);
        state->failure.detail = why;
        state->failure.path = path;
        // Opening the encoder already writes the container's header through the sink, so a write
        // error can show up here and takes precedence over the encoder's reason.
        if (state->sink->error() != 0) state->failure = state->output->writeFailed(state->sink->error());
        refused = state->failure;
        return nullptr;
    }
    return std::unique_ptr<VideoFile>(new VideoFile(std::move(state)));
}

bool VideoFile::add(std::span<const TColor> colours)
{
    if (!state_->failure.done()) return false;
    if (state_->encoder->add(colours)) return true;
    // Called for its effect: it records the reason that failure() hands out.
    state_->stopped();
    return false;
}

Outcome VideoFile::finish()
{
    State& s = *state_;
    if (!s.failure.done()) return s.failure;
    // The sink is checked even when the encoder reports success, so that a file with a failed
    // write or seek is never committed.
    if (!s.encoder->finish() || s.sink->error() != 0) return s.stopped();
    Outcome outcome;
    s.output->commit(outcome);
    if (!outcome.done()) s.failure = outcome;
    return outcome;
}

const Outcome& VideoFile::failure() const
{
    return state_->failure;
}

}  // namespace quarzblume
