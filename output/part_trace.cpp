// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "output/safe_output.h"

namespace quarzblume {

namespace {

// Turns what each part cost into a line of text, writes those lines as parts are added, and reads
// such text back into a checked trace. On the way out, add takes a made part through CostOf and
// PartTraceLine into a safe output, which finish commits. An error kept in error_ stops later
// writes and the commit. On the way in, lines may come in any order; they are sorted and must then
// cover the whole layout.
constexpr char kHeader[] = "# quarzblume part trace:";

}  // namespace

PartCost CostOf(const PartLayout& layout, const MadePart& part)
{
    const std::uint64_t fileBytes = part.data.bytes.size();
    // With a deflated format, bytes holds the compressed data, so the size before compression
    // comes from data.length; otherwise both counts are the same.
    return {part.part,
            layout.scanRows(part.part).rows,
            part.scanSeconds,
            part.encodeSeconds,
            Deflated(layout.format) ? part.data.length : fileBytes,
            fileBytes};
}

std::string PartTraceHeader(const PartLayout& layout, std::int32_t threads)
{
    // The reader takes these as label and value pairs split at spaces. The second line starts with
    // '#', so it is skipped there.
    return std::string(kHeader) + " width " + std::to_string(layout.width) + " height " +
           std::to_string(layout.height) + " format " + FormatName(layout.format) + " part-rows " +
           std::to_string(layout.partRows) + " threads " + std::to_string(threads) +
           "\n# part rows scan-seconds encode-seconds raw-bytes file-bytes\n";
}

std::string PartTraceLine(const PartCost& cost)
{
    char line[160];
    std::snprintf(line, sizeof line, "%lld %lld %.6f %.6f %llu %llu\n", static_cast<long long>(cost.part),
                  static_cast<long long>(cost.rows), cost.scanSeconds, cost.encodeSeconds,
                  static_cast<unsigned long long>(cost.rawBytes), static_cast<unsigned long long>(cost.fileBytes));
    return line;
}

std::optional<PartTrace> ReadPartTrace(std::istream& text, std::string& why)
{
    std::string line;
    if (!std::getline(text, line) || line.rfind(kHeader, 0) != 0) {
        why = "not a part trace (its first line must begin with '" + std::string(kHeader) + "')";
        return std::nullopt;
    }
    PartTrace trace;
    // sizeof counts the terminating null, hence the - 1; what is left starts at " width".
    std::istringstream header(line.substr(sizeof kHeader - 1));
    std::string key, format;
    header >> key >> trace.layout.width >> key >> trace.layout.height >> key >> format >> key >>
        trace.layout.partRows >> key >> trace.threads;
    const auto named = FormatNamed(format);
    // A failed extraction makes the later ones fail too, so one test of the stream covers the
    // whole line.
    if (!header || !named || trace.layout.width < 1 || trace.layout.height < 1 || trace.layout.partRows < 1 ||
        trace.threads < 1) {
        why = "its first line does not give the image";
        return std::nullopt;
    }
    trace.layout.format = *named;
    // Skipped lines count too, so number matches the line in the text.
    for (int number = 2; std::getline(text, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PartCost cost;
        fields >> cost.part >> cost.rows >> cost.scanSeconds >> cost.encodeSeconds >> cost.rawBytes >> cost.fileBytes;
        if (!fields || cost.part < 0 || cost.part >= trace.layout.count() || cost.rows < 1) {
            why = "line " + std::to_string(number) + " is not a part";
            return std::nullopt;
        }
        trace.parts.push_back(cost);
    }
    std::sort(trace.parts.begin(), trace.parts.end(),
              [](const PartCost& a, const PartCost& b) { return a.part < b.part; });
    // Once sorted, part p must stand at index p: parts 0, 1, 3 stop at p = 2, and so do 0, 1, 1.
    for (std::size_t p = 0; p < trace.parts.size(); ++p)
        if (trace.parts[p].part != std::int64_t(p)) {
            why = "part " + std::to_string(p) + " is missing or given twice";
            return std::nullopt;
        }
    // Parts absent from the end leave no gap for the loop above: 0 and 1 of three parts fail only
    // here.
    if (std::int64_t(trace.parts.size()) != trace.layout.count()) {
        why = "it has " + std::to_string(trace.parts.size()) + " parts of " + std::to_string(trace.layout.count());
        return std::nullopt;
    }
    return trace;
}

struct PartTraceFile::Output {
    std::unique_ptr<SafeOutput> file;
};

PartTraceFile::PartTraceFile(const std::string& path, std::int32_t threads)
    : output_(std::make_unique<Output>()), threads_(threads)
{
    Outcome refused;
    output_->file = SafeOutput::Create(path, refused);
    // EIO stands in for a zero errno, since a zero error_ means all is well.
    if (!output_->file) error_ = refused.error ? refused.error : EIO;
}

// Defined here because unique_ptr needs the complete Output to delete it.
PartTraceFile::~PartTraceFile() = default;

void PartTraceFile::add(const PartLayout& layout, const MadePart& part)
{
    if (!output_->file || error_) return;
    std::string text = headerWritten_ ? std::string() : PartTraceHeader(layout, threads_);
    headerWritten_ = true;
    text += PartTraceLine(CostOf(layout, part));
    if (std::fwrite(text.data(), 1, text.size(), output_->file->file()) != text.size()) error_ = errno ? errno : EIO;
}

bool PartTraceFile::finish(bool imageDone)
{
    Outcome failed;
    // An image not done leaves the trace uncommitted, which alone is no error.
    if (output_->file && imageDone && !error_ && !output_->file->commit(failed)) error_ = failed.error ? failed.error : EIO;
    return !error_;
}

}  // namespace quarzblume
