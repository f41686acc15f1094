// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/png_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarzblume {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Chunks before the image data take no more than this; a file with more is
// no file of this program's.
constexpr std::uint64_t kMostBeforeData = kMostPngBytesBeforeData;
// The largest length a chunk may give.
constexpr std::uint64_t kMostChunkLength = (std::uint64_t{1} << 31) - 1;

std::uint32_t BigEndian(const std::uint8_t* at)
{
    // Each byte is widened to 32 unsigned bits before its shift, since a byte of 0x80 or more
    // promoted to int would not fit once moved up by 24. The bytes 00 00 01 2C give 300.
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift : {24, 16, 8, 0}) bytes.push_back(std::uint8_t(value >> shift));
}

// Reads exactly n bytes, or fails.
bool ReadExactly(int fd, std::uint8_t* into, std::size_t n)
{
    // A read may hand over fewer bytes than asked, so the loop goes on where the last one stopped.
    // The end of the file is a failure here, just like an error.
    while (n > 0) {
        const ssize_t got = read(fd, into, n);
        if (got <= 0) return false;
        into += got;
        n -= std::size_t(got);
    }
    return true;
}

// The facts of an open file of size bytes.
PngFacts ReadOpen(int fd, std::uint64_t size)
{
    PngFacts facts;
    std::uint8_t signature[8];
    if (!ReadExactly(fd, signature, 8) || std::memcmp(signature, kSignature, 8) != 0) {
        facts.problem = PngFacts::Problem::NotPng;
        return facts;
    }
    // The chunks' bytes, counted in 64 bits: no length read from the file can
    // wrap the count or the allocation around.
    std::uint64_t seen = 0;
    for (bool first = true;; first = false) {
        std::uint8_t head[8];
        if (!ReadExactly(fd, head, 8)) break;
        const std::uint64_t length = BigEndian(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (first && type != "IHDR") {
            facts.problem = PngFacts::Problem::NotPng;
            return facts;
        }
        if (type == "IDAT") return facts;  // the image data begins: all texts are read
        // A chunk's length is at most 2^31 - 1; beyond it, the length itself
        // is damaged.
        if (length > kMostChunkLength) break;
        seen += 12 + length;
        // A chunk that ends past the file's end is cut short, however long it
        // claims to be; one that fits but passes the bound is sound, and too
        // much for this reader.
        if (8 + seen > size) break;
        if (seen > kMostBeforeData) {
            facts.problem = PngFacts::Problem::TooMuchBeforeData;
            return facts;
        }
        std::vector<std::uint8_t> data(std::size_t(length) + 4);
        if (!ReadExactly(fd, data.data(), data.size())) break;
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        crc = crc32_z(crc, data.data(), std::size_t(length));
        if (BigEndian(data.data() + length) != static_cast<std::uint32_t>(crc)) break;
        if (type == "IHDR" && length == 13) {
            facts.width = static_cast<std::int32_t>(BigEndian(data.data()));
            facts.height = static_cast<std::int32_t>(BigEndian(data.data() + 4));
        } else if (type == "tEXt") {
            const auto nul = std::find(data.begin(), data.begin() + std::ptrdiff_t(length), std::uint8_t{0});
            if (nul == data.begin() + std::ptrdiff_t(length)) break;  // a text chunk without its keyword's end
            facts.texts.push_back({std::string(data.begin(), nul), std::string(nul + 1, data.begin() + std::ptrdiff_t(length))});
        } else if (type == "IEND") {
            break;
        }
    }
    facts.problem = PngFacts::Problem::Damaged;
    return facts;
}

}  // namespace

void AppendPngText(const PngText& text, std::vector<std::uint8_t>& bytes)
{
    // The chunk is built apart, type first, so that one pass gives its checksum; the length leaves
    // out the four type bytes. Keyword "Software" with text "abc" has length 8 + 1 + 3 = 12 and
    // adds 24 bytes in all.
    std::vector<std::uint8_t> chunk{'t', 'E', 'X', 't'};
    chunk.insert(chunk.end(), text.keyword.begin(), text.keyword.end());
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.text.begin(), text.text.end());
    PutBigEndian(bytes, static_cast<std::uint32_t>(chunk.size() - 4));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    PutBigEndian(bytes, static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), chunk.data(), chunk.size())));
}

std::optional<std::string> PngFacts::text(const std::string& keyword) const
{
    // Where a keyword occurs twice, the first text in file order wins.
    for (const PngText& found : texts)
        if (found.keyword == keyword) return found.text;
    return std::nullopt;
}

PngFacts ReadPngFacts(const std::string& path)
{
    PngFacts facts;
    // Never waiting on a FIFO, never through a device.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        facts.problem = PngFacts::Problem::Unreadable;
        facts.error = errno;
        if (fd >= 0) close(fd);
        return facts;
    }
    if (!S_ISREG(st.st_mode)) {
        facts.problem = PngFacts::Problem::NotRegular;
        close(fd);
        return facts;
    }
    facts = ReadOpen(fd, std::uint64_t(st.st_size));
    close(fd);
    return facts;
}

}  // namespace quarzblume
