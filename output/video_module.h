// SPDX-License-Identifier: GPL-3.0-or-later
// The video encoder module (video_encoder.h), found beside this program and
// checked before the dynamic loader maps it: a file that is cut short, of
// another machine, or no module of ours at all would otherwise end the
// program inside the loader (a mapping past a file's end is a SIGBUS).
// The file is copied into sealed memory first, so what is checked is what
// gets loaded, whatever happens to the file meanwhile.
#pragma once

#include <cstdint>

#include "output/outcome.h"
#include "output/video_encoder.h"

namespace quarzblume {

// The encoder module, loaded once for the process's life: FFmpeg's
// libraries keep state of their own from their first use, which
// unloading would strand.
class VideoModule {
public:
    // The one module of this process, found, checked and loaded on first use.
    static const VideoModule& Get();

    OpenVideoEncoder open() const { return open_; }
    const ModuleState& state() const { return state_; }

    // Checks the bytes of a module file (exposed for the tests and the
    // fuzzers): the problem, or ModuleProblem::None when it may be loaded.
    static ModuleProblem CheckImage(const std::uint8_t* bytes, std::uint64_t size);

private:
    VideoModule();
    OpenVideoEncoder open_ = nullptr;
    ModuleState state_;
};

}  // namespace quarzblume
