// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/PlayState.h"

#include <QtGlobal>

#include <sndfile.h>

#include <atomic>
#include <cstddef>

/// How far a source's play has got: its state and the device frames the audio callback
/// has taken, which the callback shares through atomics, and the place in the file they
/// stand for.
///
/// The user-interface thread starts and stops plays, under the device lock, so that the
/// callback never sees half a change; the callback counts frames, passes and ends.
class PlayProgress {
public:
    /// For a file of @p frames frames at @p fileRate, @p lengthMs long, whose looping
    /// passes after the first start at @p loopStart.
    PlayProgress(sf_count_t frames, int fileRate, qint32 lengthMs, sf_count_t loopStart);

    PlayProgress(const PlayProgress &) = delete;
    PlayProgress &operator=(const PlayProgress &) = delete;

    // --- Any thread.
    PlayState state() const { return m_state.load(std::memory_order_acquire); }
    bool isPlaying() const { return state() == PlayState::Playing; }
    /// Passes and plays the callback has seen to their end.
    quint32 passes() const { return m_passCount.load(std::memory_order_acquire); }
    quint32 ends() const { return m_endCount.load(std::memory_order_acquire); }
    /// The state as the decoder looks at it while it reads.
    const std::atomic<PlayState> &stateForDecoder() const { return m_state; }

    // --- User-interface thread.
    void setDeviceRate(int rate) { m_deviceRate = rate; }
    /// Where the next play starts: where the last one stopped, the start after an end.
    sf_count_t resumeFrame() const;
    /// A play under way starts over from @p from, as far as the position goes (a seek).
    void restart(sf_count_t from);
    /// A play starts from @p from.
    void start(sf_count_t from);
    /// Stops a play under way where it sounds now; whether one was under way.
    bool stop();
    /// Stops a play under way as stop() does, and ends an ended one's state too (a close).
    bool stopAny();
    /// Stopped, to go on from @p frame.
    void stopAt(sf_count_t frame);
    /// The frame sounding now, within the file: within the loop once a pass has wrapped.
    sf_count_t positionFrame() const;
    qint32 positionMs() const;

    // --- Audio callback.
    quint64 consumed() const { return m_consumed.load(std::memory_order_relaxed); }
    void consume(std::size_t frames) { m_consumed.fetch_add(frames, std::memory_order_relaxed); }
    /// A pass ended, @p at device frames into the play.
    void passEnded(quint64 at);
    /// The device has taken the last frame of the play.
    void end();

private:
    sf_count_t playingFrame() const;

    const sf_count_t m_frames;
    const int m_fileRate;
    const qint32 m_lengthMs;
    const sf_count_t m_loopStart;

    // User-interface thread only.
    int m_deviceRate = 0; // the device's rate, for the position without a lock
    sf_count_t m_startFrame = 0; // the file frame the play under way started from
    sf_count_t m_stoppedFrame = 0; // the position while stopped

    // Shared with the callback.
    std::atomic<PlayState> m_state { PlayState::Stopped };
    std::atomic<quint64> m_consumed { 0 }; // device frames the callback took in this play
    std::atomic<quint64> m_passBase { 0 }; // m_consumed where this pass began, 0 in the first
    std::atomic<quint32> m_passCount { 0 };
    std::atomic<quint32> m_endCount { 0 };
};
