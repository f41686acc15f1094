// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files taken apart and put together again, for fixtures: a file's
// chunks, and a file whose recipe text is replaced by another (with its
// checksum right, or spoilt on purpose).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <vector>

namespace quarzblume::testing {

struct PngChunk {
    QByteArray type;
    QByteArray data;
};

inline quint32 ChunkNumber(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](int i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

inline QByteArray ChunkNumberBytes(quint32 value)
{
    QByteArray bytes;
    for (int shift : {24, 16, 8, 0}) bytes += char(value >> shift);
    return bytes;
}

// The chunks of a well-formed PNG, in order (nothing for anything else).
inline std::vector<PngChunk> PngChunks(const QByteArray& png)
{
    std::vector<PngChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = ChunkNumber(png, at);
        if (at + 12 + qsizetype(length) > png.size()) return {};
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// A chunk's bytes: its length, type, data and CRC (spoilt when asked).
inline QByteArray ChunkBytes(const PngChunk& chunk, bool spoilCrc = false)
{
    const QByteArray typed = chunk.type + chunk.data;
    quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.constData()),
                                uInt(typed.size())));
    if (spoilCrc) crc ^= 1;
    return ChunkNumberBytes(quint32(chunk.data.size())) + typed + ChunkNumberBytes(crc);
}

// png with every tEXt chunk of keyword replaced by one holding text (placed
// where the first stood, or else right after the header).
inline QByteArray WithPngText(const QByteArray& png, const QByteArray& keyword, const QByteArray& text,
                              bool spoilCrc = false)
{
    QByteArray out = png.left(8);
    bool placed = false;
    const PngChunk replacement{"tEXt", keyword + '\0' + text};
    for (const PngChunk& chunk : PngChunks(png)) {
        const bool ours = chunk.type == "tEXt" && chunk.data.startsWith(keyword + '\0');
        if (ours || (!placed && chunk.type == "IDAT")) {
            if (!placed) out += ChunkBytes(replacement, spoilCrc);
            placed = true;
            if (ours) continue;
        }
        out += ChunkBytes(chunk);
    }
    return out;
}

// png without any tEXt chunk.
inline QByteArray WithoutPngTexts(const QByteArray& png)
{
    QByteArray out = png.left(8);
    for (const PngChunk& chunk : PngChunks(png))
        if (chunk.type != "tEXt") out += ChunkBytes(chunk);
    return out;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace quarzblume::testing
