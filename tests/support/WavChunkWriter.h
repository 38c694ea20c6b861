// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// Builds RIFF, RIFX, RF64 and Sony Wave64 files byte by byte with the chunks a test chooses, in
/// the order it adds them: files no library would write (a cue after the sound, an odd
/// chunk, a size that lies), and files far past 4 GiB whose sound is a hole.
class WavChunkWriter {
public:
    /// RIFX is RIFF with big-endian sizes; the bodies are written as given.
    enum class Container { Riff, Rifx, Rf64, W64 };

    /// One loop of a `smpl` chunk as stored: type 0 forward, 1 alternating, 2 backward; the
    /// end is the last frame played.
    struct Loop {
        quint32 type = 0;
        quint32 start = 0;
        quint32 end = 0;
    };

    explicit WavChunkWriter(Container container = Container::Riff);

    /// Adds a chunk with @p id (four characters) holding @p body; the container pads it.
    /// @p declaredSize, when given, is written in its size field instead of the body's size.
    WavChunkWriter &chunk(
        const QByteArray &id, const QByteArray &body, std::optional<quint64> declaredSize = {});
    /// Adds a chunk of an RF64 file whose size field says "see ds64", its size (the body's,
    /// or @p declaredSize) written in the table of the `ds64` chunk, as for a chunk past 4 GiB.
    WavChunkWriter &chunkSizedInDs64(
        const QByteArray &id, const QByteArray &body, std::optional<quint64> declaredSize = {});
    /// Adds the `data` chunk holding @p size bytes that are left a hole by writeTo() (zeros
    /// in bytes()): a file of many GiB costs no disk.
    WavChunkWriter &sparseData(qint64 size);

    /// Where the body of the first sparseData() chunk starts in the file; -1 without one.
    qint64 sparseDataOffset() const;

    /// The whole file. Holes of sparseData() are zeros.
    QByteArray bytes() const;
    /// Writes the file to @p path, the sound of sparseData() a hole; false on failure.
    bool writeTo(const QString &path) const;

    /// A `fmt ` body: format tag 1 (integer) or 3 (floating point).
    static QByteArray fmtBody(quint16 tag, int channels, int rate, int bits);
    /// A `fmt ` body of the extensible format whose sub-format is integer or floating point.
    static QByteArray extensibleFmtBody(bool floatingPoint, int channels, int rate, int bits);
    /// A `bext` body with the given fields, NUL-padded to their widths.
    static QByteArray bextBody(const QByteArray &description, const QByteArray &originator,
        const QByteArray &date, const QByteArray &time);
    /// A `smpl` body with @p loops.
    static QByteArray smplBody(const std::vector<Loop> &loops);
    /// A `cue ` body with one point for each sample offset of @p frames.
    static QByteArray cueBody(const std::vector<quint32> &frames);

    /// 16-bit little-endian samples of @p samples (full scale 1.0), clamped as a
    /// recorder clips.
    static QByteArray pcm16Body(const std::vector<float> &samples);
    /// Writes all of @p bytes at @p offset of @p fd with pwrite(); false on failure.
    static bool writeAt(int fd, const QByteArray &bytes, qint64 offset);

    static void append16(QByteArray &bytes, quint16 value);
    static void append32(QByteArray &bytes, quint32 value);
    static void append64(QByteArray &bytes, quint64 value);

private:
    struct Part {
        QByteArray id;
        QByteArray body;
        std::optional<quint64> declaredSize;
        qint64 holeSize = 0; // the sound of sparseData(), not kept in memory
        bool sizedInDs64 = false;
    };
    /// The file as runs of bytes and holes: each run's bytes, then the hole after it.
    std::vector<std::pair<QByteArray, qint64>> layout() const;
    QByteArray chunkHead(const Part &part, qint64 bodySize) const;
    QByteArray ds64Chunk(qint64 total) const;
    void appendSize32(QByteArray &bytes, quint32 value) const;
    qint64 padding(qint64 bodySize) const;
    qint64 totalSize() const;
    int blockAlign() const;

    Container m_container;
    std::vector<Part> m_parts;
};
