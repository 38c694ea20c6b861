// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/SourceDecoder.h"

#include "platform/audio/libraries/LibraryMessage.h"
#include "platform/audio/libraries/SdlLibrary.h"
#include "platform/audio/player/AudioRing.h"
#include "platform/audio/player/FileMarks.h"
#include "platform/audio/wav/WavStream.h"
#include "platform/errors/Exception.h"
#include "platform/names/NativeName.h"

#include <QFileInfo>

#include <algorithm>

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

bool fitsFile(const FileMarks &marks, sf_count_t frames)
{
    return marks.loopEnd >= 0 && marks.loopStart >= 0 && marks.loopStart <= marks.loopEnd
        && marks.loopEnd < frames;
}

} // namespace

SourceDecoder::SourceDecoder(std::unique_ptr<WavStream> stream, const FileMarks &marks)
    : m_lengthMs(stream->lengthMs())
    , m_frames(stream->frames())
    , m_fileRate(stream->sampleRate())
    , m_fileChannels(stream->channels())
    , m_path(stream->path())
    , m_hasLoop(fitsFile(marks, m_frames))
    , m_loopStart(m_hasLoop ? marks.loopStart : 0)
    , m_loopEnd(m_hasLoop ? marks.loopEnd : -1)
    , m_stream(std::move(stream))
{
}

SourceDecoder::~SourceDecoder() = default;

// --- Whoever holds the turn: the opening thread, the user-interface thread or the decoder

bool SourceDecoder::prepare(const SDL_AudioSpec &device)
{
    if (m_ring && sameFormat(device, m_deviceFormat))
        return false;
    SdlAudioStream converter;
    if (m_fileRate != device.freq || m_fileChannels != device.channels || device.format != kFloat) {
        converter.reset(SdlLibrary::get().SDL_NewAudioStream(kFloat, Uint8(m_fileChannels),
            m_fileRate, device.format, device.channels, device.freq));
        if (!converter) {
            const QString reason = sdlErrorText();
            throw EMCIDeviceError(
                QStringLiteral("Cannot play \"%1\": the sound device cannot take its format (%2)")
                    .arg(NativeName::forDisplay(QFileInfo(m_path).fileName()), reason));
        }
    }
    m_converter = std::move(converter);
    m_decodeBuffer.assign(
        m_converter ? std::size_t(kBlockFrames) * std::size_t(m_fileChannels) : 0, 0.0f);
    const std::size_t ringFrames = std::max({ kRingFrames,
        std::size_t(device.freq) / kRingSecondsDivisor, std::size_t(device.samples) * 4 });
    m_ring = std::make_unique<AudioRing>(ringFrames, device.channels);
    m_deviceFormat = device;
    m_flushed = false;
    m_primed = false;
    m_decodeDone.store(false, std::memory_order_relaxed);
    return true;
}

bool SourceDecoder::reopen()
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

std::unique_ptr<WavStream> SourceDecoder::takeFile()
{
    return std::move(m_stream);
}

void SourceDecoder::prime()
{
    m_primed = false;
    if (m_frames <= 0 || !m_ring || !restartAt(0))
        return;
    m_primedLooping = looping();
    // As much as a play reads before its first sound.
    decode(m_ring->capacity() / 2, nullptr);
    m_primed = true;
}

bool SourceDecoder::startPlayAt(sf_count_t from)
{
    const bool primed = m_primed && from == 0 && m_primedLooping == looping();
    m_primed = false;
    // Half the ring (0.19 s at 44.1 kHz), read here in well under a millisecond: the
    // callback then has sound for many periods even when a busy machine is slow to run the
    // decoder thread, which fills the rest.
    return primed || refillFrom(from);
}

bool SourceDecoder::refillFrom(sf_count_t frame)
{
    if (!restartAt(frame))
        return false;
    decode(m_ring->capacity() / 2, nullptr);
    return true;
}

void SourceDecoder::topUp(const std::atomic<PlayState> &state)
{
    decode(m_ring->capacity(), &state);
}

bool SourceDecoder::restartAt(sf_count_t frame)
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

