// quarzblume-render: renders one image of either plane without a window,
// exactly as the window's scan draws it, band by band into a file.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <string>
#include <variant>
#include <vector>

#include "engine/faults.h"
#include "engine/fpu_mode.h"
#include "tools/image_file.h"
#include "tools/progress.h"
#include "tools/render_options.h"
#include "tools/safe_output.h"
#include "tools/stream_render.h"

using namespace quarzblume;

namespace {

// Set by Ctrl+C (or a termination request); the workers stop within milliseconds.
std::atomic<bool> gInterrupted{false};
volatile sig_atomic_t gSignal = 0;

extern "C" void OnInterrupt(int signal)
{
    gSignal = signal;
    gInterrupted.store(true);
}

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Renders while a second thread shows the progress line a few times a
// second, from the pixels the scan has finished.
StreamStatus RenderWithProgress(const RenderOptions& options, ImageFileWriter& writer)
{
    std::atomic<std::int64_t> pixelsDone{0};
    if (options.quiet || !isatty(STDERR_FILENO)) return RenderToWriter(options, writer, gInterrupted, pixelsDone);

    ProgressLine progress(true, std::int64_t{options.width} * options.height);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread ticker([&] {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(250), [&] { return done; }))
            progress.update(pixelsDone.load());
    });
    const StreamStatus status = RenderToWriter(options, writer, gInterrupted, pixelsDone);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    ticker.join();
    if (status == StreamStatus::Done) progress.update(pixelsDone.load());
    progress.finish();
    return status;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quarzblume-render: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->message.empty()) {
            std::fputs(kRenderUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "quarzblume-render: %s\nTry 'quarzblume-render --help' for more information.\n",
                     usage->message.c_str());
        return 2;
    }
    const auto& options = std::get<RenderOptions>(parsed);
    EnsureExtendedPrecision();
    CatchInterrupts();

    std::string error;
    const auto output = SafeOutput::Create(options.output, error);
    if (!output) return Fail(error);
    const auto writer = OpenImageWriter(*FormatOf(options.output), output->file(), options.width, options.height);
    if (!writer) return Fail("cannot write " + options.output);

    const StreamStatus status = RenderWithProgress(options, *writer);

    switch (status) {
    case StreamStatus::Done:
        if (!output->commit(error)) return Fail(error);
        return 0;
    case StreamStatus::Fault:
        output->discard();
        return Fail(FaultMessage(FaultKind::Overflow));
    case StreamStatus::Cancelled:
        output->discard();
        std::fprintf(stderr, "quarzblume-render: interrupted, %s not written\n", options.output.c_str());
        return 128 + (gSignal ? gSignal : SIGINT);
    case StreamStatus::WriteError:
        output->discard();
        return Fail("cannot write " + options.output);
    }
    return 1;
}
