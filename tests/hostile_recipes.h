// SPDX-License-Identifier: GPL-3.0-or-later
// Recipes no program may take up, each made from a good PNG of 70×50
// pixels: both the renderer's --from and the window's "Bild öffnen" refuse
// every one and change nothing.
#pragma once

#include <QByteArray>

#include <vector>

#include "tests/png_chunks.h"

namespace quarzblume::testing {

inline constexpr char kHostileSize[] = "70x50";

struct HostileRecipe {
    const char* what;
    QByteArray text;        // the recipe the file carries
    bool spoilCrc = false;  // its chunk's checksum does not hold
    bool noTexts = false;   // the file carries no text at all
};

inline std::vector<HostileRecipe> HostileRecipes()
{
    const QByteArray size = QByteArray("--size ") + kHostileSize;
    return {
        {"a limit past 32 bits", "--limit 99999999999 " + size},
        {"a view past the extended range", "--view 1e5000 2 3 4 " + size},
        {"a view that is no number", "--view nan 2 3 4 " + size},
        {"a kind out of range", "--kind 9 " + size},
        {"an unknown option", "--frobnicate " + size},
        {"a thread count", "--threads 64 " + size},
        {"a film", "--film 300 " + size},
        {"anti-aliasing past its range", "--antialias 64 " + size},
        {"an output path", size + " /tmp/quarzblume-hostile.png"},
        {"a format", size + " --format ppm"},
        {"shell characters", size + " ; touch /tmp/quarzblume-hostile-shell"},
        {"a command substitution", "--limit $(touch /tmp/quarzblume-hostile-shell) " + size},
        {"a quoted word", "--view '1 2' 3 4 5 " + size},
        {"a control character", "--limit 40\x01 " + size},
        {"a line break", "--limit 40\n" + size},
        {"overlong text", size + QByteArray(" --limit 40").repeated(6000)},  // past 64 KiB
        {"no size", "--limit 40"},
        {"another size than the image", "--size 71x50"},
        {"an empty recipe", ""},
        {"a good recipe in a chunk whose checksum fails", "--limit 40 " + size, true},
        {"no recipe at all", "", false, true},
    };
}

// png (70×50) carrying the hostile recipe instead of its own.
inline QByteArray WithHostileRecipe(const QByteArray& png, const HostileRecipe& recipe)
{
    if (recipe.noTexts) return WithoutPngTexts(png);
    return WithPngText(png, "Quarzblume recipe", recipe.text, recipe.spoilCrc);
}

}  // namespace quarzblume::testing
