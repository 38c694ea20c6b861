// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavChunks.h"

#include "platform/posix/RetryingIo.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr quint16 FormatFloat = 3;
constexpr quint16 FormatExtensible = 0xFFFE;
constexpr quint32 SizeInDs64 = 0xFFFFFFFF;

// A file a person made has a handful of chunks, a sampler a few loops and an editor some
// hundreds of marks; past these the sizes are nonsense, and reading on would only cost time.
constexpr int MaxChunks = 512;
constexpr quint32 MaxLoops = 256;
constexpr quint32 MaxCues = 4096;
constexpr quint32 MaxDs64Entries = 64;

// The fields of `fmt ` up to the extensible sub-format's GUID.
constexpr int FmtBytes = 40;
constexpr int BextTextBytes = 256 + 32 + 32 + 10 + 8;
constexpr int SmplHeaderBytes = 36;
constexpr int SmplLoopBytes = 24;
constexpr int CueHeaderBytes = 4;
constexpr int CuePointBytes = 24;
constexpr int Ds64Bytes = 28;

// A Wave64 chunk id is a GUID: a four-character code and one of these twelve-byte tails.
// Most chunks use the first; `bext` and `levl` were given tails of their own that differ
// in a few bytes, and `riff`/`list` the second.
constexpr unsigned char W64Tail[12]
    = { 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
constexpr unsigned char W64RiffTail[12]
    = { 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
constexpr unsigned char W64BextTail[12]
    = { 0xF3, 0xAC, 0xD3, 0xAA, 0xD1, 0x8C, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
constexpr unsigned char W64LevlTail[12]
    = { 0xF3, 0xAC, 0xD3, 0x11, 0xD1, 0x8C, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };

// The tail of the extensible format's sub-format GUIDs, after the two-byte format tag.
constexpr unsigned char SubFormatTail[14]
    = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

/// Positioned little-endian reads of one file, never past its end.
class Reader {
public:
    Reader(int fd, qint64 fileSize)
        : m_fd(fd)
        , m_fileSize(fileSize)
    {
    }

    qint64 fileSize() const { return m_fileSize; }

    /// Up to @p count bytes at @p offset; fewer at the end of the file or when it cannot be
    /// read further.
    QByteArray bytes(qint64 offset, qint64 count) const
    {
        if (offset < 0 || count <= 0 || offset >= m_fileSize)
            return QByteArray();
        count = std::min(count, m_fileSize - offset);
        QByteArray data(qsizetype(count), '\0');
        data.truncate(qsizetype(preadUpTo(m_fd, data.data(), size_t(count), off_t(offset))));
        return data;
    }

private:
    int m_fd;
    qint64 m_fileSize;
};

// Callers check the size of what was read before they look into it.
quint16 u16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}
quint32 u32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}
quint64 u64(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint64>(data.constData() + at);
}

/// A size from the file as a signed offset; nonsense past 2^62 becomes "beyond any file".
qint64 asOffset(quint64 size)
{
    constexpr quint64 limit = quint64(1) << 62;
    return qint64(std::min(size, limit));
}

/// A text field of `bext`: NUL-padded, often space-padded by the programs that wrote it.
QByteArray textField(const QByteArray &body, qsizetype at, qsizetype size)
{
    QByteArray field = body.mid(at, size);
    const qsizetype nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    while (!field.isEmpty() && field.back() == ' ')
        field.chop(1);
    return field;
}

/// One chunk of the list: its four-character code, where its body starts and how long
/// the file says it is.
struct Chunk {
    QByteArray id;
    qint64 bodyOffset = 0;
    qint64 size = 0;
};

/// What the walk gathers beside WavChunks itself.
struct Walk {
    WavChunks chunks;
    bool haveFormat = false;
    int blockAlign = 0;
    bool extensible = false;
    qint64 dataSize = -1;
};

void readFormat(const Reader &reader, const Chunk &chunk, Walk &walk)
{
    if (walk.haveFormat || chunk.size < 16)
        return;
    const QByteArray body = reader.bytes(chunk.bodyOffset, std::min<qint64>(chunk.size, FmtBytes));
    if (body.size() < 16)
        return;
    quint16 tag = u16(body, 0);
    walk.chunks.channels = u16(body, 2);
    walk.chunks.sampleRate = int(std::min<quint32>(u32(body, 4), 0x7FFFFFFF));
    walk.blockAlign = u16(body, 12);
    walk.chunks.bitsPerSample = u16(body, 14);
    if (tag == FormatExtensible) {
        walk.extensible = true;
        if (body.size() >= FmtBytes
            && std::memcmp(body.constData() + 26, SubFormatTail, sizeof SubFormatTail) == 0)
            tag = u16(body, 24);
    }
    walk.chunks.floatingPoint = tag == FormatFloat;
    walk.haveFormat = true;
}

void readBext(const Reader &reader, const Chunk &chunk, WavChunks &chunks)
{
    const QByteArray body
        = reader.bytes(chunk.bodyOffset, std::min<qint64>(chunk.size, BextTextBytes));
    chunks.description = textField(body, 0, 256);
    chunks.originator = textField(body, 256, 32);
    chunks.originationDate = textField(body, 256 + 32 + 32, 10);
    chunks.originationTime = textField(body, 256 + 32 + 32 + 10, 8);
}

void readSmpl(const Reader &reader, const Chunk &chunk, WavChunks &chunks)
{
    if (chunk.size < SmplHeaderBytes)
        return;
    const QByteArray head = reader.bytes(chunk.bodyOffset, SmplHeaderBytes);
    if (head.size() < SmplHeaderBytes)
        return;
    const qint64 room = (chunk.size - SmplHeaderBytes) / SmplLoopBytes;
    const qint64 count = std::min<qint64>({ qint64(u32(head, 28)), room, qint64(MaxLoops) });
    const QByteArray loops
        = reader.bytes(chunk.bodyOffset + SmplHeaderBytes, count * SmplLoopBytes);
    for (qsizetype at = 0; at + SmplLoopBytes <= loops.size(); at += SmplLoopBytes) {
        WavLoop loop;
        switch (u32(loops, at + 4)) {
        case 0:
            loop.kind = WavLoop::Kind::Forward;
            break;
        case 1:
            loop.kind = WavLoop::Kind::Alternating;
            break;
        case 2:
            loop.kind = WavLoop::Kind::Backward;
            break;
        default:
            loop.kind = WavLoop::Kind::Other;
            break;
        }
        loop.start = u32(loops, at + 8);
        loop.end = u32(loops, at + 12);
        chunks.loops.push_back(loop);
    }
}

void readCue(const Reader &reader, const Chunk &chunk, WavChunks &chunks)
{
    if (chunk.size < CueHeaderBytes)
        return;
    const QByteArray head = reader.bytes(chunk.bodyOffset, CueHeaderBytes);
    if (head.size() < CueHeaderBytes)
        return;
    const qint64 room = (chunk.size - CueHeaderBytes) / CuePointBytes;
    const qint64 count = std::min<qint64>({ qint64(u32(head, 0)), room, qint64(MaxCues) });
    const QByteArray points
        = reader.bytes(chunk.bodyOffset + CueHeaderBytes, count * CuePointBytes);
    for (qsizetype at = 0; at + CuePointBytes <= points.size(); at += CuePointBytes)
        chunks.cues.push_back(u32(points, at + 20));
    std::sort(chunks.cues.begin(), chunks.cues.end());
    chunks.cues.erase(std::unique(chunks.cues.begin(), chunks.cues.end()), chunks.cues.end());
}

void readChunk(const Reader &reader, const Chunk &chunk, Walk &walk)
{
    if (chunk.id == "fmt ") {
        readFormat(reader, chunk, walk);
    } else if (chunk.id == "data") {
        if (walk.dataSize < 0)
            walk.dataSize = std::min(chunk.size, reader.fileSize() - chunk.bodyOffset);
    } else if (chunk.id == "bext") {
        readBext(reader, chunk, walk.chunks);
    } else if (chunk.id == "smpl") {
        if (walk.chunks.loops.empty())
            readSmpl(reader, chunk, walk.chunks);
    } else if (chunk.id == "cue ") {
        if (walk.chunks.cues.empty())
            readCue(reader, chunk, walk.chunks);
    }
}

/// The 64-bit sizes an RF64 file keeps in its `ds64` chunk: the data's, and those of other
/// chunks too big for their own size field.
struct Ds64 {
    qint64 dataSize = -1;
    std::vector<std::pair<QByteArray, qint64>> table;

    std::optional<qint64> sizeOf(const QByteArray &id) const
    {
        if (id == "data" && dataSize >= 0)
            return dataSize;
        for (const auto &[tableId, size] : table) {
            if (tableId == id)
                return size;
        }
        return std::nullopt;
    }
};

Ds64 readDs64(const Reader &reader, qint64 bodyOffset, qint64 size)
{
    Ds64 ds64;
    if (size < Ds64Bytes)
        return ds64;
    const QByteArray body = reader.bytes(bodyOffset, Ds64Bytes);
    if (body.size() < Ds64Bytes)
        return ds64;
    ds64.dataSize = asOffset(u64(body, 8));
    const qint64 room = (size - Ds64Bytes) / 12;
    const qint64 entries
        = std::min<qint64>({ qint64(u32(body, 24)), room, qint64(MaxDs64Entries) });
    const QByteArray table = reader.bytes(bodyOffset + Ds64Bytes, entries * 12);
    for (qsizetype at = 0; at + 12 <= table.size(); at += 12)
        ds64.table.emplace_back(table.mid(at, 4), asOffset(u64(table, at + 4)));
    return ds64;
}

/// The chunk list of a RIFF or RF64 file: four-character codes, 32-bit sizes (those of an
/// RF64 file in its `ds64` chunk), bodies padded to an even size.
void walkRiff(const Reader &reader, bool rf64, Walk &walk)
{
    Ds64 ds64;
    qint64 offset = 12;
    for (int walked = 0; walked < MaxChunks; ++walked) {
        const QByteArray head = reader.bytes(offset, 8);
        if (head.size() < 8)
            return;
        Chunk chunk { head.left(4), offset + 8, u32(head, 4) };
        if (rf64 && walked == 0 && chunk.id == "ds64")
            ds64 = readDs64(reader, chunk.bodyOffset, chunk.size);
        else if (rf64 && quint32(chunk.size) == SizeInDs64)
            chunk.size = ds64.sizeOf(chunk.id).value_or(chunk.size);
        readChunk(reader, chunk, walk);
        offset = chunk.bodyOffset + chunk.size + (chunk.size & 1);
        if (offset > reader.fileSize())
            return;
    }
}

/// The chunk list of a Sony Wave64 file: GUIDs, 64-bit sizes that count the 24-byte head,
/// chunks aligned to 8 bytes.
void walkW64(const Reader &reader, Walk &walk)
{
    qint64 offset = 40;
    for (int walked = 0; walked < MaxChunks; ++walked) {
        const QByteArray head = reader.bytes(offset, 24);
        if (head.size() < 24)
            return;
        const qint64 size = asOffset(u64(head, 16));
        if (size < 24)
            return;
        const char *tail = head.constData() + 4;
        const bool known = std::memcmp(tail, W64Tail, 12) == 0
            || std::memcmp(tail, W64BextTail, 12) == 0 || std::memcmp(tail, W64LevlTail, 12) == 0
            || std::memcmp(tail, W64RiffTail, 12) == 0;
        if (known)
            readChunk(reader, Chunk { head.left(4), offset + 24, size - 24 }, walk);
        offset += size + ((8 - (size & 7)) & 7);
        if (offset > reader.fileSize())
            return;
    }
}

} // namespace

