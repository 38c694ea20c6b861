// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DeviceRecording.h"

#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/MediaPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <cstring>

namespace {

// The disk driver writes in real time from a thread of its own: on a loaded machine the
// recording can trail the notices by seconds.
constexpr int kRecordingTimeoutMs = 10000;

} // namespace

DeviceRecording::DeviceRecording()
    : m_path(m_folder.filePath(QStringLiteral("device.raw")))
{
    // Before the first Open, which starts SDL's audio.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_path));
    // The disk driver starts its file afresh whenever the device opens: it must stay open
    // for as long as the cases compare what it wrote, however slow the machine.
    AudioOutput::instance().setIdleRelease(std::chrono::hours(1));
    TMediaPlayer player;
    player.Open(); // the device alone
}

bool DeviceRecording::hasExpectedFormat() const
{
    const SDL_AudioSpec device = AudioOutput::instance().deviceFormat();
    return device.format == AUDIO_F32SYS && device.channels == kChannels && device.freq == kRate;
}

qsizetype DeviceRecording::period() const
{
    return AudioOutput::instance().deviceFormat().samples;
}

void DeviceRecording::mark()
{
    m_mark = QFileInfo(m_path).size();
}

DeviceRecording::Frames DeviceRecording::recorded() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_mark))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype frameBytes = qsizetype(sizeof(float)) * kChannels;
    Frames out(std::size_t(bytes.size() / frameBytes) * kChannels);
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
    return out;
}

DeviceRecording::Frames DeviceRecording::settled() const
{
    Frames out;
    (void)QTest::qWaitFor(
        [&] {
            out = recorded();
            const qsizetype frames = qsizetype(out.size()) / kChannels;
            if (firstSound(out) < 0)
                return false;
            qsizetype silent = 0;
            for (qsizetype at = frames - 1; at >= 0 && silentFrame(out, at); --at)
                ++silent;
            return silent >= 2 * period();
        },
        kRecordingTimeoutMs);
    return out;
}

qsizetype DeviceRecording::firstSound(const Frames &out, qsizetype from)
{
    const qsizetype frames = qsizetype(out.size()) / kChannels;
    for (qsizetype at = std::max<qsizetype>(from, 0); at < frames; ++at) {
        if (!silentFrame(out, at))
            return at;
    }
    return -1;
}

qsizetype DeviceRecording::find(const Frames &out, const Frames &part, qsizetype from)
{
    const qsizetype outFrames = qsizetype(out.size()) / kChannels;
    const qsizetype partFrames = qsizetype(part.size()) / kChannels;
    if (partFrames == 0)
        return -1;
    for (qsizetype at = std::max<qsizetype>(from, 0); at + partFrames <= outFrames; ++at) {
        if (std::memcmp(out.data() + at * kChannels, part.data(), part.size() * sizeof(float)) == 0)
            return at;
    }
    return -1;
}

bool DeviceRecording::silentFrame(const Frames &out, qsizetype frame)
{
    for (int c = 0; c < kChannels; ++c) {
        if (out[std::size_t(frame * kChannels + c)] != 0.0f)
            return false;
    }
    return true;
}

DeviceRecording::Frames DeviceRecording::slice(const Frames &samples, qsizetype from, qsizetype to)
{
    return Frames(samples.begin() + from * kChannels, samples.begin() + to * kChannels);
}
