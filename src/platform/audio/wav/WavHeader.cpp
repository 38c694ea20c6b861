// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavHeader.h"

#include "platform/posix/RetryingIo.h"

#include <QByteArray>

#include <optional>

namespace {

constexpr quint16 FormatFloat = 3;
constexpr quint16 FormatExtensible = 0xFFFE;
// Enough for any file a person made; a longer walk means the chunk sizes are nonsense.
constexpr int MaxChunks = 256;

/// The little- or big-endian (RIFX) numbers of one file.
struct Reader {
    int fd;
    bool bigEndian;

    std::optional<QByteArray> bytes(off_t offset, int count) const
    {
        QByteArray data(count, '\0');
        if (preadUpTo(fd, data.data(), size_t(count), offset) != size_t(count))
            return std::nullopt;
        return data;
    }

    quint32 number(const QByteArray &data, int at, int size) const
    {
        quint32 value = 0;
        for (int i = 0; i < size; ++i) {
            const quint32 byte = quint8(data.at(at + (bigEndian ? i : size - 1 - i)));
            value = (value << 8) | byte;
        }
        return value;
    }
};

/// The "fmt " chunk's first bytes: format tag, channels, rate, byte rate, block size, bits,
/// and for an extensible header the sub-format's tag.
std::optional<QByteArray> formatChunk(const Reader &reader)
{
    off_t offset = 12;
    for (int chunk = 0; chunk < MaxChunks; ++chunk) {
        const std::optional<QByteArray> head = reader.bytes(offset, 8);
        if (!head)
            return std::nullopt;
        const quint32 size = reader.number(*head, 4, 4);
        if (head->startsWith("fmt ")) {
            const int wanted = int(qMin<quint32>(size, 26));
            if (wanted < 16)
                return head->left(0);
            return reader.bytes(offset + 8, wanted);
        }
        // Chunks are padded to an even size.
        offset += 8 + off_t(size) + off_t(size & 1);
    }
    return std::nullopt;
}

} // namespace

QString wavHeaderFault(int fd)
{
    const std::optional<QByteArray> start = Reader { fd, false }.bytes(0, 12);
    if (!start || start->mid(8, 4) != "WAVE")
        return QString();
    const QByteArray kind = start->left(4);
    if (kind != "RIFF" && kind != "RIFX" && kind != "RF64")
        return QString();
    const Reader reader { fd, kind == "RIFX" };

    const std::optional<QByteArray> format = formatChunk(reader);
    if (!format)
        return QStringLiteral("the header has no format description");
    if (format->size() < 16)
        return QStringLiteral("the header's format description is cut short");
    quint16 tag = quint16(reader.number(*format, 0, 2));
    const quint32 channels = reader.number(*format, 2, 2);
    const quint32 rate = reader.number(*format, 4, 4);
    const quint32 bits = reader.number(*format, 14, 2);
    if (tag == FormatExtensible && format->size() >= 26)
        tag = quint16(reader.number(*format, 24, 2));

    if (channels == 0)
        return QStringLiteral("the header gives 0 channels");
    if (rate == 0)
        return QStringLiteral("the header gives a sample rate of 0");
    if (tag == FormatFloat && bits != 32 && bits != 64)
        return QStringLiteral(
            "the header gives floating-point samples of %1 bits, where only 32 or 64 exist")
            .arg(bits);
    if (bits == 0)
        return QStringLiteral("the header gives 0 bits per sample");
    return QString();
}

bool isLibraryInternalWording(const QString &words)
{
    static const char *const marks[] = { "internal", "struct", "pointer", "psf_", "malloc" };
    for (const char *mark : marks) {
        if (words.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
