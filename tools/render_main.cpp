// quarzblume-render: renders one image of either plane without a window,
// exactly as the window's scan draws it, and saves it.
#include <QImageWriter>

#include <cstdio>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "engine/faults.h"
#include "engine/scan.h"
#include "tools/render_options.h"
#include "ui/image_surface.h"

using namespace quarzblume;

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseRenderArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        if (usage->message.empty()) {
            std::fputs(kRenderUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "quarzblume-render: %s\n%s", usage->message.c_str(), kRenderUsage);
        return 2;
    }
    const auto& options = std::get<RenderOptions>(parsed);

    // A QImage holds at most 2^31 - 1 bytes.
    const auto bytes = static_cast<long long>(options.width) * options.height * 4;
    if (bytes > std::numeric_limits<int>::max()) {
        std::fprintf(stderr, "quarzblume-render: %dx%d is too large for one image in memory\n%s", options.width,
                     options.height, kRenderUsage);
        return 2;
    }

    ImageSurface surface(options.width, options.height);
    if (surface.image().isNull()) {
        std::fprintf(stderr, "quarzblume-render: not enough memory for %dx%d\n", options.width, options.height);
        return 1;
    }
    try {
        ScanView(surface, options.view, options.limit, options.kind, options.iteration, options.settings,
                 ScanOptions{options.threads});
    } catch (const ArithmeticFault& fault) {
        std::fprintf(stderr, "quarzblume-render: %s\n", fault.what());
        return 1;
    }

    QImageWriter writer(QString::fromStdString(options.output));
    if (!writer.write(surface.image())) {
        std::fprintf(stderr, "quarzblume-render: cannot write %s: %s\n", options.output.c_str(),
                     writer.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
