// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/AudioSource.h"

#include "platform/audio/libraries/LibraryMessage.h"
#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioRing.h"
#include "platform/audio/player/DeviceAccess.h"
#include "platform/audio/player/DeviceLock.h"
#include "platform/audio/player/HeldTurn.h"
#include "platform/audio/wav/WavStream.h"
#include "platform/errors/Exception.h"
#include "platform/names/NativeName.h"
#include "platform/threads/MutexLocker.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// About 0.37 s at 44.1 kHz (and at least that long at any rate): enough to ride out a
// slow disk, small enough that a 3 GB file plays in a few hundred kilobytes.
constexpr std::size_t kRingFrames = 16384;
constexpr std::size_t kRingSecondsDivisor = 3;
// Frames read from the file at a time.
constexpr sf_count_t kBlockFrames = 2048;
// The file's frames as they enter the converter.
constexpr SDL_AudioFormat kFloat = AUDIO_F32SYS;

bool sameFormat(const SDL_AudioSpec &a, const SDL_AudioSpec &b)
{
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels
        && a.samples == b.samples;
}

} // namespace

AudioSource::AudioSource(
    std::unique_ptr<WavStream> stream, NoticeSink sink, NoticeSink passSink, Marks marks)
    : m_lengthMs(stream->lengthMs())
    , m_frames(stream->frames())
    , m_fileRate(stream->sampleRate())
    , m_fileChannels(stream->channels())
    , m_path(stream->path())
    , m_hasLoop(marks.loopEnd >= 0 && marks.loopStart >= 0 && marks.loopStart <= marks.loopEnd
          && marks.loopEnd < m_frames)
    , m_loopStart(m_hasLoop ? marks.loopStart : 0)
    , m_loopEnd(m_hasLoop ? marks.loopEnd : -1)
    , m_cues(std::move(marks.cues))
    , m_sink(std::move(sink))
    , m_passSink(std::move(passSink))
    , m_stream(std::move(stream))
{
}

AudioSource::~AudioSource() = default;

void AudioSource::prepare(const SDL_AudioSpec &device, const QString &fileName)
{
    MutexLocker lock(m_mutex);
    waitForTurn(lock);
    HeldTurn turn(m_turn);
    prepareFormat(device, fileName);
}

void AudioSource::prime()
{
    MutexLocker lock(m_mutex);
    waitForTurn(lock); // free: nobody else has the source yet
    if (m_closed)
        return;
    // Read as the decoder reads, without the mutex.
    m_decoding = true;
    lock.unlock();
    {
        HeldTurn turn(m_turn);
        m_primed = false;
        if (m_frames > 0 && m_ring && restartAt(0)) {
            m_primedLooping = m_looping.load(std::memory_order_acquire);
            // As much as a play reads before its first sound.
            decode(m_ring->capacity() / 2, false);
            m_primed = true;
        }
    }
    lock.lock();
    m_decoding = false;
    m_turnFree.notify_all();
}

void AudioSource::waitForTurn(MutexLocker &lock)
{
    m_turnFree.wait(lock, [this]() NO_THREAD_SAFETY_ANALYSIS { return !m_decoding; });
}

bool AudioSource::waitForTurnAWhile(MutexLocker &lock)
{
    // Only for a play of this very file, which the decoder is reading: on a working disk
    // that is one block. A read that takes longer may never return.
    return m_turnFree.wait_for(
        lock, kTurnWait, [this]() NO_THREAD_SAFETY_ANALYSIS { return !m_decoding; });
}

void AudioSource::prepareFormat(const SDL_AudioSpec &device, const QString &fileName)
{
    if (m_ring && sameFormat(device, m_deviceFormat))
        return;
    SdlAudioStream converter;
    if (m_fileRate != device.freq || m_fileChannels != device.channels || device.format != kFloat) {
        converter.reset(SdlLibrary::get().SDL_NewAudioStream(kFloat, Uint8(m_fileChannels),
            m_fileRate, device.format, device.channels, device.freq));
        if (!converter) {
            const QString reason = sdlErrorText();
            throw EMCIDeviceError(
                QStringLiteral("Cannot play \"%1\": the sound device cannot take its format (%2)")
                    .arg(NativeName::forDisplay(QFileInfo(fileName).fileName()), reason));
        }
    }
    m_converter = std::move(converter);
    m_decodeBuffer.assign(
        m_converter ? std::size_t(kBlockFrames) * std::size_t(m_fileChannels) : 0, 0.0f);
    const std::size_t ringFrames = std::max({ kRingFrames,
        std::size_t(device.freq) / kRingSecondsDivisor, std::size_t(device.samples) * 4 });
    m_ring = std::make_unique<AudioRing>(ringFrames, device.channels);
    m_fadeFrames = std::max<std::size_t>(
        1, std::size_t(device.freq) * std::size_t(kSeekFade.count()) / 1000);
    m_fadeOut.assign(m_fadeFrames * std::size_t(device.channels), 0.0f);
    m_fadeSpare.assign(m_fadeOut.size(), 0.0f);
    m_fadeOutFrames = 0;
    m_fadeOutAt = 0;
    m_deviceFormat = device;
    m_deviceRate = device.freq;
    m_flushed = false;
    m_primed = false;
    m_decodeDone.store(false, std::memory_order_relaxed);
}

