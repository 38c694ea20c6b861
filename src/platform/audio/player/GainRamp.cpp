// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/GainRamp.h"

#include <algorithm>
#include <utility>

// --- Whichever thread opens the device, under the device lock

void GainRamp::setLength(std::size_t frames)
{
    m_length = std::max<std::size_t>(1, frames);
}

// --- Audio callback

void GainRamp::apply(
    float *out, std::size_t frames, std::size_t channels, float target, bool sounded)
{
    const bool soundedBefore = std::exchange(m_soundedLast, sounded);
    if (!sounded || !soundedBefore) {
        // Nothing was heard at the old gain: a play starts at the new one, with no ramp
        // from a level nobody heard.
        m_gain = target;
        m_target = target;
    }
    if (!sounded)
        return;
    if (target != m_target) {
        m_target = target;
        m_step = (target - m_gain) / float(m_length);
    }
    std::size_t at = 0;
    // The ramp, frame by frame, so that no step between two frames is larger than it allows.
    for (; at < frames && m_gain != target; ++at) {
        const float next = m_gain + m_step;
        m_gain = (m_step > 0.0f ? next >= target : next <= target) ? target : next;
        for (std::size_t c = 0; c < channels; ++c)
            out[at * channels + c] *= m_gain;
    }
    // At full level the file's samples go out untouched.
    if (target == 1.0f)
        return;
    for (std::size_t i = at * channels; i < frames * channels; ++i)
        out[i] *= target;
}