sf_count_t SourceDecoder::readPass(float *target, sf_count_t frames)
{
    // While looping, a pass that reaches the sampler's loop ends after its last frame; a
    // pass sought past it plays on to the file's end.
    if (m_hasLoop && m_passFrom <= m_loopEnd && looping()) {
        const sf_count_t left = m_loopEnd + 1 - (m_passFrom + m_passRead);
        if (left <= 0)
            return 0;
        frames = std::min(frames, left);
    }
    return m_stream->read(target, frames);
}

SourceDecoder::Read SourceDecoder::readFile(float *target, sf_count_t frames, sf_count_t *got)
{
    *got = readPass(target, frames);
    if (*got == 0) {
        // Nothing from the very start: the file was cut to nothing since it was opened.
        // Playing it again would only end again at once, a loop for ever.
        if (m_passRead == 0 && m_passFrom == 0)
            m_exhausted = true;
        if (!looping() || m_passRead == 0)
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

bool SourceDecoder::wrapToStart()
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

std::size_t SourceDecoder::decode(
    std::size_t deviceFrames, const std::atomic<PlayState> *whilePlaying)
{
    std::size_t added = 0;
    while (added < deviceFrames && !m_decodeDone.load(std::memory_order_relaxed)) {
        // A play stopped or closed meanwhile needs no more of the file: every block read
        // for nothing is one more chance to block on a stuck file system.
        if (m_abandoned.load(std::memory_order_relaxed)
            || (whilePlaying
                && whilePlaying->load(std::memory_order_acquire) != PlayState::Playing))
            break;
        std::size_t room = 0;
        float *target = m_ring->writeSpan(&room);
        room = std::min(room, deviceFrames - added);
        if (room == 0)
            break;
        const bool more = m_converter ? decodeConverted(target, room, &added)
                                      : decodeDirect(target, room, &added);
        if (!more)
            break;
    }
    return added;
}

bool SourceDecoder::decodeDirect(float *target, std::size_t room, std::size_t *added)
{
    sf_count_t got = 0;
    const Read read = readFile(target, std::min<sf_count_t>(sf_count_t(room), kBlockFrames), &got);
    if (read == Read::Later)
        return false;
    if (read == Read::End) {
        m_decodeDone.store(true, std::memory_order_release);
        return false;
    }
    m_ring->commit(std::size_t(got));
    m_committed += quint64(got);
    *added += std::size_t(got);
    return true;
}

bool SourceDecoder::decodeConverted(float *target, std::size_t room, std::size_t *added)
{
    const SdlLibrary &sdl = SdlLibrary::get();
    const std::size_t deviceFrameBytes = std::size_t(m_deviceFormat.channels) * sizeof(float);
    int got = 0;
    const int available = sdl.SDL_AudioStreamAvailable(m_converter.get());
    if (std::size_t(available) >= deviceFrameBytes) {
        const std::size_t want = std::min(room, std::size_t(available) / deviceFrameBytes);
        got = sdl.SDL_AudioStreamGet(m_converter.get(), target, int(want * deviceFrameBytes));
    }
    if (got > 0) {
        m_ring->commit(std::size_t(got) / deviceFrameBytes);
        m_committed += quint64(got) / deviceFrameBytes;
        *added += std::size_t(got) / deviceFrameBytes;
        return true;
    }
    if (got < 0 || m_flushed) {
        m_decodeDone.store(true, std::memory_order_release);
        return true; // the loop ends on the flag
    }
    sf_count_t read = 0;
    const Read result = readFile(m_decodeBuffer.data(), kBlockFrames, &read);
    if (result == Read::Later)
        return false;
    const int bytes = int(read * m_fileChannels * sf_count_t(sizeof(float)));
    if (result == Read::End
        || sdl.SDL_AudioStreamPut(m_converter.get(), m_decodeBuffer.data(), bytes) != 0) {
        sdl.SDL_AudioStreamFlush(m_converter.get());
        m_flushed = true;
    }
    return true;
}

// --- The audio callback

// The callback reads the ring without the turn: prepare() replaces it only while no play
// is under way, and the callback looks at it only once the source's play state has said,
// with acquire order, that one is. The ring's own counters order the frames themselves.
AudioRing &SourceDecoder::ringWhilePlaying() NO_THREAD_SAFETY_ANALYSIS
{
    return *m_ring;
}