bool AudioSource::reopen()
{
    std::unique_ptr<WavStream> stream;
    try {
        stream = WavStream::open(m_path);
    } catch (const EMCIDeviceError &) {
        return false; // a play refused after a successful open raises nothing
    }
    // The converter and the buffers were made for the file as it was first opened.
    if (stream->sampleRate() != m_fileRate || stream->channels() != m_fileChannels)
        return false;
    m_stream = std::move(stream);
    return true;
}

void AudioSource::play(DeviceAccess &output)
{
    MutexLocker lock(m_mutex);
    postDueEnds();
    if (m_closed)
        return;
    if (!waitForTurnAWhile(lock))
        return; // the decoder's read of this file hangs: it would hang this play too
    {
        HeldTurn turn(m_turn);
        // A file that gave nothing from its start would only end again at once; the
        // first play, which prime() read for, ends as any play does.
        if (m_exhausted && !m_primed)
            return;
        if (m_state.load(std::memory_order_acquire) == State::Playing) {
            // The play under way goes on, now on behalf of this one; the one it
            // replaces is over.
            postNotice();
            return;
        }
        // From here on only this thread could start a play, so the state stays as it was.
        if (m_frames <= 0)
            return;
        // The end of the last play let go of the file.
        if (!m_stream && !reopen())
            return;
        try {
            // A no-op unless the device changed since the open.
            prepareFormat(output.deviceFormat(), QString());
        } catch (const EMCIDeviceError &) {
            return; // a play refused after a successful open raises nothing
        }
        sf_count_t from
            = m_state.load(std::memory_order_acquire) == State::Ended ? m_frames : m_stoppedFrame;
        if (from >= m_frames)
            from = 0;
        const bool primed
            = m_primed && from == 0 && m_primedLooping == m_looping.load(std::memory_order_acquire);
        m_primed = false;
        if (!primed) {
            if (!restartAt(from))
                return;
            // Half the ring (0.19 s at 44.1 kHz), read here in well under a millisecond:
            // the callback then has sound for many periods even when a busy machine is
            // slow to run the decoder thread, which fills the rest.
            decode(m_ring->capacity() / 2, false);
        }
        DeviceLock deviceLock(output);
        m_startFrame = from;
        m_consumed.store(0, std::memory_order_relaxed);
        m_passBase.store(0, std::memory_order_relaxed);
        // A play starts on the file's own first sample, as it always did.
        m_fadeOutFrames = 0;
        m_fadeOutAt = 0;
        m_fadeInAt = m_fadeFrames;
        m_seeking = false;
        m_state.store(State::Playing, std::memory_order_release);
    }
    lock.unlock();
    output.wakeDecoder();
}

bool AudioSource::seek(DeviceAccess &output, sf_count_t frame)
{
    MutexLocker lock(m_mutex);
    postDueEnds();
    if (m_closed || m_frames <= 0 || m_state.load(std::memory_order_acquire) != State::Playing)
        return false;
    if (!waitForTurnAWhile(lock))
        return false; // the decoder's read hangs: so would the seek's
    frame = std::clamp<sf_count_t>(frame, 0, m_frames - 1);
    bool moved = false;
    {
        HeldTurn turn(m_turn);
        if (!m_stream || !m_ring)
            return false;
        {
            DeviceLock deviceLock(output);
            // The callback may have ended the play since the look above.
            if (m_state.load(std::memory_order_acquire) != State::Playing)
                return false;
            holdForSeek();
        }
        // The callback plays the fade-out meanwhile and leaves the ring alone, so it can be
        // emptied and filled from the new place, as a play does.
        moved = restartAt(frame);
        if (moved)
            decode(m_ring->capacity() / 2, false);
        DeviceLock deviceLock(output);
        if (moved) {
            m_startFrame = frame;
            m_consumed.store(0, std::memory_order_relaxed);
            m_passBase.store(0, std::memory_order_relaxed);
            m_fadeInAt = 0;
        } else {
            // Where the file stands now nobody knows: the play cannot go on.
            m_stoppedFrame = frame;
            m_fadeOutFrames = 0;
            m_state.store(State::Stopped, std::memory_order_release);
        }
        m_seeking = false;
    }
    if (!moved)
        postNotice();
    lock.unlock();
    output.wakeDecoder();
    return moved;
}

