// SPDX-License-Identifier: GPL-3.0-or-later
// The one loop that feeds zlib: all of an input through deflate or inflate
// into a growing output, in pieces that zlib's unsigned counts can hold.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace quarzblume {

// Feeds in[0, size) through z by step(flush) (deflate or inflate), the last
// piece with lastFlush, appending what comes out to out. Returns Z_OK once a
// Z_SYNC_FLUSH has flushed everything, Z_STREAM_END at the stream's end,
// and anything else for damaged data or a stream that ended short.
template <typename Step>
int FeedZlib(z_stream& z, const std::uint8_t* in, std::size_t size, std::vector<std::uint8_t>& out, int lastFlush,
             Step step)
{
    std::size_t used = 0, done = out.size();
    for (;;) {
        if (out.size() - done < 64) out.resize(std::max({out.capacity(), out.size() * 2, done + 4096}));
        const std::size_t inPiece = std::min<std::size_t>(size - used, UINT_MAX);
        const std::size_t outPiece = std::min<std::size_t>(out.size() - done, UINT_MAX);
        z.next_in = const_cast<std::uint8_t*>(in + used);
        z.avail_in = static_cast<uInt>(inPiece);
        z.next_out = out.data() + done;
        z.avail_out = static_cast<uInt>(outPiece);
        const bool last = used + inPiece == size;
        int status = step(last ? lastFlush : Z_NO_FLUSH);
        used += inPiece - z.avail_in;
        done += outPiece - z.avail_out;
        if (status == Z_BUF_ERROR) status = Z_OK;  // no progress this time: more room or input comes
        // Everything in, and room left over: nothing more comes out.
        const bool drained = used == size && z.avail_out != 0;
        if (status == Z_OK && drained) status = lastFlush == Z_SYNC_FLUSH ? Z_OK : Z_BUF_ERROR;
        if (status != Z_OK || drained) {
            out.resize(done);
            return status;
        }
    }
}

}  // namespace quarzblume
