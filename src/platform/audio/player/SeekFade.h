// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

class AudioRing;

/// The fades that let a play move to another place without a click: what was about to
/// sound fades out over one fade's length, then the new place fades in over as long,
/// after which the samples are the file's own again.
///
/// A value: the source keeps one under the device lock, so that the user-interface thread
/// starts and ends a seek and the audio callback plays it without either seeing the other
/// half-way. Sized when made, so the callback never allocates.
class SeekFade {
public:
    /// A fade of @p frames frames of @p channels channels; nothing is fading yet.
    SeekFade(std::size_t frames, std::size_t channels);
    SeekFade() = default;
    /// A fade of @p length at @p rate frames a second, of @p channels channels.
    static SeekFade lasting(std::chrono::milliseconds length, int rate, int channels);

    /// The length of each fade, in frames.
    std::size_t frames() const { return m_frames; }
    /// A play starts on the file's own first sample: no fade-out left, no fade-in.
    void reset();
    /// Starts a seek: the fade-out becomes what the callback was about to play (the rest
    /// of an earlier fade-out, then @p ring, read as the callback reads it), brought down
    /// to silence. Until land() or abandon() the callback leaves the ring alone.
    void hold(AudioRing &ring);
    /// Whether a seek is reading its new place: the ring is not to be touched.
    bool holding() const { return m_holding; }
    /// The new place is in the ring: it fades in from its first frame.
    void land();
    /// The seek could not get there and the play stops: nothing more of it sounds.
    void abandon();

    /// Copies up to @p frames frames of the fade-out to @p out; returns how many.
    std::size_t takeOut(float *out, std::size_t frames);
    /// Scales @p count frames from the ring by the fade-in, where one is under way.
    void fadeIn(float *frames, std::size_t count);

private:
    std::size_t m_frames = 0;
    std::size_t m_channels = 0;
    std::vector<float> m_out; // what was sounding, fading out, played before the new place
    std::vector<float> m_spare; // where the next fade-out is put together
    std::size_t m_outFrames = 0;
    std::size_t m_outAt = 0;
    std::size_t m_inAt = 0; // frames of the new place faded in so far, up to m_frames
    bool m_holding = false;
};
