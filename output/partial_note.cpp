// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/partial_note.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

namespace quarzblume {

namespace {

// Writes and checks the text that says how far an image file got, so that a later run can go on
// from it. NoteText puts out lines in a fixed order, closed by a checksum of the text before it.
// CheckPartial goes the other way, cheapest test first: the note's own checksum, then its match to
// the image, then the file's bytes. One CheckedReader runs through the whole file check, so its
// offset and CRC carry from the image's start into the rows.
constexpr char kFirstLine[] = "quarzblume partial image";

std::uint32_t TextCrc(const std::string& text)
{
    return static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()),
                                              text.size()));
}

std::string Hex(std::uint32_t value)
{
    // Eight digits and the closing null. The width is fixed (0x1F gives "0000001f") because
    // ParseBody takes no other length.
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

// The lines before the check line, when the check line is there and right.
std::optional<std::string> CheckedBody(const std::string& text)
{
    // The last "check " is the one that counts, so the same word earlier in the text does no harm.
    // It must begin a line, and since the rest is compared whole, a missing final newline or
    // anything after it fails too.
    const std::size_t last = text.rfind("check ");
    if (last == std::string::npos || (last > 0 && text[last - 1] != '\n')) return std::nullopt;
    const std::string body = text.substr(0, last);
    if (text.substr(last) != "check " + Hex(TextCrc(body)) + "\n") return std::nullopt;
    return body;
}

// The note's counts, when its body is for this image.
std::optional<PartialNote> ParseBody(const std::string& body, const std::string& key, const PartLayout& layout)
{
    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine) return std::nullopt;
    if (!std::getline(lines, line) || line != "request " + key) return std::nullopt;
    if (!std::getline(lines, line) || line != std::string("format ") + FormatName(layout.format)) return std::nullopt;
    // A part count means rows only together with the part size, so a note made with another size
    // cannot be used.
    if (!std::getline(lines, line) || line != "part-rows " + std::to_string(layout.partRows)) return std::nullopt;
    PartialNote note;
    std::string name, crc, adler;
    if (!(lines >> name >> note.parts) || name != "parts" || !(lines >> name >> note.bytes) || name != "bytes" ||
        !(lines >> name >> crc) || name != "crc" || !(lines >> name >> adler) || name != "adler")
        return std::nullopt;
    char* end = nullptr;
    // Eight hex digits always fit 32 bits; a character that is no hex digit leaves end short of
    // the closing null.
    note.crc = static_cast<std::uint32_t>(std::strtoul(crc.c_str(), &end, 16));
    if (crc.size() != 8 || *end) return std::nullopt;
    note.adler = static_cast<std::uint32_t>(std::strtoul(adler.c_str(), &end, 16));
    if (adler.size() != 8 || *end) return std::nullopt;
    return note;
}

// The bytes of part rows filtered for PNG, or packed for the others: what
// parts 0 to parts - 1 hold.
std::uint64_t RowBytesOfParts(const PartLayout& layout, std::int64_t parts)
{
    const std::uint64_t rows = std::min<std::uint64_t>(std::uint64_t(parts) * std::uint64_t(layout.partRows),
                                                       std::uint64_t(layout.height));
    const std::uint64_t row = Deflated(layout.format) ? std::uint64_t(layout.width) * 3 + 1
                                                                 : FileRowBytes(layout.format, layout.width);
    return rows * row;
}

