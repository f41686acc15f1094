// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mpi_protocol.h"


#include <memory>
#include <new>
#include <sstream>

#include "output/part_helpers.h"

namespace quarzblume::mpi {

namespace {

// The outcome's fields, one a line: the numbers first, then each text (none
// of which holds a line break of its own, being file names without one or
// numbers), then the cause's lines.
void Write(std::ostringstream& text, const Outcome& o)
{
    // Read takes these fields back by position alone, so a field added, dropped or moved here
    // needs the same change there. The last number says whether a cause follows; it is written as
    // 0 or 1, which is what extracting a bool accepts.
    text << int(o.end) << ' ' << int(o.fault) << ' ' << int(o.problem) << ' ' << int(o.about) << ' ' << o.checking
         << ' ' << o.error << ' ' << o.most << ' ' << o.rank << ' ' << o.memory.coordinates << ' '
         << o.memory.encoder << ' ' << o.memory.stacks << ' ' << o.memory.making << ' ' << o.memory.held << ' '
         << o.memory.partRows << ' ' << o.memory.width << ' ' << o.memory.height << ' ' << o.memory.available << ' '
         << bool(o.cause) << '\n'
         << o.path << '\n'
         << o.target << '\n'
         << o.folder << '\n'
         << o.partial << '\n';
    if (o.cause) Write(text, *o.cause);
}

bool Read(std::istringstream& text, Outcome& o, int depth)
{
    int end = 0, fault = 0, problem = 0, about = 0;
    bool cause = false;
    text >> end >> fault >> problem >> about >> o.checking >> o.error >> o.most >> o.rank >> o.memory.coordinates >>
        o.memory.encoder >> o.memory.stacks >> o.memory.making >> o.memory.held >> o.memory.partRows >>
        o.memory.width >> o.memory.height >> o.memory.available >> cause;
    // Only depths 0 to 4 pass, so the outermost outcome can carry at most four causes nested in
    // one another; a longer chain is refused as a whole, which bounds the recursion.
    if (!text || end < 0 || end > int(Outcome::End::HelperLost) || depth > 4) return false;
    o.end = static_cast<Outcome::End>(end);
    o.fault = static_cast<FaultKind>(fault);
    o.problem = static_cast<FileProblem>(problem);
    o.about = static_cast<Concerning>(about);
    // Extraction stops before the line break that ends the numbers. Left there, it would be read
    // as an empty path, and each text would land one field too late.
    text.ignore(1);
    for (std::string* field : {&o.path, &o.target, &o.folder, &o.partial}) std::getline(text, *field);
    // A text cut short leaves the stream failed after the getline calls, and that is the result
    // here; with a cause, the inner Read fails on it at its first number.
    if (!cause) return bool(text);
    auto inner = std::make_shared<Outcome>();
    if (!Read(text, *inner, depth + 1)) return false;
    o.cause = inner;
    return true;
}

}  // namespace

std::string OutcomeText(const Outcome& outcome)
{
    std::ostringstream text;
    Write(text, outcome);
    return text.str();
}

std::optional<Outcome> OutcomeOf(const std::string& text)
{
    std::istringstream lines(text);
    Outcome outcome;
    if (!Read(lines, outcome, 0)) return std::nullopt;
    return outcome;
}

std::string FilmOutcomeText(const FilmOutcome& outcome)
{
    std::ostringstream text;
    text << outcome.frame << '\n' << outcome.name << '\n';
    Write(text, outcome.last);
    return text.str();
}

std::optional<FilmOutcome> FilmOutcomeOf(const std::string& text)
{
    std::istringstream lines(text);
    FilmOutcome outcome;
    lines >> outcome.frame;
    lines.ignore(1);
    // The name takes the rest of its line, so it may hold spaces.
    std::getline(lines, outcome.name);
    if (!lines || !Read(lines, outcome.last, 0)) return std::nullopt;
    return outcome;
}

std::vector<std::uint8_t> Squeeze(const std::vector<std::uint8_t>& bytes)
{
    return SqueezeBytes(bytes);
}

std::optional<std::vector<std::uint8_t>> Expand(const std::uint8_t* data, std::size_t size, std::uint64_t expanded)
{
    return ExpandBytes(data, size, expanded);
}

}  // namespace quarzblume::mpi
