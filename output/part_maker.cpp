// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_maker.h"

#include <algorithm>

namespace quarzblume {

PartMaker::PartMaker(const RenderRequest& request, const PartLayout& layout) : request_(request), layout_(layout)
{
    try {
        grid_ = MakeScanGrid(request.view, request.width, request.height);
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
    const auto stop = ScanColours(request_, grid_, first, colours, ScanOptions{request_.threads, cancel, progress});
    if (!stop && cancel && cancel->load()) return ScanStop{first + std::int64_t(colours.size()), true};
    return stop;
}

void PartMaker::encode(std::int64_t part, const std::vector<TColor>& colours, EncodedPart& out)
{
    const RowRange rows = layout_.scanRows(part);
    const ImageFormat format = layout_.format;
    const std::int64_t width = request_.width;
    const std::size_t rowBytes = FileRowBytes(format, request_.width);
    // PPM's and BMP's parts are their packed rows; PNG's are encoded from them.
    std::vector<std::uint8_t>& packed = format == ImageFormat::Png ? packed_ : out.bytes;
    packed.resize(std::size_t(rows.rows) * rowBytes);
    for (std::int64_t r = 0; r < rows.rows; ++r)
        PackFileRow(format, colours.data() + layout_.scannedRowAt(rows, r) * width, request_.width,
                    packed.data() + r * rowBytes);
    out.adler = 1;
    out.length = 0;
    if (format != ImageFormat::Png) return;
    out.bytes.clear();
    const std::int32_t stripRows = PngStripRows(request_.width);
    for (std::int64_t r = 0; r < rows.rows; r += stripRows) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(stripRows, rows.rows - r));
        encoder_.encode(packed_.data() + r * rowBytes, n, request_.width, strip_);
        AppendPngStrip(strip_, out.bytes);
        out.adler = CombinePngAdler(out.adler, strip_.adler, strip_.length);
        out.length += strip_.length;
    }
}

}  // namespace quarzblume
