// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavChunkWriter.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Assembles sound files in memory from a list of chunks, kept in the order they were added.
// layout() turns that list into runs of bytes, each followed by a hole that may be empty, and
// bytes(), writeTo() and sparseDataOffset() all work from its result, so they agree on every
// position. Sizes in the file's header come from the real bodies and holes, while a declared size
// changes what a size field says and not where anything lies. The static body builders are
// independent of the list and supply contents for chunk().
const unsigned char W64Tail[12]
    = { 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
const unsigned char W64RiffTail[12]
    = { 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
// Wave64 gave `bext` a GUID of its own, not the common tail.
const unsigned char W64BextTail[12]
    = { 0xF3, 0xAC, 0xD3, 0xAA, 0xD1, 0x8C, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A };
// extensibleFmtBody() puts a two-byte format code before these 14 bytes, which makes the 16 of a
// GUID.
const unsigned char SubFormatTail[14]
    = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

// Gives 16 bytes only when the id has at least four characters; a shorter one would shift all that
// follows.
QByteArray guid(const QByteArray &id, const unsigned char (&tail)[12])
{
    return id.left(4) + QByteArray(reinterpret_cast<const char *>(tail), 12);
}

// A field that is too long is cut to its width, so the fields after it keep their offsets.
QByteArray padded(const QByteArray &field, int width)
{
    QByteArray out = field.left(width);
    out.append(QByteArray(width - out.size(), '\0'));
    return out;
}

} // namespace

WavChunkWriter::WavChunkWriter(Container container)
    : m_container(container)
{
}

WavChunkWriter &WavChunkWriter::chunk(
    const QByteArray &id, const QByteArray &body, std::optional<quint64> declaredSize)
{
    m_parts.push_back(Part { id, body, declaredSize, 0 });
    return *this;
}

WavChunkWriter &WavChunkWriter::chunkSizedInDs64(
    const QByteArray &id, const QByteArray &body, std::optional<quint64> declaredSize)
{
    m_parts.push_back(Part { id, body, declaredSize, 0, true });
    return *this;
}

WavChunkWriter &WavChunkWriter::sparseData(qint64 size)
{
    m_parts.push_back(Part { "data", QByteArray(), std::nullopt, size });
    return *this;
}

bool WavChunkWriter::writeAt(int fd, const QByteArray &bytes, qint64 offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write goes round again from where it stopped. Zero counts as failure, or the
        // loop might never end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray WavChunkWriter::pcm16Body(const std::vector<float> &samples)
{
    QByteArray body;
    body.reserve(qsizetype(samples.size()) * 2);
    // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 would be 32768, one more than 16 bits
    // hold, and is clamped to 32767.
    for (const float sample : samples)
        append16(
            body, quint16(qint16(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L))));
    return body;
}

void WavChunkWriter::append16(QByteArray &bytes, quint16 value)
{
    for (int i = 0; i < 2; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void WavChunkWriter::append32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// For the size fields of the RIFF header and the chunk heads: 44 is stored as 2C 00 00 00, in RIFX
// as 00 00 00 2C.
void WavChunkWriter::appendSize32(QByteArray &bytes, quint32 value) const
{
    if (m_container != Container::Rifx) {
        append32(bytes, value);
        return;
    }
    for (int i = 3; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void WavChunkWriter::append64(QByteArray &bytes, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray WavChunkWriter::fmtBody(quint16 tag, int channels, int rate, int bits)
{
    // Bits are rounded up to whole bytes for each sample: 24-bit stereo gives 2 * 3 = 6, and 12
    // bits take two bytes.
    const int blockAlign = channels * ((bits + 7) / 8);
    QByteArray body;
    append16(body, tag);
    append16(body, quint16(channels));
    append32(body, quint32(rate));
    append32(body, quint32(rate * blockAlign));
    append16(body, quint16(blockAlign));
    append16(body, quint16(bits));
    return body;
}

QByteArray WavChunkWriter::extensibleFmtBody(bool floatingPoint, int channels, int rate, int bits)
{
    QByteArray body = fmtBody(0xFFFE, channels, rate, bits);
    // The length of what follows: 2 + 4 + 2 + 14 bytes. With the 16 of fmtBody() and this field
    // the body is 40 bytes.
    append16(body, 22);
    append16(body, quint16(bits));
    append32(body, channels == 2 ? 3 : 0);
    append16(body, floatingPoint ? 3 : 1);
    body.append(reinterpret_cast<const char *>(SubFormatTail), sizeof SubFormatTail);
    return body;
}

QByteArray WavChunkWriter::bextBody(const QByteArray &description, const QByteArray &originator,
    const QByteArray &date, const QByteArray &time)
{
    // The fixed widths add up to 338 bytes; the time reference, version and last block bring the
    // body to 602.
    QByteArray body = padded(description, 256) + padded(originator, 32) + padded("REF-0001", 32)
        + padded(date, 10) + padded(time, 8);
    append64(body, 0); // time reference
    append16(body, 1); // version
    body.append(QByteArray(64 + 190, '\0')); // UMID and reserved
    return body;
}

QByteArray WavChunkWriter::smplBody(const std::vector<Loop> &loops)
{
    QByteArray body;
    // These seven fields and the two below make 36 bytes, and each loop adds 24, so two loops give
    // 84.
    for (quint32 field : { 0u, 0u, 22675u, 60u, 0u, 0u, 0u })
        append32(body, field);
    append32(body, quint32(loops.size()));
    append32(body, 0); // sampler data
    quint32 id = 0;
    for (const Loop &loop : loops) {
        append32(body, id++);
        append32(body, loop.type);
        append32(body, loop.start);
        append32(body, loop.end);
        append32(body, 0); // fraction
        append32(body, 0); // play count: for ever
    }
    return body;
}

QByteArray WavChunkWriter::cueBody(const std::vector<quint32> &frames)
{
    QByteArray body;
    append32(body, quint32(frames.size()));
    // Point ids count from 1, unlike the loop ids of smplBody(), which count from 0.
    quint32 id = 1;
    for (quint32 frame : frames) {
        append32(body, id++);
        append32(body, frame); // position in the play order
        body.append("data");
        append32(body, 0); // chunk start
        append32(body, 0); // block start
        append32(body, frame); // sample offset
    }
    return body;
}

qint64 WavChunkWriter::padding(qint64 bodySize) const
{
    // Wave64 aligns chunks to 8 bytes: a body of 13 gets 3 more, one of 16 none. The outer mask
    // turns 8 into 0. The 24-byte head is itself a multiple of 8, so the body alone decides.
    if (m_container == Container::W64)
        return (8 - (bodySize & 7)) & 7;
    return bodySize & 1;
}

int WavChunkWriter::blockAlign() const
{
    for (const Part &part : m_parts) {
        // The block align is the little-endian pair at offsets 12 and 13, as fmtBody() writes it;
        // a shorter body is passed over.
        if (part.id == "fmt " && part.body.size() >= 14)
            return quint8(part.body.at(12)) | (quint8(part.body.at(13)) << 8);
    }
    return 0;
}

qint64 WavChunkWriter::totalSize() const
{
    // Wave64 opens with a GUID, a 64-bit size and a second GUID (16 + 8 + 16), and its chunk heads
    // are 16 + 8.
    qint64 total = m_container == Container::W64 ? 40 : 12;
    const qint64 head = m_container == Container::W64 ? 24 : 8;
    if (m_container == Container::Rf64)
        total += ds64Chunk(0).size(); // its length does not depend on the total
    for (const Part &part : m_parts) {
        // The real size, not the declared one. A RIFF file with bodies of 16 and 5 bytes takes 12
        // + 24 + 14 = 50.
        const qint64 size = part.body.size() + part.holeSize;
        total += head + size + padding(size);
    }
    return total;
}

QByteArray WavChunkWriter::chunkHead(const Part &part, qint64 bodySize) const
{
    const quint64 size = part.declaredSize.value_or(quint64(bodySize));
    QByteArray head;
    if (m_container == Container::W64) {
        head = guid(part.id, part.id == "bext" ? W64BextTail : W64Tail);
        // A Wave64 size counts its own head: a body of 10 bytes is stored as 34.
        append64(head, size + 24);
    } else {
        head = part.id.left(4);
        // In RF64 the data chunk is deferred to ds64 even when small; the flag has no effect in
        // other containers.
        const bool inDs64
            = m_container == Container::Rf64 && (part.id == "data" || part.sizedInDs64);
        appendSize32(head, inDs64 ? 0xFFFFFFFF : quint32(size));
    }
    return head;
}

QByteArray WavChunkWriter::ds64Chunk(qint64 total) const
{
    qint64 dataSize = 0;
    QByteArray table;
    for (const Part &part : m_parts) {
        const quint64 size = part.declaredSize.value_or(quint64(part.body.size() + part.holeSize));
        if (part.id == "data")
            dataSize = qint64(size);
        if (part.sizedInDs64) {
            // Each entry takes 12 bytes, an id of 4 and a size of 8, hence the division by 12
            // below.
            table.append(part.id.left(4));
            append64(table, size);
        }
    }
    const int align = blockAlign();
    QByteArray ds64 = "ds64";
    // 28 is the fixed part: three 64-bit fields and the 32-bit entry count.
    append32(ds64, quint32(28 + table.size()));
    append64(ds64, quint64(total - 8));
    append64(ds64, quint64(dataSize));
    // The frame count: 4000 bytes at a block align of 4 give 1000. Without a usable format chunk
    // it is 0 rather than a division by zero.
    append64(ds64, quint64(align > 0 ? dataSize / align : 0));
    append32(ds64, quint32(table.size() / 12));
    return ds64 + table;
}

std::vector<std::pair<QByteArray, qint64>> WavChunkWriter::layout() const
{
    const qint64 total = totalSize();
    QByteArray run;
    switch (m_container) {
    case Container::Riff:
    case Container::Rifx:
        run = m_container == Container::Riff ? "RIFF" : "RIFX";
        appendSize32(run, quint32(total - 8));
        run.append("WAVE");
        break;
    case Container::Rf64:
        run = "RF64";
        append32(run, 0xFFFFFFFF);
        run.append("WAVE");
        run.append(ds64Chunk(total));
        break;
    case Container::W64:
        run = guid("riff", W64RiffTail);
        // Wave64 stores the length of the whole file here, where RIFF leaves out its first 8
        // bytes.
        append64(run, quint64(total));
        run.append(guid("wave", W64Tail));
        break;
    }
    std::vector<std::pair<QByteArray, qint64>> runs;
    for (const Part &part : m_parts) {
        const qint64 size = part.body.size() + part.holeSize;
        run.append(chunkHead(part, size));
        run.append(part.body);
        if (part.holeSize > 0) {
            // The run ends where the hole starts, so this chunk's padding opens the next run.
            runs.emplace_back(run, part.holeSize);
            run.clear();
        }
        run.append(QByteArray(padding(size), '\0'));
    }
    // Added even when empty, so the list has at least one run and front() is valid in
    // sparseDataOffset().
    runs.emplace_back(run, 0);
    return runs;
}

qint64 WavChunkWriter::sparseDataOffset() const
{
    const std::vector<std::pair<QByteArray, qint64>> runs = layout();
    // The first run ends at the first hole, so its length is the offset. A hole of 0 there means
    // the file has none.
    return runs.front().second > 0 ? runs.front().first.size() : -1;
}

QByteArray WavChunkWriter::bytes() const
{
    QByteArray all;
    for (const auto &[run, hole] : layout()) {
        all.append(run);
        // Here the hole does take memory, so this suits small holes only.
        all.append(QByteArray(qsizetype(hole), '\0'));
    }
    return all;
}

bool WavChunkWriter::writeTo(const QString &path) const
{
    // Emptying an existing file matters: its old bytes would otherwise show through the holes.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    qint64 offset = 0;
    for (const auto &[run, hole] : layout()) {
        written = written && writeAt(fd, run, offset);
        offset += run.size() + hole;
    }
    // The holes are never written: the length alone makes them.
    written = written && ::ftruncate(fd, off_t(offset)) == 0;
    // The close comes first in the condition, so the descriptor is closed after a failed write
    // too, and an error from closing also counts.
    return ::close(fd) == 0 && written;
}
