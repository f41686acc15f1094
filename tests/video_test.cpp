// SPDX-License-Identifier: GPL-3.0-or-later
// A film as one video: decoded again with FFmpeg's own libraries it has its
// frames, its size and its rate, and its first and last frames are close
// to the exact frames; a film stopped or faulted on the way leaves no file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "tests/wait_until.h"

namespace {

// Runs the built renderer program as a child process and judges what it leaves on disk. For a good
// film, Render makes the video and, with the same film arguments, single PPM frames; Decode reads
// the video back, and Psnr measures its first and last frames against the pixels PpmPixels takes
// from those files. The other tests interrupt a run, let one fault or spoil the encoder module,
// then check exit code, message and remaining files. Tests on the fixture write to its temporary
// folder, which is new for each test.
struct RunResult {
    // Stays -1 when the program crashed or ran out of time, a value that matches none of the exit
    // codes the tests expect.
    int status = -1;
    QString errors;
};

// Blocks until the program ends, for at most ten minutes. A crash and a timeout both give back the
// untouched result, so errors is empty then and only the status tells of the failure.
RunResult Render(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(args) << "--quiet");
    RunResult run;
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What a video holds, as FFmpeg's decoders see it: the first and last
// frames as RGB, top row first.
struct Decoded {
    std::string codec;
    // Zero also when the file did not open or has no video stream, since Decode then returns early
    // with its defaults.
    int frames = 0;
    int width = 0;
    int height = 0;
    AVRational rate{0, 1};
    QByteArray first;
    QByteArray last;
};

// Reads every packet of the best video stream, decodes it and converts each frame to RGB. Only the
// opening and the stream search are checked; a later failure shows up as too few frames.
Decoded Decode(const QString& path)
{
    Decoded decoded;
    AVFormatContext* format = nullptr;
    // On failure FFmpeg frees the context itself, so this return has nothing to close.
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return decoded;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return decoded;
    }
    AVStream* stream = format->streams[index];
    decoded.codec = avcodec_get_name(stream->codecpar->codec_id);
    decoded.rate = stream->avg_frame_rate;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    // Carries over the codec's header data as well, which for H.264 in MP4 usually sits in the
    // container and not in the packets.
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* convert = nullptr;
    // Takes out all frames the decoder has ready. The loop ends both when it wants more input and
    // when it is at its end, as either gives a nonzero result.
    const auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            decoded.width = frame->width;
            decoded.height = frame->height;
            // Made once, from the first frame, so all frames of a file must share one size and
            // pixel format.
            if (!convert) {
                convert = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_RGB24,
                                         SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT,
                                         nullptr, nullptr, nullptr);
                // Reads the frames as BT.709 in limited range (0) and gives full-range RGB (1).
                // Brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed point, leave contrast and
                // saturation alone. Another matrix or range would shift the colours and lower the
                // PSNR.
                sws_setColorspaceDetails(convert, sws_getCoefficients(SWS_CS_ITU709), 0,
                                         sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
            }
            // Rows are packed without padding, as in a PPM, so that both can be compared byte by
            // byte: 321x181 gives 321 * 181 * 3 = 174303 bytes.
            QByteArray rgb(qsizetype(frame->width) * frame->height * 3, '\0');
            std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(rgb.data())};
            const int strides[1] = {frame->width * 3};
            sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
            // The count is still 0 only for the first frame, while last is replaced each time and
            // ends as the final one.
            if (decoded.frames++ == 0) decoded.first = rgb;
            decoded.last = rgb;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            // A full decoder takes the packet once its frames are out.
            while (avcodec_send_packet(codec, packet) == AVERROR(EAGAIN)) receive();
            receive();
        }
        // Each packet read holds a reference of its own, those of other streams too, so it is
        // released outside the condition.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended. Frames it holds back for
    // reordering come out only now; without this the count could fall short and last be an earlier
    // frame.
    avcodec_send_packet(codec, nullptr);
    receive();
    sws_freeContext(convert);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return decoded;
}

// A binary PPM's pixels.
QByteArray PpmPixels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Skips the header, which must be exactly three lines (kind, size, largest value); any further
    // line would be counted as pixels.
    for (int line = 0; line < 3; ++line) file.readLine();
    return file.readAll();
}

