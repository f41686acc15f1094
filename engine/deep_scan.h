// SPDX-License-Identifier: GPL-3.0-or-later
// The deep road: images of views of any depth, whose edges and C are
// decimal texts kept exactly. Pixel (px, py), px from the left and py from
// the top of a W x H image, samples C = L + px (R - L) / W +
// i (U + (H - py) (O - U) / H), computed exactly (the 80-bit road's
// positions without its running sums), and iterates the kind's own step
// with its escape test; counts become colours by the same bands.
//
// How: one reference orbit Z at the view's centre in as many bits as the
// depth needs (MPFR), and every pixel's orbit as its difference d from it
// in 80-bit numbers, stepped by the kind's PerturbedStep. Where the
// pixel's orbit comes closer to 0 than to the reference's (|Z + d| < |d|),
// or the reference has ended, d is rebased: the orbit goes on as its
// difference from the reference's start, which keeps d small against the
// orbit and so keeps its digits. Nothing of this depends on threads,
// parts or ranks: the bytes are the image's alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "engine/kinds.h"
#include "engine/picture.h"
#include "engine/scan.h"
#include "engine/types.h"

namespace quarzblume {

// A view's edges and C as decimal texts, exactly as given.
struct DeepTexts {
    std::string links, rechts, unten, oben;
    std::string cr = "0", ci = "0";
};

struct DeepPicture {
    Funktionstyp kind = Grad2;
    std::string links, rechts, unten, oben;  // decimal texts, exactly as given
    bool julia = false;
    std::string cr = "0", ci = "0";
    std::int32_t limit = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Farbeinstellungen settings;
};

// The picture on the deep road, its view and C the texts'.
DeepPicture DeepPictureOf(const Picture& picture, const DeepTexts& texts);

// Whether a view on the 80-bit road would have pixels finer than 2^-60 of
// its largest coordinate along either axis (16 units in the last place a
// pixel), where its images turn blocky: the rule for the deep road where
// none is chosen. A view of no width or height never needs it.
bool NeedsDeepRoad(const DeepTexts& texts, std::int32_t width, std::int32_t height);

// A view's four edges as decimal texts.
struct DeepEdges {
    std::string links, rechts, unten, oben;
};

// The edges of the view of this centre and width, its height following the
// aspect of width x height pixels, as decimal texts of enough digits for its
// pixels' positions (for --centre and --width). Why not, when a text is no
// decimal number, the width is not above 0 or a size below 1.
std::variant<DeepEdges, std::string> EdgesAround(const std::string& re, const std::string& im,
                                                 const std::string& width, std::int32_t pixelsWide,
                                                 std::int32_t pixelsHigh);

// An upper bound of the bytes a reference of this limit holds: its orbit
// and its table of skips.
std::uint64_t DeepReferenceBytes(std::int32_t limit);

// The most depth the 80-bit differences reach: a pixel spacing of at
// least 10^-4900 of the view's largest coordinate.
inline constexpr int kDeepestDecimalExponent = 4900;

// Why the deep road cannot draw the picture (a text that is no decimal
// number, a kind without a perturbed step, a view without width or
// height, a size below 1, or a depth beyond kDeepestDecimalExponent), as
// one English sentence; nothing when it can.
Refusal DeepRefusal(const DeepPicture& picture);

// The bits of the reference orbit, enough for the view's positions with
// 64 to spare.
long DeepPrecisionBits(const DeepPicture& picture);

// The reference orbit and the pixels' positions as differences from it,
// made once for all parts of a picture. Throws std::invalid_argument with
// DeepRefusal's sentence; nothing when cancel was set first.
class DeepReference;
std::shared_ptr<const DeepReference> MakeDeepReference(const DeepPicture& picture,
                                                       const std::atomic<bool>* cancel = nullptr);

// One pixel's orbit: captive (the count reached the limit) or escaped
// after `count` steps.
struct DeepPixel {
    bool captive = false;
    std::int32_t count = 0;
};
DeepPixel DeepIteratePixel(const DeepReference& reference, std::int32_t px, std::int32_t py);

// The colours of pixels first, first + 1, ... in scan order (the bottom
// row first, as ScanColours), out.size() of them, on the workers.
// Returns where a cancel stopped it short, if it did.
std::optional<ScanStop> DeepScanColours(const DeepReference& reference, std::int64_t first, std::span<TColor> out,
                                        const ScanOptions& options = {});

}  // namespace quarzblume
