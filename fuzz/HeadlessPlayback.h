// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/DeviceLock.h"
#include "platform/audio/wav/WavStream.h"

#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

/// Runs a file through the player's own decoding path (WavStream, AudioSource and the
/// output's converter) as fast as the processor allows: the audio callback's part is
/// played by this thread, so no real time passes between two device periods.
///
/// Header-only so that the fuzz target and the regression test drive the very same steps.
/// A broken invariant (a stalled play, a position past the length) aborts, so that the
/// fuzzer reports it like a crash.
class HeadlessPlayback {
public:
    /// Opens @p path (raising EMCIDeviceError as the player would), plays it to its end or
    /// for @p maxDeviceFrames device frames, then stops, rewinds, replays and resumes a
    /// little, and closes. Returns the number of end-of-play notices the source posted.
    static int run(const QString &path, std::size_t maxDeviceFrames)
    {
        AudioOutput &output = AudioOutput::instance();
        output.ensureDevice();
        int notices = 0;
        AudioSource::Sinks sinks;
        sinks.ended = [&notices](AudioSource::Delivery) { ++notices; };
        auto source = std::make_shared<AudioSource>(
            WavStream::open(path), output, output.deviceFormat(), std::move(sinks));
        HeadlessPlayback playback(output.deviceFormat(), *source);

        source->play();
        playback.render(maxDeviceFrames);
        // Back to the start, a little of it, then a resume from where it stopped: the
        // seeks that a loop and a second click make.
        source->rewind();
        source->play();
        playback.render(std::size_t(output.deviceFormat().samples) * 3);
        source->stop();
        source->play();
        playback.render(std::size_t(output.deviceFormat().samples) * 2);
        source->close();
        return notices;
    }

private:
    HeadlessPlayback(const SDL_AudioSpec &format, AudioSource &source)
        : m_source(source)
        , m_period(format.samples)
        , m_buffer(std::size_t(format.samples) * std::size_t(format.channels))
    {
    }

    void render(std::size_t maxDeviceFrames)
    {
        // A decoder that has neither ended the play nor given a frame for this many rounds
        // would leave the real player silent and never notify the end.
        constexpr int kStallRounds = 64;
        std::size_t done = 0;
        int idleRounds = 0;
        while (m_source.isPlaying() && done < maxDeviceFrames) {
            AudioSource::Wants wants;
            std::size_t got = 0;
            {
                DeviceLock lock(m_source.device());
                got = m_source.render(m_buffer.data(), m_period, &wants);
            }
            done += got;
            idleRounds = got == 0 ? idleRounds + 1 : 0;
            if (idleRounds > kStallRounds)
                fail("the decoder stalled: playing, yet no frames and no end");
            if (wants.notice)
                m_source.postEndedPlays();
            m_source.service();
            const qint32 position = m_source.positionMs();
            if (position < 0 || position > m_source.lengthMs())
                fail("the position left the range 0 to the length");
        }
    }

    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "HeadlessPlayback: %s\n", what);
        std::abort();
    }

    AudioSource &m_source;
    std::size_t m_period;
    std::vector<float> m_buffer;
};
