// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/part_helpers.h"

#include <zlib.h>

#include <new>

#include "output/local_parts.h"
#include "output/part_maker.h"
#include "output/zlib_feed.h"

namespace quarzblume {

// The maker first: the making's threads use it until they are stopped.
struct PartsMadeHere::Making {
    // Makes an image's parts in this process, and packs and unpacks byte blocks with zlib. Each
    // PartsMadeHere call is passed on to one LocalParts, which works with a PartMaker kept in the
    // same heap object.
    Making(const RenderRequest& request, const PartLayout& layout, std::function<std::int64_t()> next,
           std::function<void()> unblock)
        : maker(request, layout), local(maker, std::move(next), std::move(unblock), nullptr)
    {
    }
    PartMaker maker;
    LocalParts local;
};

PartsMadeHere::PartsMadeHere(const RenderRequest& request, const PartLayout& layout,
                             std::function<std::int64_t()> next, std::function<void()> unblock)
    : making_(std::make_unique<Making>(request, layout, std::move(next), std::move(unblock)))
{
}

// Defaulted here and not in the class, because the unique_ptr can delete Making only where that
// type is complete.
PartsMadeHere::~PartsMadeHere() = default;

void PartsMadeHere::stop()
{
    making_->local.stop();
}

void PartsMadeHere::collect(std::vector<MadePart>& into)
{
    making_->local.collect(into);
}

void PartsMadeHere::wait(std::chrono::microseconds nap)
{
    making_->local.wait(nap);
}

std::optional<Outcome> PartsMadeHere::failure()
{
    return making_->local.failure();
}

// Uses level 1, zlib's fastest, trading size for speed. The reserve is only a first guess at the
// size. The zlib state is released before the status is checked, so the throw does not leave it
// behind.
std::vector<std::uint8_t> SqueezeBytes(const std::vector<std::uint8_t>& bytes)
{
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() / 4 + 64);
    const int status = FeedZlib(z, bytes.data(), bytes.size(), out, Z_FINISH, [&](int flush) { return deflate(&z, flush); });
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::bad_alloc();  // deflate fails only for want of memory
    return out;
}

// Gives nothing unless the stream reaches its end and yields exactly expanded bytes, so a block
// cut short or of another length is rejected. Failing to set up zlib throws instead.
std::optional<std::vector<std::uint8_t>> ExpandBytes(const std::uint8_t* data, std::size_t size, std::uint64_t expanded)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> out;
    out.reserve(expanded + 64);
    const int status = FeedZlib(z, data, size, out, Z_NO_FLUSH, [&](int flush) { return inflate(&z, flush); });
    inflateEnd(&z);
    if (status != Z_STREAM_END || out.size() != expanded) return std::nullopt;
    return out;
}

}  // namespace quarzblume