// Peak signal-to-noise ratio in decibels, higher being closer. Every byte off by 2 gives a mean
// square of 4 and about 42.1; off by 3 gives 9 and about 38.6. Empty or unequally long data gives
// 0 and so fails any lower bound, and identical data gives 99 instead of a division by zero.
double Psnr(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty()) return 0;
    double squares = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Without the casts a byte above 127 would be negative where char is signed: 200 would
        // count as -56.
        const double d = double(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i]);
        squares += d * d;
    }
    const double mse = squares / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class Video : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Hidden files are listed too, so a leftover under a dotted name also counts.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(Video, AFilmPlaysBackWithItsFramesSizeAndRateCloseToTheExactFrames)
{
    const struct {
        const char* file;
        const char* codec;
        int frames, width, height, fps;
    } cases[] = {
        {"ten-seconds.mp4", "h264", 250, 1280, 720, 25},  // ten seconds at the default rate
        {"short.webm", "vp9", 40, 480, 270, 30},
        {"short.mkv", "h264", 12, 321, 181, 25},  // odd sides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString size = QStringLiteral("%1x%2").arg(c.width).arg(c.height);
        const QStringList film = {"--film",  QString::number(c.frames),
                                  "--julia", "0.123",
                                  "0.745",   "--julia-to",
                                  "0.11",    "0.6",
                                  "--view",  "-1.6",
                                  "1.6",     "-0.9",
                                  "0.9",     "--to",
                                  "-0.4",    "0.2",
                                  "-0.1",    "0.2375",
                                  "--limit", "60",
                                  "--size",  size};
        QStringList video = film;
        video << "--video" << path(c.file);
        if (c.fps != 25) video << "--fps" << QString::number(c.fps);
        const RunResult made = Render(video);
        ASSERT_EQ(made.status, 0) << made.errors.toStdString();
        // Frames are numbered from 0, so 250 frames end with exact-249.ppm.
        const QString last = QString::number(c.frames - 1);
        ASSERT_EQ(Render(QStringList(film) << "--frames"
                                           << "0" << path("exact-%d.ppm"))
                      .status,
                  0);
        ASSERT_EQ(Render(QStringList(film) << "--frames" << last << path("exact-%d.ppm")).status, 0);

        const Decoded decoded = Decode(path(c.file));
        EXPECT_EQ(decoded.codec, c.codec);
        EXPECT_EQ(decoded.frames, c.frames);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        // Multiplied out instead of divided, so that an unreduced rate such as 50/2 still equals
        // 25.
        EXPECT_EQ(decoded.rate.num, c.fps * decoded.rate.den) << decoded.rate.num << "/" << decoded.rate.den;
        // Above 40 dB the mean square error is below about 6.5, or some 2.5 levels of 255.
        // exact-0.ppm is written anew in each case; one left from another case would have another
        // size and give 0.
        EXPECT_GT(Psnr(decoded.first, PpmPixels(path("exact-0.ppm"))), 40.0) << "the first frame";
        EXPECT_GT(Psnr(decoded.last, PpmPixels(path(("exact-" + last + ".ppm").toLatin1().constData()))), 40.0)
            << "the last frame";
    }
}

TEST_F(Video, AStoppedOrFaultedFilmLeavesNoFile)
{
    // Stopped by SIGTERM on the way, once it is at work (its handler in
    // place), with minutes of work left on one thread however fast the machine.
    QProcess process;
    process.start(QStringLiteral(QUARZBLUME_RENDER),
                  {"--film", "500", "--to", "0.7436", "0.7438", "-0.1319", "-0.13175", "--limit", "3000", "--size",
                   "640x480", "--threads", "1", "--quiet", "--video", path("stopped.mp4")});
    ASSERT_TRUE(process.waitForStarted());
    // Before the handler is in place SIGTERM would end the process by default, with neither the
    // exit code nor the message checked below.
    ASSERT_TRUE(quarzblume::testing::WaitUntilCatching(static_cast<pid_t>(process.processId()), SIGTERM));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(quarzblume::testing::CeilingMs()));
    // 128 + 15, the number of SIGTERM: the shell's convention for a program ended by a signal,
    // here returned by the program itself.
    EXPECT_EQ(process.exitCode(), 143);
    // No frame of a video stays: the message says so, and names no frames kept.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              "quarzblume-render: interrupted, " + path("stopped.mp4") +
                  " not written: a video is kept only once all its frames are in\n");
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();

    // The last frame's view leaves the finite range.
    const RunResult faulted =
        Render({"--film", "2", "--to", "-1e4932", "1e4932", "-1", "1", "--size", "8x6", "--video", path("fault.mkv")});
    // Frame 0 shows the start view and is fine, so the fault is reported for frame 1, the second
    // of two.
    EXPECT_EQ(faulted.status, 1);
    EXPECT_EQ(faulted.errors, "quarzblume-render: frame 1 (" + path("fault.mkv") + "): Gleitkommaüberlauf\n");
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