std::optional<WavLoop> WavChunks::forwardLoop() const
{
    for (const WavLoop &loop : loops) {
        if (loop.kind == WavLoop::Kind::Forward && loop.start >= 0 && loop.start <= loop.end
            && loop.end < frames)
            return loop;
    }
    return std::nullopt;
}

std::optional<WavChunks> readWavChunks(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    const Reader reader(fd, qint64(status.st_size));

    const QByteArray start = reader.bytes(0, 40);
    if (start.size() < 12)
        return std::nullopt;
    Walk walk;
    const QByteArray kind = start.left(4);
    if ((kind == "RIFF" || kind == "RF64" || kind == "BW64") && start.mid(8, 4) == "WAVE") {
        const bool rf64 = kind != "RIFF";
        walkRiff(reader, rf64, walk);
        walk.chunks.container = rf64 ? WavChunks::Container::Rf64
            : walk.extensible        ? WavChunks::Container::WavExtensible
                                     : WavChunks::Container::Wav;
    } else if (start.size() >= 40 && start.startsWith("riff")
        && std::memcmp(start.constData() + 4, W64RiffTail, 12) == 0 && start.mid(24, 4) == "wave"
        && std::memcmp(start.constData() + 28, W64Tail, 12) == 0) {
        walkW64(reader, walk);
        walk.chunks.container = WavChunks::Container::W64;
    } else {
        return std::nullopt;
    }
    if (!walk.haveFormat)
        return std::nullopt;
    if (walk.dataSize > 0 && walk.blockAlign > 0)
        walk.chunks.frames = walk.dataSize / walk.blockAlign;
    return walk.chunks;
}
