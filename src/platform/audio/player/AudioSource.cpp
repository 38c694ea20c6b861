// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/AudioSource.h"

#include "platform/audio/player/AudioRing.h"
#include "platform/audio/player/DeviceAccess.h"
#include "platform/audio/player/DeviceLock.h"
#include "platform/audio/player/HeldTurn.h"
#include "platform/audio/wav/WavStream.h"
#include "platform/errors/Exception.h"
#include "platform/threads/MutexLocker.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

AudioSource::AudioSource(std::unique_ptr<WavStream> stream, DeviceAccess &device,
    const SDL_AudioSpec &format, Sinks sinks, const FileMarks &marks)
    : m_device(device)
    , m_cues(marks.cues)
    , m_notices(std::move(sinks))
    , m_decoder(std::move(stream), marks)
    , m_progress(
          m_decoder.frames(), m_decoder.fileRate(), m_decoder.lengthMs(), m_decoder.loopStart())
{
    HeldTurn turn(m_decoder); // nobody else has the source yet
    m_decoder.prepare(format);
    m_progress.setDeviceRate(format.freq);
    m_fade = SeekFade::lasting(kSeekFade, format.freq, format.channels);
}

AudioSource::~AudioSource() = default;

// --- The opening thread

void AudioSource::prime()
{
    MutexLocker lock(m_mutex);
    m_decoding.waitDown(lock); // down: nobody else has the source yet
    if (m_closed)
        return;
    // Read as the decoder reads, without the mutex.
    m_decoding.raise();
    lock.unlock();
    {
        HeldTurn turn(m_decoder);
        m_decoder.prime();
    }
    lock.lock();
    m_decoding.lower();
}

// --- User-interface thread

void AudioSource::play()
{
    MutexLocker lock(m_mutex);
    SourceNotices::Due due = takeDue();
    bool started = false;
    // Only while the decoder reads this very file, one block on a working disk; a read that
    // takes longer may never return, and would hang this play too.
    if (!m_closed && m_decoding.waitDown(lock, kTurnWait)) {
        HeldTurn turn(m_decoder);
        if (isPlaying())
            ++due.ends; // the play under way goes on on behalf of this one, which it replaces
        else
            started = startPlay();
    }
    lock.unlock();
    due.send(Delivery::Queued);
    if (started)
        m_device.wakeDecoder();
}

bool AudioSource::startPlay()
{
    // From here on only this thread could start a play, so the state stays as it was.
    if (m_decoder.gaveNothing() || frames() <= 0)
        return false;
    if (!m_decoder.hasFile() && !m_decoder.reopen())
        return false;
    std::optional<SeekFade> fade;
    try {
        // A no-op unless the device changed since the open.
        const SDL_AudioSpec format = m_device.deviceFormat();
        if (m_decoder.prepare(format)) {
            m_progress.setDeviceRate(format.freq);
            fade = SeekFade::lasting(kSeekFade, format.freq, format.channels);
        }
    } catch (const EMCIDeviceError &) {
        return false; // a play refused after a successful open raises nothing
    }
    const sf_count_t from = m_progress.resumeFrame();
    if (!m_decoder.startPlayAt(from))
        return false;
    DeviceLock deviceLock(m_device);
    if (fade)
        std::swap(m_fade, *fade); // the old buffers go once the callback may run again
    m_fade.reset(); // a play starts on the file's own first sample
    m_progress.start(from);
    return true;
}

bool AudioSource::seek(sf_count_t frame)
{
    MutexLocker lock(m_mutex);
    SourceNotices::Due due = takeDue();
    bool tried = false;
    bool moved = false;
    if (!m_closed && frames() > 0 && isPlaying() && m_decoding.waitDown(lock, kTurnWait)) {
        HeldTurn turn(m_decoder);
        tried = true;
        moved = moveTo(std::clamp<sf_count_t>(frame, 0, frames() - 1), &due);
    }
    lock.unlock();
    due.send(Delivery::Queued);
    if (tried)
        m_device.wakeDecoder();
    return moved;
}

bool AudioSource::moveTo(sf_count_t frame, SourceNotices::Due *due)
{
    if (!m_decoder.hasFile())
        return false;
    {
        DeviceLock deviceLock(m_device);
        // The callback may have ended the play since the caller looked.
        if (!isPlaying())
            return false;
        // The callback plays the fade-out meanwhile and leaves the ring alone, so it can
        // be emptied and filled from the new place, as a play does.
        m_fade.hold(m_decoder.ring());
    }
    const bool moved = m_decoder.refillFrom(frame);
    DeviceLock deviceLock(m_device);
    if (moved) {
        m_progress.restart(frame);
        m_fade.land();
        return true;
    }
    // Where the file stands now nobody knows: the play cannot go on.
    m_fade.abandon();
    m_progress.stopAt(frame);
    ++due->ends;
    return false;
}

