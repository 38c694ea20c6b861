// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/// Writes the WAV files a test plays, with libsndfile, and reads them back.
///
/// The test signal is never zero and is a whole multiple of 1/32768, so a 16-bit file
/// turns into exactly the same float samples on a float32 device, and the file's sound
/// can be told from the silence around it in a recording of the output.
class WavFixture {
public:
    /// The test signal: @p frames interleaved frames of @p channels channels.
    static std::vector<float> signal(long long frames, int channels);

    /// Writes @p samples (interleaved) to @p path in libsndfile's @p format (for example
    /// SF_FORMAT_WAV | SF_FORMAT_PCM_16). Returns false when libsndfile refuses.
    static bool write(
        const QString &path, int format, int channels, int rate, const std::vector<float> &samples);
    /// Writes @p frames frames of signal(); returns the path, empty on failure.
    static QString writeSignal(
        const QString &path, int format, int channels, int rate, long long frames);

    /// The file's samples as libsndfile reads them, interleaved; empty when it cannot.
    static std::vector<float> read(const QString &path);

    /// A 16-bit stereo 44.1 kHz WAV of @p frames frames, as bytes, with its header as
    /// written; for tests that damage or cut a file on purpose.
    static QByteArray pcm16Bytes(long long frames, int channels = 2, int rate = 44100);
    /// A tenth of a second of quiet 16-bit mono sound at 8 kHz, as bytes, with a header
    /// built by hand: a small file that plays, for tests that need many of them.
    static QByteArray shortWavBytes();
    /// Overwrites the little-endian 16- or 32-bit field at @p offset of @p bytes.
    static void patch16(QByteArray &bytes, int offset, quint16 value);
    static void patch32(QByteArray &bytes, int offset, quint32 value);
};
