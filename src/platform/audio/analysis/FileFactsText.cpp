// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/analysis/FileFactsText.h"

#include "platform/audio/analysis/FileFacts.h"

#include <QStringList>

#include <iterator>
#include <utility>

#include <sndfile.h>

namespace {

// Turns the facts of a sound file into labelled lines of text, or into the refusal alone when
// there is one. fileFactsText() puts the lines in order and gets each value from a small
// formatter; those for length, sample rate and size can also be called by themselves. Nothing here
// reads the file or keeps state, so the same facts give the same text.
QString sampleFormatText(int encoding)
{
    // Expects the encoding bits alone, as gatherFileFacts() masks them; with container bits left
    // in, no case would match and the text would be "compressed".
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return QStringLiteral("8-bit integer");
    case SF_FORMAT_PCM_16:
        return QStringLiteral("16-bit integer");
    case SF_FORMAT_PCM_24:
        return QStringLiteral("24-bit integer");
    case SF_FORMAT_PCM_32:
        return QStringLiteral("32-bit integer");
    case SF_FORMAT_FLOAT:
        return QStringLiteral("32-bit float");
    case SF_FORMAT_DOUBLE:
        return QStringLiteral("64-bit float");
    case SF_FORMAT_ULAW:
        return QStringLiteral("\u00b5-law");
    case SF_FORMAT_ALAW:
        return QStringLiteral("A-law");
    case SF_FORMAT_IMA_ADPCM:
        return QStringLiteral("IMA ADPCM");
    case SF_FORMAT_MS_ADPCM:
        return QStringLiteral("Microsoft ADPCM");
    case SF_FORMAT_GSM610:
        return QStringLiteral("GSM 6.10");
    default:
        return QStringLiteral("compressed");
    }
}

QString channelsText(int channels)
{
    if (channels == 1)
        return QStringLiteral("mono");
    if (channels == 2)
        return QStringLiteral("stereo");
    return QStringLiteral("%1 channels").arg(channels);
}

QString containerText(WavChunks::Container container)
{
    // Without a default, a compiler that checks enum switches can point out a container that has
    // no name here. Wav goes on to the last return.
    switch (container) {
    case WavChunks::Container::Wav:
        break;
    case WavChunks::Container::WavExtensible:
        return QStringLiteral("WAV (extensible format)");
    case WavChunks::Container::Rf64:
        return QStringLiteral("RF64");
    case WavChunks::Container::W64:
        return QStringLiteral("W64");
    }
    return QStringLiteral("WAV");
}

/// A broadcast-WAV field on one line: the chunk is meant to hold ASCII, but programs put
/// UTF-8 and line breaks there too.
QString fieldText(const QByteArray &field)
{
    QString text = QString::fromUtf8(field);
    for (QChar &c : text) {
        // Covers controls that simplified() doesn't count as white space, such as NUL.
        // simplified() then makes one space of each run and trims the ends, so CR LF becomes a
        // single space and a field of controls alone comes out empty.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

QString counted(int count, const char *one, const char *many)
{
    // Zero takes the plural: "0 bytes".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString lengthText(qint64 frames, int rate)
{
    // Also keeps a rate of zero, as in facts never filled in, out of the divisions below.
    if (frames <= 0 || rate <= 0)
        return QStringLiteral("0:00.000");
    const qint64 seconds = frames / rate;
    // Cut, not rounded, so it stays below 1000 and never has to carry into the seconds. 143325
    // frames at 44100 Hz are 3 s with 11025 left over, and 11025 * 1000 / 44100 is 250:
    // "0:03.250".
    const qint64 ms = (frames % rate) * 1000 / rate;
    // From an hour on the milliseconds are dropped: 3725 s is "1:02:05".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2.%3")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

QString sampleRateText(int rate)
{
    // Whole hertz in kHz, without the zeros after the point: 44100 is "44.1", 11025 "11.025".
    QString number = QString::number(rate / 1000);
    int fraction = rate % 1000;
    if (fraction != 0) {
        // Padded to three digits before the zeros are cut: 22050 leaves 50, which becomes "050",
        // then "05", giving "22.05"; unpadded it would read "22.5". The fraction isn't zero, so
        // the loop stops at a digit.
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        number += QLatin1Char('.') + digits;
    }
    return number + QStringLiteral(" kHz");
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1000)
        return counted(int(bytes), "byte", "bytes");
    static const char *const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    // In tenths, rounded; a value that rounds up to 1000.0 is told in the next unit.
    double value = double(bytes) / 1000;
    int unit = 0;
    // Tests the rounded tenths, not the value itself: 999960 bytes are 999.96 KB, which would
    // print as "1000.0 KB"; 9999.6 rounds to 10000, so it moves on and prints "1.0 MB". The last
    // unit takes whatever is left.
    while (qRound64(value * 10) >= 10000 && unit + 1 < int(std::size(units))) {
        value /= 1000;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

QString fileFactsText(const FileFacts &facts)
{
    // The other facts keep their defaults after a refusal and would read as a real file of no
    // length at "0 kHz".
    if (!facts.refusal.isEmpty())
        return facts.refusal;
    QStringList lines;
    lines << QStringLiteral("Length: %1").arg(lengthText(facts.frames, facts.sampleRate))
          << QStringLiteral("Sample rate: %1").arg(sampleRateText(facts.sampleRate))
          << QStringLiteral("Sample format: %1").arg(sampleFormatText(facts.encoding))
          << QStringLiteral("Channels: %1").arg(channelsText(facts.channels))
          << QStringLiteral("File size: %1").arg(fileSizeText(facts.fileSize))
          << QStringLiteral("Container: %1").arg(containerText(facts.container));
    // Holds references into the facts, not copies; the order here is the order of the lines.
    const std::pair<const char *, const QByteArray &> fields[] = {
        { "Description", facts.description },
        { "Originator", facts.originator },
        { "Origination date", facts.originationDate },
        { "Origination time", facts.originationTime },
    };
    for (const auto &[label, field] : fields) {
        // Tested after cleaning, so a field of blanks gets no line either.
        const QString text = fieldText(field);
        if (!text.isEmpty())
            lines << QStringLiteral("%1: %2").arg(QLatin1String(label), text);
    }
    if (facts.loopCount > 0)
        lines << QStringLiteral("Loops: %1")
                     .arg(counted(facts.loopCount, "loop point", "loop points"));
    if (facts.cueCount > 0)
        lines << QStringLiteral("Cues: %1").arg(counted(facts.cueCount, "cue mark", "cue marks"));
    return lines.join(QLatin1Char('\n'));
}