void AudioSource::holdForSeek()
{
    // What the callback was about to play: the rest of an earlier fade-out, then the ring,
    // taken as the callback would have taken it, and faded out.
    const std::size_t channels = std::size_t(m_ring->channels());
    float *next = m_fadeSpare.data();
    std::size_t taken = takeFadeOut(next, m_fadeFrames, channels);
    const std::size_t fromRing = m_ring->read(next + taken * channels, m_fadeFrames - taken);
    fadeIn(next + taken * channels, fromRing, channels);
    taken += fromRing;
    for (std::size_t at = 0; at < taken; ++at) {
        const float gain = float(taken - at - 1) / float(taken);
        for (std::size_t c = 0; c < channels; ++c)
            next[at * channels + c] *= gain;
    }
    m_fadeOut.swap(m_fadeSpare);
    m_fadeOutFrames = taken;
    m_fadeOutAt = 0;
    m_seeking = true;
}

std::size_t AudioSource::takeFadeOut(float *out, std::size_t frames, std::size_t channels)
{
    const std::size_t count = std::min(frames, m_fadeOutFrames - m_fadeOutAt);
    if (count == 0)
        return 0;
    std::memcpy(out, m_fadeOut.data() + m_fadeOutAt * channels, count * channels * sizeof(float));
    m_fadeOutAt += count;
    return count;
}

void AudioSource::fadeIn(float *frames, std::size_t count, std::size_t channels)
{
    for (std::size_t at = 0; at < count && m_fadeInAt < m_fadeFrames; ++at, ++m_fadeInAt) {
        const float gain = float(m_fadeInAt) / float(m_fadeFrames);
        for (std::size_t c = 0; c < channels; ++c)
            frames[at * channels + c] *= gain;
    }
}

void AudioSource::stop(DeviceAccess &output)
{
    MutexLocker lock(m_mutex);
    postDueEnds();
    {
        DeviceLock deviceLock(output);
        if (m_state.load(std::memory_order_acquire) != State::Playing)
            return;
        m_stoppedFrame = playingFrame();
        m_state.store(State::Stopped, std::memory_order_release);
    }
    postNotice();
}

void AudioSource::rewind(DeviceAccess &output)
{
    stop(output);
    MutexLocker lock(m_mutex);
    m_stoppedFrame = 0;
    m_state.store(State::Stopped, std::memory_order_release); // also from the end of a play
}

bool AudioSource::close(DeviceAccess &output)
{
    MutexLocker lock(m_mutex);
    bool wasPlaying = false;
    {
        DeviceLock deviceLock(output);
        wasPlaying = m_state.load(std::memory_order_acquire) == State::Playing;
        if (wasPlaying)
            m_stoppedFrame = playingFrame();
        m_state.store(State::Stopped, std::memory_order_release);
    }
    postDueEnds();
    if (wasPlaying)
        postNotice();
    m_sink = nullptr;
    m_passSink = nullptr;
    m_closed = true;
    m_abandoned.store(true, std::memory_order_relaxed);
    // The file is not closed here: closing a descriptor can block on a stuck file system
    // too. The decoder closes it.
    return m_decoding;
}

qint32 AudioSource::positionMs() const
{
    const sf_count_t frame = positionFrame();
    // The same rounding as the length, so that the end position equals it.
    if (frame <= 0 || m_fileRate <= 0)
        return 0;
    const sf_count_t seconds = frame / m_fileRate;
    const sf_count_t ms = seconds * 1000 + (frame % m_fileRate) * 1000 / m_fileRate;
    return qint32(std::min<sf_count_t>(ms, m_lengthMs));
}

sf_count_t AudioSource::positionFrame() const
{
    sf_count_t frame = m_stoppedFrame;
    switch (m_state.load(std::memory_order_acquire)) {
    case State::Ended:
        frame = m_frames; // exactly the length, so that a progress bar reads 100
        break;
    case State::Playing:
        frame = playingFrame();
        break;
    case State::Stopped:
        break;
    }
    return frame;
}

void AudioSource::postEndedPlays()
{
    MutexLocker lock(m_mutex);
    postDueEnds();
}

