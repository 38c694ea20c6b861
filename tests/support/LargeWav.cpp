// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargeWav.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value & 0xffff));
    put16(bytes, quint16(value >> 16));
}

void put64(QByteArray &bytes, quint64 value)
{
    put32(bytes, quint32(value & 0xffffffffu));
    put32(bytes, quint32(value >> 32));
}

QByteArray pcmFormat(int channels, int rate)
{
    QByteArray format;
    put16(format, 1);
    put16(format, quint16(channels));
    put32(format, quint32(rate));
    put32(format, quint32(rate * channels * 2));
    put16(format, quint16(channels * 2));
    put16(format, 16);
    return format;
}

// Wave64 names its chunks by GUID; the first four bytes spell the RIFF name.
QByteArray w64Guid(const char *name)
{
    static const unsigned char riffTail[12]
        = { 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };
    static const unsigned char waveTail[12]
        = { 0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a };
    QByteArray guid(name, 4);
    const unsigned char *tail = std::strcmp(name, "riff") == 0 ? riffTail : waveTail;
    guid.append(reinterpret_cast<const char *>(tail), 12);
    return guid;
}

// The part of the file before the sound, given where the sound ends.
QByteArray header(
    LargeWav::Container container, int channels, int rate, quint64 dataBytes, quint64 fileBytes)
{
    const QByteArray format = pcmFormat(channels, rate);
    QByteArray bytes;
    if (container == LargeWav::Container::Rf64) {
        bytes.append("RF64");
        put32(bytes, 0xffffffffu);
        bytes.append("WAVE");
        bytes.append("ds64");
        put32(bytes, 28);
        put64(bytes, fileBytes - 8);
        put64(bytes, dataBytes);
        put64(bytes, dataBytes / quint64(channels * 2));
        put32(bytes, 0);
        bytes.append("fmt ");
        put32(bytes, quint32(format.size()));
        bytes.append(format);
        bytes.append("data");
        put32(bytes, 0xffffffffu);
        return bytes;
    }
    bytes.append(w64Guid("riff"));
    put64(bytes, fileBytes);
    bytes.append(w64Guid("wave"));
    bytes.append(w64Guid("fmt "));
    put64(bytes, quint64(24 + format.size()));
    bytes.append(format); // 16 bytes: the next chunk is aligned to 8 already
    bytes.append(w64Guid("data"));
    put64(bytes, 24 + dataBytes);
    return bytes;
}

bool writeAt(int fd, const QByteArray &bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = pwrite(
            fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

bool LargeWav::write(const QString &path, Container container, qint64 frames, int channels,
    int rate, const std::vector<Region> &regions, const QByteArray &chunksAfterData)
{
    const quint64 dataBytes = quint64(frames) * quint64(channels) * 2;
    const quint64 alignment = container == Container::W64 ? 8 : 2;
    const quint64 padding = (alignment - dataBytes % alignment) % alignment;
    const qint64 dataStart = header(container, channels, rate, 0, 0).size();
    const quint64 fileBytes
        = quint64(dataStart) + dataBytes + padding + quint64(chunksAfterData.size());

    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, off_t(fileBytes)) == 0
        && writeAt(fd, header(container, channels, rate, dataBytes, fileBytes), 0)
        && writeAt(fd, chunksAfterData, qint64(quint64(dataStart) + dataBytes + padding));
    for (const Region &region : regions) {
        QByteArray sound;
        for (float sample : region.samples)
            put16(sound,
                quint16(qint16(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L))));
        ok = ok && writeAt(fd, sound, dataStart + region.frame * channels * 2);
    }
    return ::close(fd) == 0 && ok;
}
