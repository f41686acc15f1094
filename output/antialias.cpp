// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/antialias.h"

#include <algorithm>
#include <vector>

namespace quarzblume {

// Averages an oversampled image down to its pixels and sizes the batches in which it is scanned.
// For every pixel row, k sample rows are added into per-pixel channel sums, which are then rounded
// and packed, so one row of sums is all the working memory. Samples and pixels must both come as
// whole rows.
void BoxMean(std::span<const TColor> samples, std::int32_t k, std::int32_t width, std::int64_t rows,
             std::span<TColor> out)
{
    const std::int64_t sampleWidth = std::int64_t{k} * width;
    const std::uint32_t count = std::uint32_t(k) * std::uint32_t(k);
    // Per channel: the sum of the block, then floor(sum / count + 1/2).
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
    for (std::int64_t r = 0; r < rows; ++r) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::int64_t sr = r * k; sr < (r + 1) * k; ++sr) {
            const TColor* line = samples.data() + sr * sampleWidth;
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint32_t* sum = sums.data() + std::size_t(x) * 3;
                for (const TColor* sample = line + std::int64_t{x} * k; sample < line + std::int64_t{x + 1} * k;
                     ++sample) {
                    sum[0] += *sample & 0xFF;
                    sum[1] += *sample >> 8 & 0xFF;
                    sum[2] += *sample >> 16 & 0xFF;
                }
            }
        }
        TColor* pixel = out.data() + r * width;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t* sum = sums.data() + std::size_t(x) * 3;
            // Integer form of rounding half up: for k = 2 and a sum of 510 (mean 127.5), (1020 +
            // 4) / 8 gives 128. The result cannot pass 255, so the shifted channels never overlap.
            const auto mean = [&](std::uint32_t s) { return (2 * s + count) / (2 * count); };
            pixel[x] = mean(sum[0]) | mean(sum[1]) << 8 | mean(sum[2]) << 16;
        }
    }
}

std::int64_t SampleRowsAtOnce(std::int32_t k, std::int32_t width)
{
    constexpr std::int64_t kSamplesAtOnce = std::int64_t{1} << 18;
    // For k = 2 and width 1000, 262144 / 4000 gives 65 rows. A very wide image divides to 0, which
    // the outer max lifts to one row; the inner max keeps a zero width out of the divisor.
    return std::max<std::int64_t>(1, kSamplesAtOnce / (std::int64_t{k} * k * std::max(width, 1)));
}

}  // namespace quarzblume
