// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/partial_file.h"

#include "output/partial_note.h"
#include "output/safe_output.h"

namespace quarzblume {

// Hands both partial file operations to SafeOutput, supplying the test that ties a note to
// resumeKey.
std::string PartialFileOf(const std::string& output)
{
    return SafeOutput::PartialOf(output);
}

void RemovePartialOf(const std::string& output, const std::string& resumeKey)
{
    // NoteIsFor also refuses a note whose check line fails.
    SafeOutput::RemovePartial(output, [&resumeKey](const std::string& note) { return NoteIsFor(note, resumeKey); });
}

}  // namespace quarzblume
