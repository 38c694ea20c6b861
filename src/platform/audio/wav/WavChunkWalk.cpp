// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavChunkWalk.h"

#include "platform/posix/RetryingIo.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// A file a person made has a handful of chunks; past this the sizes are nonsense, and
// walking on would only cost time.
constexpr int kMaxChunks = 512;
constexpr quint32 kMaxDs64Entries = 64;
constexpr quint32 kSizeInDs64 = 0xFFFFFFFF;
constexpr int kDs64Bytes = 28;
constexpr int kDs64EntryBytes = 12;
constexpr int kRiffHeadBytes = 8;
constexpr int kW64HeadBytes = 24;

// A Wave64 chunk id is a GUID: a four-character code and one of these twelve-byte tails.
// Most chunks use the first; `bext` and `levl` were given tails of their own that differ
// in a few bytes, and `riff`/`list` the second.
constexpr unsigned char kW64Tail[12]
    = { 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
constexpr unsigned char kW64RiffTail[12]
    = { 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
constexpr unsigned char kW64BextTail[12]
    = { 0xF3, 0xAC, 0xD3, 0xAA, 0xD1, 0x8C, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
constexpr unsigned char kW64LevlTail[12]
    = { 0xF3, 0xAC, 0xD3, 0x11, 0xD1, 0x8C, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };

bool hasTail(const char *tail, const unsigned char (&known)[12])
{
    return std::memcmp(tail, known, sizeof known) == 0;
}

/// A size from the file as a signed offset; nonsense past 2^62 becomes "beyond any file".
qint64 asOffset(quint64 size)
{
    constexpr quint64 limit = quint64(1) << 62;
    return qint64(std::min(size, limit));
}

std::optional<WavChunkWalk::Container> containerOf(const QByteArray &start)
{
    using Container = WavChunkWalk::Container;
    if (start.mid(8, 4) == "WAVE") {
        const QByteArray kind = start.left(4);
        if (kind == "RIFF")
            return Container::Riff;
        if (kind == "RIFX")
            return Container::Rifx;
        if (kind == "RF64")
            return Container::Rf64;
        if (kind == "BW64")
            return Container::Bw64;
    }
    if (start.size() >= 40 && start.startsWith("riff")
        && hasTail(start.constData() + 4, kW64RiffTail) && start.mid(24, 4) == "wave"
        && hasTail(start.constData() + 28, kW64Tail))
        return Container::W64;
    return std::nullopt;
}

} // namespace

std::optional<WavChunkWalk> WavChunkWalk::start(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    WavChunkWalk walk(fd, qint64(status.st_size));
    // The file's head: Wave64's is the longest, two GUIDs and a size.
    const std::optional<Container> container = containerOf(walk.bytes(0, 40));
    if (!container)
        return std::nullopt;
    walk.m_container = *container;
    walk.m_offset = *container == Container::W64 ? 40 : 12;
    return walk;
}

WavChunkWalk::WavChunkWalk(int fd, qint64 fileSize)
    : m_fd(fd)
    , m_fileSize(fileSize)
{
}

std::optional<WavChunk> WavChunkWalk::next()
{
    std::optional<WavChunk> chunk;
    if (m_walked < kMaxChunks)
        chunk = m_container == Container::W64 ? nextW64() : nextRiff();
    if (!chunk)
        m_walked = kMaxChunks; // a walk that has ended stays ended, without reading again
    return chunk;
}

// Four-character codes, 32-bit sizes (those of an RF64 file's big chunks in its `ds64`
// chunk), bodies padded to an even size.
std::optional<WavChunk> WavChunkWalk::nextRiff()
{
    const QByteArray head = bytes(m_offset, kRiffHeadBytes);
    if (head.size() < kRiffHeadBytes)
        return std::nullopt;
    WavChunk chunk { head.left(4), m_offset + kRiffHeadBytes, u32(head, 4) };
    const bool rf64 = m_container == Container::Rf64 || m_container == Container::Bw64;
    if (rf64 && m_walked == 0 && chunk.id == "ds64")
        m_ds64 = readDs64(chunk);
    else if (rf64 && quint32(chunk.size) == kSizeInDs64)
        chunk.size = m_ds64.sizeOf(chunk.id).value_or(chunk.size);
    ++m_walked;
    m_offset = chunk.bodyOffset + chunk.size + (chunk.size & 1);
    return chunk;
}

// GUIDs, 64-bit sizes that count the 24-byte head, chunks aligned to 8 bytes. A chunk of
// a GUID not known here is stepped over: its first four bytes are no code of ours.
std::optional<WavChunk> WavChunkWalk::nextW64()
{
    while (m_walked < kMaxChunks) {
        const QByteArray head = bytes(m_offset, kW64HeadBytes);
        if (head.size() < kW64HeadBytes)
            return std::nullopt;
        const qint64 size = asOffset(u64(head, 16));
        if (size < kW64HeadBytes)
            return std::nullopt;
        ++m_walked;
        const qint64 headOffset = m_offset;
        m_offset += size + ((8 - (size & 7)) & 7);
        const char *tail = head.constData() + 4;
        if (hasTail(tail, kW64Tail) || hasTail(tail, kW64BextTail) || hasTail(tail, kW64LevlTail)
            || hasTail(tail, kW64RiffTail))
            return WavChunk { head.left(4), headOffset + kW64HeadBytes, size - kW64HeadBytes };
    }
    return std::nullopt;
}

WavChunkWalk::Ds64Sizes WavChunkWalk::readDs64(const WavChunk &chunk) const
{
    Ds64Sizes sizes;
    if (chunk.size < kDs64Bytes)
        return sizes;
    const QByteArray body = bytes(chunk.bodyOffset, kDs64Bytes);
    if (body.size() < kDs64Bytes)
        return sizes;
    sizes.dataSize = asOffset(u64(body, 8));
    const qint64 room = (chunk.size - kDs64Bytes) / kDs64EntryBytes;
    const qint64 entries
        = std::min<qint64>({ qint64(u32(body, 24)), room, qint64(kMaxDs64Entries) });
    const QByteArray table = bytes(chunk.bodyOffset + kDs64Bytes, entries * kDs64EntryBytes);
    for (qsizetype at = 0; at + kDs64EntryBytes <= table.size(); at += kDs64EntryBytes)
        sizes.table.emplace_back(table.mid(at, 4), asOffset(u64(table, at + 4)));
    return sizes;
}

std::optional<qint64> WavChunkWalk::Ds64Sizes::sizeOf(const QByteArray &id) const
{
    if (id == "data" && dataSize >= 0)
        return dataSize;
    for (const auto &[tableId, size] : table) {
        if (tableId == id)
            return size;
    }
    return std::nullopt;
}

QByteArray WavChunkWalk::bytes(qint64 offset, qint64 count) const
{
    if (offset < 0 || count <= 0 || offset >= m_fileSize)
        return QByteArray();
    count = std::min(count, m_fileSize - offset);
    QByteArray data(qsizetype(count), '\0');
    data.truncate(qsizetype(preadUpTo(m_fd, data.data(), size_t(count), off_t(offset))));
    return data;
}