// Reads a file from its start, in order, keeping the CRC-32 of every byte read.
class CheckedReader {
public:
    // The descriptor stays the caller's: it is never closed here.
    explicit CheckedReader(int fd) : fd_(fd), buffer_(std::size_t{1} << 20) {}
    // The next n bytes (n at most the buffer's size), or null at a short read.
    const std::uint8_t* read(std::size_t n)
    {
        std::size_t got = 0;
        while (got < n) {
            // pread may give fewer bytes than asked, so the loop goes on from what it got. It
            // leaves the descriptor's own position alone.
            const ssize_t r = pread(fd_, buffer_.data() + got, n - got, off_t(offset_ + got));
            if (r <= 0) return nullptr;
            got += std::size_t(r);
        }
        offset_ += n;
        crc_ = crc32_z(crc_, buffer_.data(), n);
        // The next read overwrites these bytes, so callers must be done with them by then.
        return buffer_.data();
    }
    std::size_t most() const { return buffer_.size(); }
    std::uint64_t offset() const { return offset_; }
    std::uint32_t crc() const { return static_cast<std::uint32_t>(crc_); }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t offset_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

std::uint32_t BigEndian(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// Inflates data into a window of its own, a window at a time, so that
// however far the data inflates (a deflate stream grows a thousandfold)
// no more than the window is held: what comes out is counted and summed,
// and inflating stops as soon as it passes the most it may give.
class BoundedInflater {
public:
    explicit BoundedInflater(std::uint64_t most) : most_(most), window_(std::size_t{256} << 10)
    {
        ready_ = inflateInit2(&z_, -15) == Z_OK;
    }
    ~BoundedInflater()
    {
        if (ready_) inflateEnd(&z_);
    }
    BoundedInflater(const BoundedInflater&) = delete;
    BoundedInflater& operator=(const BoundedInflater&) = delete;

    // Feeds n bytes in; false for damaged data, a stream that ends, or more
    // output than the most.
    bool feed(const std::uint8_t* data, std::size_t n)
    {
        if (!ready_) return false;
        z_.next_in = const_cast<std::uint8_t*>(data);
        z_.avail_in = static_cast<uInt>(n);  // a reader's piece, far below 4 GiB
        // Everything in, and the window not filled: nothing more comes out
        // until more comes in (the data ends on a sync flush).
        for (bool filled = true; filled;) {
            z_.next_out = window_.data();
            z_.avail_out = static_cast<uInt>(window_.size());
            const int status = inflate(&z_, Z_SYNC_FLUSH);
            if (status != Z_OK && status != Z_BUF_ERROR) return false;
            const std::size_t out = window_.size() - z_.avail_out;
            inflated_ += out;
            if (inflated_ > most_) return false;
            adler_ = adler32_z(adler_, window_.data(), out);
            filled = z_.avail_out == 0;
            if (status == Z_BUF_ERROR && !filled && z_.avail_in != 0) return false;
        }
        return z_.avail_in == 0;
    }
    std::uint64_t inflated() const { return inflated_; }
    std::uint32_t adler() const { return static_cast<std::uint32_t>(adler_); }

private:
    z_stream z_{};
    bool ready_ = false;
    std::uint64_t most_;
    std::vector<std::uint8_t> window_;
    std::uint64_t inflated_ = 0;
    uLong adler_ = adler32(0, nullptr, 0);
};

// Walks a PNG's image data chunks from the reader's place (past the zlib
// header, which is part of the image's start) up to end: each chunk's own
// CRC must hold, and the data must inflate (as far as it goes) to exactly
// rowBytes bytes whose Adler-32 is adler.
bool PngDataHolds(CheckedReader& reader, std::uint64_t end, std::uint64_t rowBytes, std::uint32_t adler)
{
    BoundedInflater inflater(rowBytes);
    while (reader.offset() < end) {
        const std::uint8_t* head = end - reader.offset() >= 8 ? reader.read(8) : nullptr;
        if (!head || std::memcmp(head + 4, "IDAT", 4) != 0) return false;
        std::uint64_t length = BigEndian(head);
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        if (end - reader.offset() < length + 4) return false;
        while (length > 0) {
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(length, reader.most()));
            const std::uint8_t* data = reader.read(piece);
            if (!data || !inflater.feed(data, piece)) return false;
            crc = crc32_z(crc, data, piece);
            length -= piece;
        }
        const std::uint8_t* tail = reader.read(4);
        if (!tail || BigEndian(tail) != static_cast<std::uint32_t>(crc)) return false;
    }
    return reader.offset() == end && inflater.inflated() == rowBytes && inflater.adler() == adler;
}

// Whether the file's first note.bytes bytes are what note says.
bool FileHolds(int fd, const PartialNote& note, const PartLayout& layout, const std::vector<std::uint8_t>& start)
{
    CheckedReader reader(fd);
    if (note.bytes < start.size()) return false;
    const std::uint8_t* head = reader.read(start.size());
    if (!head || !std::equal(start.begin(), start.end(), head)) return false;
    const std::uint64_t rowBytes = RowBytesOfParts(layout, note.parts);
    if (Deflated(layout.format)) {
        if (!PngDataHolds(reader, note.bytes, rowBytes, note.adler)) return false;
    } else {
        if (note.bytes != start.size() + rowBytes) return false;  // the counts agree
        while (reader.offset() < note.bytes)
            if (!reader.read(std::size_t(std::min<std::uint64_t>(note.bytes - reader.offset(), reader.most()))))
                return false;
    }
    return reader.crc() == note.crc;
}

}  // namespace

std::string NoteText(const std::string& key, const PartLayout& layout, const PartialNote& note)
{
    std::ostringstream text;
    text << kFirstLine << "\n"
         << "request " << key << "\n"
         << "format " << FormatName(layout.format) << "\n"
         << "part-rows " << layout.partRows << "\n"
         << "parts " << note.parts << "\n"
         << "bytes " << note.bytes << "\n"
         << "crc " << Hex(note.crc) << "\n"
         << "adler " << Hex(note.adler) << "\n";
    // The check line is outside its own checksum, as CheckedBody expects.
    return text.str() + "check " + Hex(TextCrc(text.str())) + "\n";
}

Resumption CheckPartial(int fd, const std::string& noteText, const std::string& key, const PartLayout& layout,
                        const std::vector<std::uint8_t>& start)
{
    // No note is no flaw: the result is a plain start from nothing.
    if (noteText.empty()) return {};
    const auto body = CheckedBody(noteText);
    // Text that checks but opens differently counts as damaged, not as a note for another image.
    if (!body || body->rfind(kFirstLine, 0) != 0) return {{}, PartialFlaw::NoteDamaged};
    const auto note = ParseBody(*body, key, layout);
    if (!note) return {{}, PartialFlaw::OtherOptions};
    // The order matters: the count's range is tested before FileHolds computes with it. Zero parts
    // is allowed, but zero bytes is not, since that stands for starting over.
    if (note->parts < 0 || note->parts > layout.count() || note->bytes == 0 || !FileHolds(fd, *note, layout, start))
        return {{}, PartialFlaw::FileDiffers};
    return {*note, std::nullopt};
}

bool NoteIsFor(const std::string& noteText, const std::string& key)
{
    // Only the first two lines are compared, so the format, part size and counts may be anything.
    // Without a valid body the stream is merely empty, and body is tested before any line is read.
    const auto body = CheckedBody(noteText);
    std::istringstream lines(body.value_or(std::string()));
    std::string line;
    return body && std::getline(lines, line) && line == kFirstLine && std::getline(lines, line) &&
           line == "request " + key;
}

}  // namespace quarzblume
