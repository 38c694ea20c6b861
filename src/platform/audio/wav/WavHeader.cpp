// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavHeader.h"

#include "platform/audio/wav/WavChunkWalk.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace {

constexpr quint16 kFormatFloat = 3;
// An extensible header carries this tag in place of the real encoding, whose own tag then stands
// at byte 24 of the chunk's body.
constexpr quint16 kFormatExtensible = 0xFFFE;
// Format tag to bits per sample, and for an extensible header the sub-format's tag.
constexpr int kFormatBytes = 26;

// This uses up the walk as far as the chunk it returns, so the caller must not expect earlier
// chunks from the same walk.
std::optional<WavChunk> firstFormatChunk(WavChunkWalk &file)
{
    while (std::optional<WavChunk> chunk = file.next()) {
        if (chunk->id == "fmt ")
            return chunk;
    }
    return std::nullopt;
}

// The caller must pass at least 16 bytes, since the bits per sample are read from bytes 14 and 15.
// The first fault found is the one told.
QString formatFault(const WavChunkWalk &file, const QByteArray &format)
{
    quint16 tag = file.u16(format, 0);
    const quint32 channels = file.u16(format, 2);
    const quint32 rate = file.u32(format, 4);
    const quint32 bits = file.u16(format, 14);
    // The sub-format's tag takes bytes 24 and 25, hence 26 bytes. In a shorter extensible chunk
    // the tag stays 0xFFFE and the floating-point check below does not apply.
    if (tag == kFormatExtensible && format.size() >= kFormatBytes)
        tag = file.u16(format, 24);

    if (channels == 0)
        return QStringLiteral("the header gives 0 channels");
    if (rate == 0)
        return QStringLiteral("the header gives a sample rate of 0");
    if (tag == kFormatFloat && bits != 32 && bits != 64)
        return QStringLiteral(
            "the header gives floating-point samples of %1 bits, where only 32 or 64 exist")
            .arg(bits);
    if (bits == 0)
        return QStringLiteral("the header gives 0 bits per sample");
    return QString();
}

} // namespace

QString wavHeaderFault(int fd)
{
    std::optional<WavChunkWalk> file = WavChunkWalk::start(fd);
    // Told for the RIFF, RIFX and RF64 headers; a Wave64 or BW64 one is just called damaged.
    if (!file || file->container() == WavChunkWalk::Container::W64
        || file->container() == WavChunkWalk::Container::Bw64)
        return QString();
    const std::optional<WavChunk> chunk = firstFormatChunk(*file);
    if (!chunk)
        return QStringLiteral("the header has no format description");
    if (chunk->size < 16)
        return QStringLiteral("the header's format description is cut short");
    // A 40-byte chunk is read up to byte 26, while a plain 16-byte one is read whole.
    const qint64 wanted = std::min<qint64>(chunk->size, kFormatBytes);
    const QByteArray format = file->bytes(chunk->bodyOffset, wanted);
    // The chunk's size is only what the file claims; fewer bytes come back when the file ends
    // inside the chunk.
    if (format.size() < wanted)
        return QStringLiteral("the header has no format description");
    return formatFault(*file, format);
}

// One mark anywhere in the message is enough, in upper or lower case: "Internal error" matches
// "internal".
bool isLibraryInternalWording(const QString &words)
{
    static const char *const marks[] = { "internal", "struct", "pointer", "psf_", "malloc" };
    for (const char *mark : marks) {
        if (words.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