void AudioSource::service()
{
    // Closed after the lock is let go, on this thread.
    std::unique_ptr<WavStream> finished;
    MutexLocker lock(m_mutex);
    if (m_decoding)
        return; // another decoder thread reads it (one that was stuck, say)
    {
        HeldTurn turn(m_turn);
        finished = takeFinishedFile();
        if (finished || !m_stream || !m_ring
            || m_state.load(std::memory_order_acquire) != State::Playing)
            return;
    }
    m_decoding = true;
    lock.unlock();
    {
        // The decoding flag, set above under the lock, gives this thread the turn.
        HeldTurn turn(m_turn);
        decode(m_ring->capacity(), true);
    }
    lock.lock();
    m_decoding = false;
    m_turnFree.notify_all();
    HeldTurn turn(m_turn);
    finished = takeFinishedFile();
}

std::unique_ptr<WavStream> AudioSource::takeFinishedFile()
{
    if (m_closed || m_state.load(std::memory_order_acquire) == State::Ended)
        return std::move(m_stream);
    return nullptr;
}

std::size_t AudioSource::render(float *out, std::size_t frames, Wants *wants)
{
    if (m_state.load(std::memory_order_acquire) != State::Playing)
        return 0;
    AudioRing &ring = ringWhilePlaying();
    const std::size_t channels = std::size_t(ring.channels());
    std::size_t done = takeFadeOut(out, frames, channels);
    if (m_seeking)
        return done; // the ring is being filled from the new place
    while (done < frames) {
        // The frames first, then the pass ends: the decoder puts a pass's end in the queue
        // before the frames of the next pass in the ring, so every end among the frames
        // seen here is seen too.
        const std::size_t available = ring.readable();
        std::uint64_t passEnd = 0;
        const bool wrapped = m_passEnds.peek(&passEnd);
        const quint64 consumed = m_consumed.load(std::memory_order_relaxed);
        std::size_t want = std::min(frames - done, available);
        const bool reachesEnd = wrapped && (passEnd <= consumed || passEnd - consumed <= want);
        if (reachesEnd)
            want = passEnd > consumed ? std::size_t(passEnd - consumed) : 0;
        const std::size_t got = ring.read(out + done * channels, want);
        fadeIn(out + done * channels, got, channels);
        m_consumed.fetch_add(got, std::memory_order_relaxed);
        done += got;
        if (!reachesEnd)
            break; // all there is, or all that was asked for
        m_passEnds.pop();
        if (!m_looping.load(std::memory_order_acquire)) {
            // Looping was turned off during this pass: it is the last one, and what the
            // decoder put in the ring after it is never heard.
            endPlay(wants);
            return done;
        }
        m_passBase.store(consumed + got, std::memory_order_release);
        m_passCount.fetch_add(1, std::memory_order_release);
        wants->notice = true;
    }
    if (ring.readable() == 0 && m_decodeDone.load(std::memory_order_acquire)
        && ring.readable() == 0) {
        // The device has taken the last frame of the file.
        endPlay(wants);
    } else if (ring.readable() < ring.capacity() / 2
        && !m_decodeDone.load(std::memory_order_relaxed)) {
        wants->decoding = true;
    }
    return done;
}

// The callback reads the ring without m_mutex: prepare() replaces it only while no play
// is under way, and the callback looks at it only once m_state has said, with acquire
// order, that one is. The ring's own counters order the frames themselves.
AudioRing &AudioSource::ringWhilePlaying() NO_THREAD_SAFETY_ANALYSIS
{
    return *m_ring;
}

void AudioSource::endPlay(Wants *wants)
{
    m_state.store(State::Ended, std::memory_order_release);
    m_endCount.fetch_add(1, std::memory_order_release);
    wants->notice = true;
    wants->decoding = true; // to let go of the file
}

sf_count_t AudioSource::playingFrame() const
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

bool AudioSource::restartAt(sf_count_t frame)
{
    if (!m_stream->seek(frame))
        return false;
    m_ring->clear();
    if (m_converter)
        SdlLibrary::get().SDL_AudioStreamClear(m_converter.get());
    m_flushed = false;
    m_decodeDone.store(false, std::memory_order_relaxed);
    m_passEnds.clear();
    m_passFrom = frame;
    m_passRead = 0;
    m_fedFrames = 0;
    m_committed = 0;
    return true;
}

sf_count_t AudioSource::readPass(float *target, sf_count_t frames)
{
    // While looping, a pass that reaches the sampler's loop ends after its last frame; a
    // pass sought past it plays on to the file's end.
    if (m_hasLoop && m_passFrom <= m_loopEnd && m_looping.load(std::memory_order_acquire)) {
        const sf_count_t left = m_loopEnd + 1 - (m_passFrom + m_passRead);
        if (left <= 0)
            return 0;
        frames = std::min(frames, left);
    }
    return m_stream->read(target, frames);
}