void AudioSource::stop()
{
    MutexLocker lock(m_mutex);
    SourceNotices::Due due = takeDue();
    {
        DeviceLock deviceLock(m_device);
        if (m_progress.stop())
            ++due.ends;
    }
    lock.unlock();
    due.send(Delivery::Queued);
}

void AudioSource::rewind()
{
    stop();
    MutexLocker lock(m_mutex);
    m_progress.stopAt(0); // also from the end of a play
}

bool AudioSource::close()
{
    MutexLocker lock(m_mutex);
    bool wasPlaying = false;
    {
        DeviceLock deviceLock(m_device);
        wasPlaying = m_progress.stopAny();
    }
    SourceNotices::Due due = takeDue();
    if (wasPlaying)
        ++due.ends;
    m_notices.drop();
    m_closed = true;
    // The file is not closed here: closing a descriptor can block on a stuck file system
    // too. The decoder closes it.
    m_decoder.abandon();
    const bool reading = m_decoding.raised();
    lock.unlock();
    due.send(Delivery::Queued);
    return reading;
}

void AudioSource::postEndedPlays()
{
    MutexLocker lock(m_mutex);
    const SourceNotices::Due due = takeDue();
    lock.unlock();
    // This runs from the event loop already: the notices need no second trip through it.
    due.send(Delivery::Now);
}

SourceNotices::Due AudioSource::takeDue()
{
    return m_notices.take(m_progress.passes(), m_progress.ends());
}

// --- Decoder thread

void AudioSource::service()
{
    // Closed after the lock is let go, on this thread.
    std::unique_ptr<WavStream> finished;
    MutexLocker lock(m_mutex);
    if (m_decoding.raised())
        return; // another decoder thread reads it (one that was stuck, say)
    {
        HeldTurn turn(m_decoder);
        finished = finishedFile();
        if (finished || !m_decoder.hasFile() || !isPlaying())
            return;
    }
    m_decoding.raise();
    lock.unlock();
    {
        // The decoding flag, set above under the lock, gives this thread the turn.
        HeldTurn turn(m_decoder);
        m_decoder.topUp(m_progress.stateForDecoder());
    }
    lock.lock();
    m_decoding.lower();
    HeldTurn turn(m_decoder);
    finished = finishedFile();
}

std::unique_ptr<WavStream> AudioSource::finishedFile()
{
    // A one-shot play has no more use for its file once it has ended.
    if (m_closed || m_progress.state() == PlayState::Ended)
        return m_decoder.takeFile();
    return nullptr;
}

// --- Audio callback

std::size_t AudioSource::render(float *out, std::size_t frames, Wants *wants)
{
    if (!isPlaying())
        return 0;
    AudioRing &ring = m_decoder.ringWhilePlaying();
    PassBoundaries &passEnds = m_decoder.passEnds();
    const std::size_t channels = std::size_t(ring.channels());
    std::size_t done = m_fade.takeOut(out, frames);
    if (m_fade.holding())
        return done; // the ring is being filled from the new place
    while (done < frames) {
        // The frames first, then the pass ends: the decoder puts a pass's end in the queue
        // before the frames of the next pass in the ring, so every end among the frames
        // seen here is seen too.
        const std::size_t available = ring.readable();
        std::uint64_t passEnd = 0;
        const bool wrapped = passEnds.peek(&passEnd);
        const quint64 consumed = m_progress.consumed();
        std::size_t want = std::min(frames - done, available);
        const bool reachesEnd = wrapped && (passEnd <= consumed || passEnd - consumed <= want);
        if (reachesEnd)
            want = passEnd > consumed ? std::size_t(passEnd - consumed) : 0;
        const std::size_t got = ring.read(out + done * channels, want);
        m_fade.fadeIn(out + done * channels, got);
        m_progress.consume(got);
        done += got;
        if (!reachesEnd)
            break; // all there is, or all that was asked for
        passEnds.pop();
        if (!m_decoder.looping()) {
            // Looping was turned off during this pass: it is the last one, and what the
            // decoder put in the ring after it is never heard.
            endPlay(wants);
            return done;
        }
        m_progress.passEnded(consumed + got);
        wants->notice = true;
    }
    // The decoder commits its last frames and only then raises the flag (release). The
    // first look at the ring came before this acquire load, so it may have missed frames
    // committed just before the flag went up: only the second look, ordered after the
    // flag, can tell that the device really has taken the file's last frame. Without it a
    // play could end with up to a block of its end unheard.
    if (ring.readable() == 0 && m_decoder.decodedToEnd() && ring.readable() == 0)
        endPlay(wants);
    else if (ring.readable() < ring.capacity() / 2 && !m_decoder.decodedToEnd())
        wants->decoding = true;
    return done;
}

void AudioSource::endPlay(Wants *wants)
{
    m_progress.end();
    wants->notice = true;
    wants->decoding = true; // to let go of the file
}
