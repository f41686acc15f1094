// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_maker.h"

#include <algorithm>

#include "engine/usable_cpus.h"
#include "engine/worker_pool.h"
#include "output/antialias.h"

namespace quarzblume {

// Makes one image's parts in two steps: scan() fills colours in scan order, and encode() turns
// them into bytes in the file's order. The constructor settles what the scans share: the size of
// the sample picture, its coordinates or deep picture, and the worker pool. scan() goes straight
// to scanRange(), or by way of scanSamples() when samples must be averaged into pixels;
// scanRange() then picks the plain or the deep road. encode() writes only to the caller's buffers,
// so it can run beside a scan of another part.
PartMaker::PartMaker(const RenderRequest& request, const PartLayout& layout)
    : request_(request), samples_(request), layout_(layout)
{
    samples_.width = request.width * request.antialias;
    samples_.height = request.height * request.antialias;
    const int workers = request.threads > 0 ? request.threads : UsableCpus();
    // One fewer than the threads wanted: 4 threads give a pool of 3, and with 1 thread pool_ stays
    // null.
    if (workers > 1) pool_ = std::make_unique<WorkerPool>(workers - 1);
    if (request.deep) {
        deepSamples_ = DeepPictureOf(samples_, *request.deep);
        return;  // no 80-bit coordinates, and no faults: the deep road's differences stay small
    }
    try {
        grid_ = MakeScanGrid(samples_.view, samples_.width, samples_.height);
        // A fault, returned or thrown, is kept here, so construction succeeds and each scan()
        // stops at its part's first pixel.
        if (grid_.fault) faultAtOnce_ = FaultKind::Overflow;
    } catch (const ArithmeticFault& fault) {
        faultAtOnce_ = fault.kind();
    }
}

std::optional<ScanStop> PartMaker::scan(std::int64_t part, std::vector<TColor>& colours, const std::atomic<bool>* cancel,
                                        std::atomic<std::int64_t>* progress) const
{
    const RowRange rows = layout_.scanRows(part);
    colours.resize(static_cast<std::size_t>(rows.rows * request_.width));
    const std::int64_t first = rows.firstRow * request_.width;
    if (faultAtOnce_) return ScanStop{first, false};
    const auto stop = request_.antialias > 1
                          ? scanSamples(rows, colours, cancel, progress)
                          : scanRange(first, colours, ScanOptions{request_.threads, cancel, progress, pool_.get()});
    // A cancel seen only after the last pixel still counts as a stop, placed one past the part's
    // end.
    if (!stop && cancel && cancel->load()) return ScanStop{first + std::int64_t(colours.size()), true};
    return stop;
}

std::optional<ScanStop> PartMaker::scanSamples(const RowRange& rows, std::vector<TColor>& colours,
                                               const std::atomic<bool>* cancel,
                                               std::atomic<std::int64_t>* progress) const
{
    const std::int32_t k = request_.antialias;
    const std::int64_t width = request_.width;
    // Widened before multiplying, so the product is worked out in 64 bits. With k 2 and width 100
    // it is 400: two sample rows of 200.
    const std::int64_t sampleRowPixels = std::int64_t{k} * k * width;  // the samples of one pixel row
    const std::int64_t atOnce = SampleRowsAtOnce(k, request_.width);
    std::vector<TColor> samples;
    for (std::int64_t done = 0; done < rows.rows; done += atOnce) {
        const std::int64_t n = std::min(atOnce, rows.rows - done);
        const std::int64_t row = rows.firstRow + done;
        samples.resize(static_cast<std::size_t>(n * sampleRowPixels));
        const std::int64_t firstSample = row * sampleRowPixels;
        // No progress is passed on, since the scan would count samples; whole pixels are added
        // below once averaged.
        const ScanOptions options{request_.threads, cancel, nullptr, pool_.get()};
        // With k 2, width 100 and row 10, firstSample is 4000; a stop at sample 4650 falls in row
        // 11, so pixelIndex becomes 1100.
        if (auto stop = scanRange(firstSample, samples, options)) {
            // The pixel row the first sample not made belongs to.
            stop->pixelIndex = (row + (stop->pixelIndex - firstSample) / sampleRowPixels) * width;
            return stop;
        }
        BoxMean(samples, k, request_.width, n, std::span(colours).subspan(static_cast<std::size_t>(done * width)));
        if (progress) *progress += n * width;
    }
    return std::nullopt;
}

std::optional<ScanStop> PartMaker::scanRange(std::int64_t first, std::span<TColor> out,
                                             const ScanOptions& options) const
{
    if (!deepSamples_) return ScanColours(samples_, grid_, first, out, options);
    std::shared_ptr<const DeepReference> reference;
    {
        // Held while the reference is made, so scans that come meanwhile wait and share it. A
        // cancelled making leaves reference_ null, and the next scan tries again.
        const std::lock_guard<std::mutex> lock(referenceMaking_);
        if (!reference_) reference_ = MakeDeepReference(*deepSamples_, options.cancel);
        reference = reference_;
    }
    if (!reference) return ScanStop{first, true};  // cancelled while the reference was made
    return DeepScanColours(*reference, first, out, options);
}

void PartMaker::encode(std::int64_t part, const std::vector<TColor>& colours, EncodedPart& out,
                       PartEncoder& with) const
{
    const RowRange rows = layout_.scanRows(part);
    const ImageFormat format = layout_.format;
    const std::int64_t width = request_.width;
    const std::size_t rowBytes = FileRowBytes(format, request_.width);
    // A part of a raw format (PPM, BMP) is its packed rows; a deflated one's
    // (PNG) is encoded from them.
    std::vector<std::uint8_t>& packed = Deflated(format) ? with.packed : out.bytes;
    packed.resize(std::size_t(rows.rows) * rowBytes);
    // r counts in file order: in an 8-row PNG part, r 0 takes scanned row 7.
    for (std::int64_t r = 0; r < rows.rows; ++r)
        PackFileRow(format, colours.data() + layout_.scannedRowAt(rows, r) * width, request_.width,
                    packed.data() + r * rowBytes);
    out.adler = 1;
    out.length = 0;
    if (!Deflated(format)) return;
    // Strips are appended, so bytes left from an earlier part must go first.
    out.bytes.clear();
    const std::int32_t stripRows = PngStripRows(request_.width);
    for (std::int64_t r = 0; r < rows.rows; r += stripRows) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(stripRows, rows.rows - r));
        with.png.encode(with.packed.data() + r * rowBytes, n, request_.width, with.strip);
        AppendPngStrip(with.strip, out.bytes);
        // Strips must be combined in file order, each with its own length, or the checksum would
        // not match the joined data.
        out.adler = CombinePngAdler(out.adler, with.strip.adler, with.strip.length);
        out.length += with.strip.length;
    }
}

}  // namespace quarzblume