AudioSource::Read AudioSource::readFile(float *target, sf_count_t frames, sf_count_t *got)
{
    *got = readPass(target, frames);
    if (*got == 0) {
        // Nothing from the very start: the file was cut to nothing since it was opened.
        // Playing it again would only end again at once, a loop for ever.
        if (m_passRead == 0 && m_passFrom == 0)
            m_exhausted = true;
        if (!m_looping.load(std::memory_order_acquire) || m_passRead == 0)
            return Read::End;
        if (m_passEnds.full())
            return Read::Later; // tiny file: the callback has many pass ends to play yet
        // A looping play goes on from the start in the same stream of frames, so that
        // the seam has nothing added or missing.
        if (!wrapToStart())
            return Read::End;
        *got = readPass(target, frames);
        if (*got == 0) {
            m_exhausted = true;
            return Read::End;
        }
    }
    m_passRead += *got;
    m_fedFrames += quint64(*got);
    return Read::Frames;
}

bool AudioSource::wrapToStart()
{
    if (!m_stream->seek(m_loopStart))
        return false;
    // Where this pass ends in the device's frames: exact when the file needs no
    // conversion, the converter's ratio of the frames fed otherwise.
    const quint64 end = m_converter
        ? m_fedFrames * quint64(m_deviceFormat.freq) / quint64(m_fileRate)
        : m_committed;
    m_passEnds.push(end);
    m_passFrom = m_loopStart;
    m_passRead = 0;
    return true;
}

std::size_t AudioSource::decode(std::size_t deviceFrames, bool whilePlaying)
{
    const std::size_t deviceFrameBytes = std::size_t(m_deviceFormat.channels) * sizeof(float);
    std::size_t added = 0;
    while (added < deviceFrames && !m_decodeDone.load(std::memory_order_relaxed)) {
        // A play stopped or closed meanwhile needs no more of the file: every block read
        // for nothing is one more chance to block on a stuck file system.
        if (m_abandoned.load(std::memory_order_relaxed)
            || (whilePlaying && m_state.load(std::memory_order_acquire) != State::Playing))
            break;
        std::size_t room = 0;
        float *target = m_ring->writeSpan(&room);
        room = std::min(room, deviceFrames - added);
        if (room == 0)
            break;
        if (!m_converter) {
            sf_count_t got = 0;
            const Read read
                = readFile(target, std::min<sf_count_t>(sf_count_t(room), kBlockFrames), &got);
            if (read == Read::Later)
                break;
            if (read == Read::End) {
                m_decodeDone.store(true, std::memory_order_release);
                break;
            }
            m_ring->commit(std::size_t(got));
            m_committed += quint64(got);
            added += std::size_t(got);
            continue;
        }
        int got = 0;
        const int available = SdlLibrary::get().SDL_AudioStreamAvailable(m_converter.get());
        if (std::size_t(available) >= deviceFrameBytes) {
            const std::size_t want = std::min(room, std::size_t(available) / deviceFrameBytes);
            got = SdlLibrary::get().SDL_AudioStreamGet(
                m_converter.get(), target, int(want * deviceFrameBytes));
        }
        if (got > 0) {
            m_ring->commit(std::size_t(got) / deviceFrameBytes);
            m_committed += quint64(got) / deviceFrameBytes;
            added += std::size_t(got) / deviceFrameBytes;
        } else if (got < 0 || m_flushed) {
            m_decodeDone.store(true, std::memory_order_release);
        } else {
            sf_count_t read = 0;
            const Read result = readFile(m_decodeBuffer.data(), kBlockFrames, &read);
            if (result == Read::Later)
                break;
            const int bytes = int(read * m_fileChannels * sf_count_t(sizeof(float)));
            if (result == Read::End
                || SdlLibrary::get().SDL_AudioStreamPut(
                       m_converter.get(), m_decodeBuffer.data(), bytes)
                    != 0) {
                SdlLibrary::get().SDL_AudioStreamFlush(m_converter.get());
                m_flushed = true;
            }
        }
    }
    return added;
}

void AudioSource::postDueEnds()
{
    // A pass ends before the play it belongs to.
    const quint32 passes = m_passCount.load(std::memory_order_acquire);
    while (m_passesPosted != passes) {
        ++m_passesPosted;
        if (m_passSink)
            m_passSink();
    }
    const quint32 ends = m_endCount.load(std::memory_order_acquire);
    while (m_endsPosted != ends) {
        ++m_endsPosted;
        postNotice();
    }
}

void AudioSource::postNotice()
{
    if (m_sink)
        m_sink();
}