// A renderer whose encoder module is missing, cut short, of another kind or
// no module at all says what is wrong with it, in one line with exit 2,
// and makes nothing: no file beside the program can end it (a module cut
// short would be a SIGBUS inside the loader). The module is checked before
// anything else of the film is looked at.
TEST_F(Video, AModuleThatIsMissingOrDamagedIsNamedAndNothingIsMade)
{
    QFile real(QStringLiteral(QUARZBLUME_RENDER));
    // The module's place relative to the program's folder. Each case below rebuilds the same bin
    // and output pair around a copy of the program.
    const QString realModule = QFileInfo(real).dir().filePath(QStringLiteral("../output/quarzblume-video.so"));
    QFile module(realModule);
    ASSERT_TRUE(module.open(QIODevice::ReadOnly)) << realModule.toStdString();
    const QByteArray whole = module.readAll();
    // Makes sure that the first 16,000 bytes are less than half of the module and so a real cut.
    ASSERT_GT(whole.size(), 32000);
    // A sound library for the same machine, so it gets past the file checks and is refused only
    // for the symbol it lacks.
    QFile zlib(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"));
    ASSERT_TRUE(zlib.open(QIODevice::ReadOnly));
    const QByteArray otherLibrary = zlib.readAll();
    QByteArray wrongMachine = whole;
    wrongMachine[18] = 0x28;  // e_machine: ARM

    struct Case {
        const char* what;
        std::function<void(const QString& file)> place;  // nothing: no module at all
        const char* says;
    };
    // The returned function keeps its own copy of the bytes, so it outlives the call. The ASSERT
    // inside leaves only that function, not the test.
    const auto bytes = [](QByteArray content) {
        return [content](const QString& file) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(content);
        };
    };
    const Case cases[] = {
        {"no module", {}, "the video encoder module quarzblume-video.so is missing: it was looked for in "},
        {"its first 16,000 bytes", bytes(whole.left(16000)), "is cut short"},
        {"all but its last byte", bytes(whole.chopped(1)), "is cut short"},
        {"an empty file", bytes({}), "is no shared library for this machine"},
        {"a text", bytes("#!/bin/sh\necho\n"), "is no shared library for this machine"},
        {"another machine's", bytes(wrongMachine), "is no shared library for this machine"},
        {"another library", bytes(otherLibrary), "is no video encoder module: it lacks quarzblume_open_video_encoder"},
        {"a folder", [](const QString& file) { QDir().mkpath(file); }, "is no regular file"},
        {"a FIFO", [](const QString& file) { mkfifo(QFile::encodeName(file).constData(), 0600); }, "is no regular file"},
    };
    for (const Case& c : cases) {
        QTemporaryDir place;
        const QDir at(place.path());
        ASSERT_TRUE(at.mkpath("bin") && at.mkpath("output") && at.mkpath("films"));
        const QString alone = at.filePath("bin/quarzblume-render");
        // QFile::copy keeps the permissions, so the copy can be run, and it finds only what this
        // case put beside it.
        ASSERT_TRUE(QFile::copy(real.fileName(), alone));
        if (c.place) c.place(at.filePath("output/quarzblume-video.so"));
        QProcess process;
        process.start(alone, {"--film", "3", "--size", "8x6", "--video", at.filePath("films/film.mp4")});
        // The limit also catches a program that opens the FIFO and waits for a writer that never
        // comes.
        ASSERT_TRUE(process.waitForFinished(60000)) << c.what;
        // A death by signal would be a CrashExit, and exitCode() means something only after a
        // normal exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(process.exitCode(), 2) << c.what;
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(said.startsWith("quarzblume-render: --video: ") && said.contains(c.says) &&
                    said.count('\n') == 2)  // the message, and the pointer to --help
            << c.what << ": " << said.toStdString();
        EXPECT_TRUE(QDir(at.filePath("films")).isEmpty()) << c.what;
    }
}

}  // namespace
