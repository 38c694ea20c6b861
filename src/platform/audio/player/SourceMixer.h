// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/AudioSource.h"

#include <cstddef>
#include <vector>

/// What the audio callback mixes: the sources attached to the output, the channel count of
/// the open device and a scratch buffer for a second source sounding at the same time.
///
/// A value the output keeps under the device lock: the user-interface thread adds and
/// removes sources, whichever thread opens a device sets its format while it is still
/// paused, and the callback mixes, copying and adding only.
class SourceMixer {
public:
    void add(AudioSource *source) { m_sources.push_back(source); }
    void remove(AudioSource *source);
    /// Follows a device of @p channels channels just opened. @p scratch, one period of its
    /// samples made beforehand, is swapped in, so that nothing is allocated under the lock;
    /// it holds the old buffer afterwards.
    void setFormat(std::size_t channels, std::vector<float> &scratch);
    std::size_t channels() const { return m_channels; }
    bool anyPlaying() const;
    /// Mixes @p frames frames of every playing source into @p out, silence where none
    /// sounds; whether one did.
    bool mix(float *out, std::size_t frames, AudioSource::Wants *wants);

private:
    void addInto(float *out, std::size_t frames, AudioSource &source, AudioSource::Wants *wants);

    std::vector<AudioSource *> m_sources;
    std::size_t m_channels = 0;
    std::vector<float> m_scratch;
};
