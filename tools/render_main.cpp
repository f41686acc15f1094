// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render: renders one image of either plane, or a zoom film,
// without a window, exactly as the window's scan draws it, part by part
// into a file.
#include "engine/fpu_mode.h"
#include "output/memory_plan.h"
#include "tools/film_run.h"
#include "tools/image_run.h"
#include "tools/messages.h"
#include "tools/signals.h"

using namespace quarzblume;

int main(int argc, char** argv)
{
    const auto read = ReadCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const RenderOptions& options = std::get<RenderOptions>(read);
    EnsureExtendedPrecision();
    KeepAllocatorWithinLimits();
    CatchInterrupts();
    return Guarded([&] {
        if (!options.recipeOf.empty()) return PrintRecipe(options.recipeOf);
        if (options.listViews) return ListViews(options);
        return options.filmFrames > 0 ? RenderWholeFilm(options) : RenderStill(options, nullptr);
    });
}
