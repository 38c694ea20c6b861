// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavChunks.h"

#include "platform/audio/wav/WavChunkWalk.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

// A sampler has a few loops and an editor some hundreds of marks; past these the counts
// are nonsense, and reading on would only cost time.
constexpr quint32 kMaxLoops = 256;
constexpr quint32 kMaxCues = 4096;

// The fields of `fmt ` up to the extensible sub-format's GUID.
constexpr int kFmtBytes = 40;
constexpr int kBextTextBytes = 256 + 32 + 32 + 10 + 8;
constexpr int kSmplHeaderBytes = 36;
constexpr int kSmplLoopBytes = 24;
constexpr int kCueHeaderBytes = 4;
constexpr int kCuePointBytes = 24;

// The tail of the extensible format's sub-format GUIDs, after the two-byte format tag.
constexpr unsigned char kSubFormatTail[14]
    = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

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

/// What the walk gathers beside WavChunks itself.
struct Walk {
    WavChunks chunks;
    bool haveFormat = false;
    int blockAlign = 0;
    bool extensible = false;
    qint64 dataSize = -1;
};

void readFormat(const WavChunkWalk &file, const WavChunk &chunk, Walk &walk)
{
    if (walk.haveFormat || chunk.size < 16)
        return;
    const QByteArray body = file.bytes(chunk.bodyOffset, std::min<qint64>(chunk.size, kFmtBytes));
    if (body.size() < 16)
        return;
    quint16 tag = file.u16(body, 0);
    walk.chunks.channels = file.u16(body, 2);
    walk.chunks.sampleRate = int(std::min<quint32>(file.u32(body, 4), 0x7FFFFFFF));
    walk.blockAlign = file.u16(body, 12);
    walk.chunks.bitsPerSample = file.u16(body, 14);
    if (tag == kFormatExtensible) {
        walk.extensible = true;
        if (body.size() >= kFmtBytes
            && std::memcmp(body.constData() + 26, kSubFormatTail, sizeof kSubFormatTail) == 0)
            tag = file.u16(body, 24);
    }
    walk.chunks.floatingPoint = tag == kFormatFloat;
    walk.haveFormat = true;
}

void readBext(const WavChunkWalk &file, const WavChunk &chunk, WavChunks &chunks)
{
    const QByteArray body
        = file.bytes(chunk.bodyOffset, std::min<qint64>(chunk.size, kBextTextBytes));
    chunks.description = textField(body, 0, 256);
    chunks.originator = textField(body, 256, 32);
    chunks.originationDate = textField(body, 256 + 32 + 32, 10);
    chunks.originationTime = textField(body, 256 + 32 + 32 + 10, 8);
}

/// The fixed-size records that follow @p chunk's head of @p headBytes bytes: as many as
/// the count at @p countAt in the head says, but no more than the chunk holds or @p most.
/// Empty for a chunk too short for its head.
QByteArray countedRecords(const WavChunkWalk &file, const WavChunk &chunk, int headBytes,
    int countAt, int recordBytes, quint32 most)
{
    if (chunk.size < headBytes)
        return {};
    const QByteArray head = file.bytes(chunk.bodyOffset, headBytes);
    if (head.size() < headBytes)
        return {};
    const qint64 room = (chunk.size - headBytes) / recordBytes;
    const qint64 count = std::min<qint64>({ qint64(file.u32(head, countAt)), room, qint64(most) });
    return file.bytes(chunk.bodyOffset + headBytes, count * recordBytes);
}

void readSmpl(const WavChunkWalk &file, const WavChunk &chunk, WavChunks &chunks)
{
    const QByteArray loops
        = countedRecords(file, chunk, kSmplHeaderBytes, 28, kSmplLoopBytes, kMaxLoops);
    for (qsizetype at = 0; at + kSmplLoopBytes <= loops.size(); at += kSmplLoopBytes) {
        WavLoop loop;
        switch (file.u32(loops, at + 4)) {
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
        loop.start = file.u32(loops, at + 8);
        loop.end = file.u32(loops, at + 12);
        chunks.loops.push_back(loop);
    }
}

void readCue(const WavChunkWalk &file, const WavChunk &chunk, WavChunks &chunks)
{
    const QByteArray points
        = countedRecords(file, chunk, kCueHeaderBytes, 0, kCuePointBytes, kMaxCues);
    for (qsizetype at = 0; at + kCuePointBytes <= points.size(); at += kCuePointBytes)
        chunks.cues.push_back(file.u32(points, at + 20));
    std::sort(chunks.cues.begin(), chunks.cues.end());
    chunks.cues.erase(std::unique(chunks.cues.begin(), chunks.cues.end()), chunks.cues.end());
}

void readChunk(const WavChunkWalk &file, const WavChunk &chunk, Walk &walk)
{
    if (chunk.id == "fmt ") {
        readFormat(file, chunk, walk);
    } else if (chunk.id == "data") {
        if (walk.dataSize < 0)
            walk.dataSize = std::min(chunk.size, file.fileSize() - chunk.bodyOffset);
    } else if (chunk.id == "bext") {
        readBext(file, chunk, walk.chunks);
    } else if (chunk.id == "smpl") {
        if (walk.chunks.loops.empty())
            readSmpl(file, chunk, walk.chunks);
    } else if (chunk.id == "cue ") {
        if (walk.chunks.cues.empty())
            readCue(file, chunk, walk.chunks);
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
    std::optional<WavChunkWalk> file = WavChunkWalk::start(fd);
    // A big-endian RIFX file plays as libsndfile reads it, without loops or marks.
    if (!file || file->container() == WavChunkWalk::Container::Rifx)
        return std::nullopt;
    Walk walk;
    while (const std::optional<WavChunk> chunk = file->next())
        readChunk(*file, *chunk, walk);
    if (!walk.haveFormat)
        return std::nullopt;
    switch (file->container()) {
    case WavChunkWalk::Container::Rf64:
    case WavChunkWalk::Container::Bw64:
        walk.chunks.container = WavChunks::Container::Rf64;
        break;
    case WavChunkWalk::Container::W64:
        walk.chunks.container = WavChunks::Container::W64;
        break;
    default:
        walk.chunks.container
            = walk.extensible ? WavChunks::Container::WavExtensible : WavChunks::Container::Wav;
        break;
    }
    if (walk.dataSize > 0 && walk.blockAlign > 0)
        walk.chunks.frames = walk.dataSize / walk.blockAlign;
    return walk.chunks;
}
