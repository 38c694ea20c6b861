// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/SourceMixer.h"

#include <algorithm>
#include <cstring>

// --- User-interface thread, or whichever opens the device, under the device lock

void SourceMixer::remove(AudioSource *source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void SourceMixer::setFormat(std::size_t channels, std::vector<float> &scratch)
{
    m_channels = channels;
    m_scratch.swap(scratch);
}

// --- Keeper thread, under the device lock

bool SourceMixer::anyPlaying() const
{
    return std::any_of(m_sources.begin(), m_sources.end(),
        [](const AudioSource *source) { return source->isPlaying(); });
}

// --- SDL's audio callback

bool SourceMixer::mix(float *out, std::size_t frames, AudioSource::Wants *wants)
{
    // Copies and adds only, into memory that exists already: no allocation, no lock
    // (SDL holds the device lock around this call), no file access.
    bool written = false;
    for (AudioSource *source : m_sources) {
        source->calledBySdl();
        if (written) {
            addInto(out, frames, *source, wants);
            continue;
        }
        const std::size_t got = source->render(out, frames, wants);
        if (got == 0)
            continue;
        std::memset(out + got * m_channels, 0, (frames - got) * m_channels * sizeof(float));
        written = true;
    }
    if (!written)
        std::memset(out, 0, frames * m_channels * sizeof(float));
    return written;
}

void SourceMixer::addInto(
    float *out, std::size_t frames, AudioSource &source, AudioSource::Wants *wants)
{
    // A second source at the same time (two players): mixed through the scratch buffer.
    source.calledBySdl();
    const std::size_t chunk = std::max<std::size_t>(1, m_scratch.size() / m_channels);
    for (std::size_t at = 0; at < frames;) {
        const std::size_t want = std::min(chunk, frames - at);
        const std::size_t got = source.render(m_scratch.data(), want, wants);
        float *target = out + at * m_channels;
        for (std::size_t i = 0; i < got * m_channels; ++i)
            target[i] += m_scratch[i];
        if (got < want)
            break;
        at += got;
    }
}
