// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/// The gain the audio callback applies to what it mixes, and how it follows a change: a
/// change while sound goes on is ramped frame by frame, so that no step between two frames
/// is larger than the ramp's length allows and no click is heard; a change after silence
/// (or at the first sound) is taken at once, since nobody heard the old gain. At full level
/// the samples go out untouched.
///
/// A plain value: its owner keeps it where the callback runs, under the device lock.
class GainRamp {
public:
    /// How many frames a ramp from one gain to another takes; at least one.
    void setLength(std::size_t frames);
    /// Multiplies @p frames frames of @p channels interleaved samples in @p out by the gain,
    /// heading for @p target. @p sounded: the period gives sound; a silent one is left
    /// alone, and the change that follows it is taken at once.
    void apply(float *out, std::size_t frames, std::size_t channels, float target, bool sounded);

private:
    // The gain the last frame went out at, where the ramp heads and by how much a frame
    // moves it.
    float m_gain = 1.0f;
    float m_target = 1.0f;
    float m_step = 0.0f;
    std::size_t m_length = 1;
    // The last period gave sound: a change now is ramped.
    bool m_soundedLast = false;
};
