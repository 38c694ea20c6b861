// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/PlayProgress.h"

#include <algorithm>

PlayProgress::PlayProgress(sf_count_t frames, int fileRate, qint32 lengthMs, sf_count_t loopStart)
    : m_frames(frames)
    , m_fileRate(fileRate)
    , m_lengthMs(lengthMs)
    , m_loopStart(loopStart)
{
}

// --- User-interface thread

sf_count_t PlayProgress::resumeFrame() const
{
    const sf_count_t from = state() == PlayState::Ended ? m_frames : m_stoppedFrame;
    return from >= m_frames ? 0 : from;
}

void PlayProgress::restart(sf_count_t from)
{
    m_startFrame = from;
    m_consumed.store(0, std::memory_order_relaxed);
    m_passBase.store(0, std::memory_order_relaxed);
}

void PlayProgress::start(sf_count_t from)
{
    restart(from);
    m_state.store(PlayState::Playing, std::memory_order_release);
}

bool PlayProgress::stop()
{
    if (!isPlaying())
        return false;
    stopAt(playingFrame());
    return true;
}

bool PlayProgress::stopAny()
{
    const bool wasPlaying = stop();
    m_state.store(PlayState::Stopped, std::memory_order_release);
    return wasPlaying;
}

void PlayProgress::stopAt(sf_count_t frame)
{
    m_stoppedFrame = frame;
    m_state.store(PlayState::Stopped, std::memory_order_release);
}

qint32 PlayProgress::positionMs() const
{
    const sf_count_t frame = positionFrame();
    // The same rounding as the length, so that the end position equals it.
    if (frame <= 0 || m_fileRate <= 0)
        return 0;
    const sf_count_t ms = frame / m_fileRate * 1000 + (frame % m_fileRate) * 1000 / m_fileRate;
    return qint32(std::min<sf_count_t>(ms, m_lengthMs));
}

sf_count_t PlayProgress::positionFrame() const
{
    switch (state()) {
    case PlayState::Ended:
        return m_frames; // exactly the length, so that a progress bar reads 100
    case PlayState::Playing:
        return playingFrame();
    case PlayState::Stopped:
        break;
    }
    return m_stoppedFrame;
}

sf_count_t PlayProgress::playingFrame() const
{
    // The base first: the callback moves it only once the count has passed it.
    const quint64 base = m_passBase.load(std::memory_order_acquire);
    const auto consumed = sf_count_t(m_consumed.load(std::memory_order_relaxed) - base);
    // Only the first pass starts where the play started; the others where the loop does.
    sf_count_t frame = base == 0 ? m_startFrame : m_loopStart;
    if (m_deviceRate == m_fileRate)
        frame += consumed;
    else if (m_deviceRate > 0)
        frame += consumed * m_fileRate / m_deviceRate;
    return std::min(frame, m_frames);
}

// --- Audio callback

void PlayProgress::passEnded(quint64 at)
{
    m_passBase.store(at, std::memory_order_release);
    m_passCount.fetch_add(1, std::memory_order_release);
}

void PlayProgress::end()
{
    m_state.store(PlayState::Ended, std::memory_order_release);
    m_endCount.fetch_add(1, std::memory_order_release);
}
