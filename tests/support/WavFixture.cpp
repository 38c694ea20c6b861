// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WavFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <memory>

namespace {

using SndFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

} // namespace

// Makes a predictable signal and moves it between memory and sound files through libsndfile; one
// small WAV is assembled by hand instead. writeSignal() feeds signal() to write(), and
// pcm16Bytes() runs that through a temporary file to get the bytes.
std::vector<float> WavFixture::signal(long long frames, int channels)
{
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels));
    for (long long frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            // A saw of odd steps between -0.5 and 0.5, a little different per channel.
            const int step = int((frame * 37 + channel * 1001) % 16383) - 8191;
            // Steps run from -8191 to 8191, so values run from -16381 to 16383 and fit 16 bits.
            // Frame 1 of channel 0 gives step -8154 and value -16307.
            const int value = step * 2 + 1; // odd: never zero
            samples[std::size_t(frame * channels + channel)] = float(value) / 32768.0f;
        }
    }
    return samples;
}

bool WavFixture::write(
    const QString &path, int format, int channels, int rate, const std::vector<float> &samples)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    // The deleter closes the file on return, which completes the header before pcm16Bytes() reads
    // the file back; unique_ptr skips it for a null handle.
    SndFile file(sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info), &sf_close);
    if (!file)
        return false;
    // Counts whole frames only: 5 stereo samples make 2 frames, and the last sample is not
    // written.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    return sf_writef_float(file.get(), samples.data(), frames) == frames;
}

QString WavFixture::writeSignal(
    const QString &path, int format, int channels, int rate, long long frames)
{
    return write(path, format, channels, rate, signal(frames, channels)) ? path : QString();
}

std::vector<float> WavFixture::read(const QString &path)
{
    // sf_open() expects a zeroed format when it reads a file with a header, and fills in the rest.
    SF_INFO info {};
    SndFile file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info), &sf_close);
    if (!file)
        return {};
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_float(file.get(), samples.data(), info.frames);
    // A short read shrinks the result to the frames received. A negative count becomes 0 first, as
    // the unsigned cast would make it huge.
    samples.resize(std::size_t(got < 0 ? 0 : got) * std::size_t(info.channels));
    return samples;
}

QByteArray WavFixture::pcm16Bytes(long long frames, int channels, int rate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pcm16.wav"));
    if (writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames).isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray WavFixture::shortWavBytes()
{
    // 800 frames of two bytes make 1600 data bytes; the RIFF size, which leaves out its own first
    // 8 bytes, is then 1636 and the array 1644 bytes long.
    const quint32 dataBytes = 800 * 2;
    QByteArray bytes;
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(v >> (8 * i)));
    };
    auto put16 = [&](quint16 v) {
        bytes.append(char(v));
        bytes.append(char(v >> 8));
    };
    bytes.append("RIFF");
    put32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(8000); // frames per second
    put32(8000 * 2); // bytes per second
    put16(2); // bytes per frame
    put16(16); // bits per sample
    bytes.append("data");
    put32(dataBytes);
    // Two bytes of 1 make each sample 257: quiet, yet not silence.
    bytes.append(QByteArray(dataBytes, '\1'));
    return bytes;
}

void WavFixture::patch16(QByteArray &bytes, int offset, quint16 value)
{
    // Low byte first: 0x0102 is stored as 02 01.
    bytes[offset] = char(value & 0xff);
    bytes[offset + 1] = char(value >> 8);
}

void WavFixture::patch32(QByteArray &bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xff);
}
