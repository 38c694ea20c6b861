// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/SeekFade.h"

#include "platform/audio/player/AudioRing.h"

#include <algorithm>
#include <cstring>

// --- User-interface thread, under the device lock once the source is shared

SeekFade::SeekFade(std::size_t frames, std::size_t channels)
    : m_frames(frames)
    , m_channels(channels)
    , m_out(frames * channels, 0.0f)
    , m_spare(m_out.size(), 0.0f)
    , m_inAt(frames)
{
}

SeekFade SeekFade::lasting(std::chrono::milliseconds length, int rate, int channels)
{
    // At least a frame, so that even a fade at an absurdly low rate ends in silence.
    const auto frames
        = std::max<std::size_t>(1, std::size_t(rate) * std::size_t(length.count()) / 1000);
    return SeekFade(frames, std::size_t(channels));
}

void SeekFade::reset()
{
    m_outFrames = 0;
    m_outAt = 0;
    m_inAt = m_frames;
    m_holding = false;
}

void SeekFade::hold(AudioRing &ring)
{
    // A fade-out that is itself still fading in, or still fading out from an earlier seek,
    // goes on from the very sample it had reached, so a second seek adds no step either.
    float *next = m_spare.data();
    std::size_t taken = takeOut(next, m_frames);
    const std::size_t fromRing = ring.read(next + taken * m_channels, m_frames - taken);
    fadeIn(next + taken * m_channels, fromRing);
    taken += fromRing;
    for (std::size_t at = 0; at < taken; ++at) {
        const float gain = float(taken - at - 1) / float(taken);
        for (std::size_t c = 0; c < m_channels; ++c)
            next[at * m_channels + c] *= gain;
    }
    m_out.swap(m_spare);
    m_outFrames = taken;
    m_outAt = 0;
    m_holding = true;
}

void SeekFade::land()
{
    m_inAt = 0;
    m_holding = false;
}

void SeekFade::abandon()
{
    m_outFrames = 0;
    m_outAt = 0;
    m_holding = false;
}

// --- Audio callback (and hold(), which takes what the callback was about to play)

std::size_t SeekFade::takeOut(float *out, std::size_t frames)
{
    const std::size_t count = std::min(frames, m_outFrames - m_outAt);
    if (count == 0)
        return 0;
    std::memcpy(out, m_out.data() + m_outAt * m_channels, count * m_channels * sizeof(float));
    m_outAt += count;
    return count;
}

void SeekFade::fadeIn(float *frames, std::size_t count)
{
    for (std::size_t at = 0; at < count && m_inAt < m_frames; ++at, ++m_inAt) {
        const float gain = float(m_inAt) / float(m_frames);
        for (std::size_t c = 0; c < m_channels; ++c)
            frames[at * m_channels + c] *= gain;
    }
}
