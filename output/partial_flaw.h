// SPDX-License-Identifier: GPL-3.0-or-later
// A partial file (of a stopped resumable run) found beside an image and not
// taken up, as a fact each program words in its own language.
#pragma once

#include <string>

namespace quarzblume {

// Why a partial file was not taken up.
enum class PartialFlaw {
    NoteDamaged,   // its note does not check
    OtherOptions,  // its note is for another image
    FileDiffers,   // the file does not hold what its note says
};

// A partial file found and not taken up: which, and why.
struct PartialNotTaken {
    std::string partial;
    PartialFlaw why;
};

}  // namespace quarzblume
