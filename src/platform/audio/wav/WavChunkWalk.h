// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

/// One chunk of a WAV file's list: its four-character code (of a Wave64 GUID, the first
/// four bytes), where its body starts and how long the file says the body is.
struct WavChunk {
    QByteArray id;
    qint64 bodyOffset = 0;
    qint64 size = 0;
};

/// The walk along the chunk list of a RIFF, RIFX, RF64 (or BW64) or Sony Wave64 file open
/// on a descriptor, read with pread() (the descriptor's position is left alone). It steps
/// over the bodies, so a file of any size costs a few small reads; the sizes of an RF64
/// file's big chunks are taken from its `ds64` chunk. Bounded: a chunk that reaches past
/// the end of the file is the last, and a walk longer than any file a person made ends.
class WavChunkWalk {
public:
    enum class Container { Riff, Rifx, Rf64, Bw64, W64 };

    /// The walk of the file open on @p fd, before its first chunk; none when the file is
    /// none of those containers.
    static std::optional<WavChunkWalk> start(int fd);

    Container container() const { return m_container; }
    qint64 fileSize() const { return m_fileSize; }

    /// The next chunk in the file's order; none once the walk has ended.
    std::optional<WavChunk> next();

    /// Up to @p count bytes at @p offset; fewer at the end of the file or when it cannot
    /// be read further.
    QByteArray bytes(qint64 offset, qint64 count) const;
    /// The number at @p at of @p data, in the file's byte order; the caller has checked
    /// that @p data holds it.
    quint16 u16(const QByteArray &data, qsizetype at) const { return number<quint16>(data, at); }
    quint32 u32(const QByteArray &data, qsizetype at) const { return number<quint32>(data, at); }
    quint64 u64(const QByteArray &data, qsizetype at) const { return number<quint64>(data, at); }

private:
    /// The 64-bit sizes an RF64 file keeps in its `ds64` chunk: the data's, and those of
    /// other chunks too big for their own size field.
    struct Ds64Sizes {
        qint64 dataSize = -1;
        std::vector<std::pair<QByteArray, qint64>> table;

        std::optional<qint64> sizeOf(const QByteArray &id) const;
    };

    template<typename Number> Number number(const QByteArray &data, qsizetype at) const
    {
        const char *from = data.constData() + at;
        return m_container == Container::Rifx ? qFromBigEndian<Number>(from)
                                              : qFromLittleEndian<Number>(from);
    }

    WavChunkWalk(int fd, qint64 fileSize);
    std::optional<WavChunk> nextRiff();
    std::optional<WavChunk> nextW64();
    Ds64Sizes readDs64(const WavChunk &chunk) const;

    int m_fd;
    qint64 m_fileSize;
    Container m_container = Container::Riff;
    qint64 m_offset = 0; // where the next chunk's head starts
    int m_walked = 0;
    Ds64Sizes m_ds64;
};
