// SPDX-License-Identifier: GPL-3.0-or-later
// The partial file a resumable run keeps beside its image (with a note of
// how far it got, partial_note.h), as the programs see it: where it lies,
// why one found was not taken up (a fact each program words in its own
// language), and its removal once the image was made without it.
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

// The partial file a resumable run of output keeps, as given (links in
// output followed), or empty when output's folder cannot be known.
std::string PartialFileOf(const std::string& output);

// Removes the partial file beside output when its note is one for the
// image kept under resumeKey (of any progress) and no other run holds it:
// output's completion made it useless.
void RemovePartialOf(const std::string& output, const std::string& resumeKey);

}  // namespace quarzblume
