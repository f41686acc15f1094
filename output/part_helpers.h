// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of one image made by other processes (the ranks of an MPI job):
// the writing process's side, its helpers and the deal that hands them
// parts (part_deal.h); a helper's side, the parts it makes for the writing
// process; and the bytes squeezed for the way between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "output/made_part.h"
#include "output/outcome.h"
#include "output/part_deal.h"
#include "output/part_layout.h"
#include "output/render_request.h"

namespace quarzblume {

// Other processes that make parts, as the writing process sees them.
class PartHelpers {
public:
    virtual ~PartHelpers() = default;
    // The image's parts are laid out so, before any part is dealt.
    virtual void begin(const PartLayout& layout) = 0;
    // Without waiting: adds the parts that have arrived to arrived, and
    // gives helpers that asked for work a part from deal (or tells them to
    // stop when there is none). True when anything came or went.
    virtual bool exchange(PartDeal& deal, std::vector<MadePart>& arrived) = 0;
    // The image is complete or given up: every helper is told to stop, and
    // what they still send is dropped. False when a helper could not be
    // reached (it is gone).
    virtual bool release() = 0;
    // How many parts the helpers together may hold at once (asked for
    // ahead): the window of parts out grows by that.
    virtual std::int64_t window() const = 0;
    // Why a helper could not go on (a HelperFailed outcome): the render
    // ends with it. Nothing while all is well.
    virtual std::optional<Outcome> failure() const = 0;
};

// The parts a helper makes for the writing process, in the order it is
// given them: scanned on all the request's threads, then packed and
// encoded, the very bytes the writing process's own parts would be. Throws
// std::bad_alloc, or std::system_error when a thread cannot be started.
class PartsMadeHere {
public:
    // next() gives the number of the part to make next, waiting as long as
    // it must, or a negative number when there is none; unblock() makes a
    // waiting next() return (it is called by stop()).
    PartsMadeHere(const RenderRequest& request, const PartLayout& layout, std::function<std::int64_t()> next,
                  std::function<void()> unblock);
    ~PartsMadeHere();  // stops, and waits for the making to end

    // The making stops within milliseconds; what is made from then on is dropped.
    void stop();
    // Moves the parts made so far into into.
    void collect(std::vector<MadePart>& into);
    // Waits until a part is made or the making failed, at most nap.
    void wait(std::chrono::microseconds nap);
    // Why the making could not go on (the system would not give memory or
    // a thread); nothing while all is well.
    std::optional<Outcome> failure();

private:
    struct Making;
    std::unique_ptr<Making> making_;
};

// Bytes squeezed quickly for the way between processes (raw parts; a
// deflated format's parts are compressed already), and expanded again:
// nothing when the bytes do not expand to exactly expanded bytes.
std::vector<std::uint8_t> SqueezeBytes(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> ExpandBytes(const std::uint8_t* data, std::size_t size,
                                                     std::uint64_t expanded);

}  // namespace quarzblume
