// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/libraries/SdlHandles.h"
#include "platform/audio/player/PassBoundaries.h"
#include "platform/audio/player/PlayState.h"
#include "platform/threads/ThreadSafety.h"

#include <QString>
#include <QtGlobal>

#include <SDL_audio.h>
#include <sndfile.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class AudioRing;
struct FileMarks;
class WavStream;

/// The writing side of a source: its open file, the converter to the device's format and
/// the ring's producer end, with the bookkeeping of the passes a looping play wraps.
///
/// The object is itself the decode turn as the thread-safety analysis knows it: the right
/// to use all of this, taken through HeldTurn. One thread holds it at a time: the decoder
/// thread while it reads, without the source's mutex, so that a read that blocks on a
/// stuck file system holds nobody up; the opening thread while it primes the source,
/// before anyone else has it; or the user-interface thread, under the source's mutex,
/// while the decoder is not reading. What keeps them apart is the source's "decoding"
/// flag, set and looked at under its mutex.
///
/// The audio callback reads the ring's other end, the pass ends and the end-of-file flag
/// through the atomics they are made of, never the turn.
class CAPABILITY("decode turn") SourceDecoder {
public:
    SourceDecoder(std::unique_ptr<WavStream> stream, const FileMarks &marks);
    ~SourceDecoder();

    SourceDecoder(const SourceDecoder &) = delete;
    SourceDecoder &operator=(const SourceDecoder &) = delete;

    // --- Fixed when made: any thread.
    sf_count_t frames() const { return m_frames; }
    int fileRate() const { return m_fileRate; }
    qint32 lengthMs() const { return m_lengthMs; }
    /// Where every pass of a looping play but the first starts.
    sf_count_t loopStart() const { return m_loopStart; }

    // --- Any thread.
    void setLooping(bool looping) { m_looping.store(looping, std::memory_order_release); }
    bool looping() const { return m_looping.load(std::memory_order_acquire); }
    /// Stops a read under way at its next block: the file is no longer wanted.
    void abandon() { m_abandoned.store(true, std::memory_order_relaxed); }

    // --- The turn, taken through HeldTurn only.
    void take() ACQUIRE() { }
    void giveBack() RELEASE() { }

    // --- Whoever holds the turn.

    /// Builds the ring and converter for the output format @p device; false when they were
    /// built for it already. Raises EMCIDeviceError when SDL cannot convert the file to it.
    /// Only while no play is under way: the callback reads the ring.
    bool prepare(const SDL_AudioSpec &device) REQUIRES(this);
    /// Whether the file is open (the end of a play lets go of it).
    bool hasFile() const REQUIRES(this) { return bool(m_stream); }
    /// The ring, for a seek's fade to take what the callback was about to play while the
    /// device lock keeps the callback out.
    AudioRing &ring() REQUIRES(this) { return *m_ring; }
    /// Opens the file again after the end of a play let go of it; false when it cannot be,
    /// or no longer has the format the converter was built for.
    bool reopen() REQUIRES(this);
    /// Gives up the file, for the caller to close outside every lock.
    std::unique_ptr<WavStream> takeFile() REQUIRES(this);
    /// Reads the start of the file into the ring, so that a first play from the start
    /// reads nothing. May block as long as the file system does.
    void prime() REQUIRES(this);
    /// A file that gave nothing from its start: a play would only end again at once. The
    /// first play, which prime() read for, ends as any play does.
    bool gaveNothing() const REQUIRES(this) { return m_exhausted && !m_primed; }
    /// Readies the ring for a play from @p from: what prime() read when it fits, else half
    /// a ring read from there. False when the file cannot get there.
    bool startPlayAt(sf_count_t from) REQUIRES(this);
    /// Empties the ring and fills half of it from @p frame (a seek). False when the file
    /// cannot get there.
    bool refillFrom(sf_count_t frame) REQUIRES(this);
    /// Tops the ring up for as long as @p state says a play is under way.
    void topUp(const std::atomic<PlayState> &state) REQUIRES(this);

    // --- The audio callback, while a play is under way.
    AudioRing &ringWhilePlaying();
    PassBoundaries &passEnds() { return m_passEnds; }
    /// The last frame of the file is in the ring.
    bool decodedToEnd() const { return m_decodeDone.load(std::memory_order_acquire); }

private:
    enum class Read { Frames, Later, End };

    bool restartAt(sf_count_t frame) REQUIRES(this);
    sf_count_t readPass(float *target, sf_count_t frames) REQUIRES(this);
    Read readFile(float *target, sf_count_t frames, sf_count_t *got) REQUIRES(this);
    bool wrapToStart() REQUIRES(this);
    std::size_t decode(std::size_t deviceFrames, const std::atomic<PlayState> *whilePlaying)
        REQUIRES(this);
    bool decodeDirect(float *target, std::size_t room, std::size_t *added) REQUIRES(this);
    bool decodeConverted(float *target, std::size_t room, std::size_t *added) REQUIRES(this);

    // Fixed at construction.
    const qint32 m_lengthMs;
    const sf_count_t m_frames;
    const int m_fileRate;
    const int m_fileChannels;
    // Where the file was opened, to open it again for a play after it was let go of.
    const QString m_path;
    // The sampler's loop a looping play wraps from its end to its start; without one, from
    // the file's end to 0.
    const bool m_hasLoop;
    const sf_count_t m_loopStart;
    const sf_count_t m_loopEnd;

    // Null once the file is let go of.
    std::unique_ptr<WavStream> m_stream GUARDED_BY(this);
    // Null when the file already is in the device's format.
    SdlAudioStream m_converter GUARDED_BY(this);
    std::vector<float> m_decodeBuffer GUARDED_BY(this);
    bool m_flushed GUARDED_BY(this) = false; // the converter has been told the file's end
    // The file frame the pass being decoded started from.
    sf_count_t m_passFrom GUARDED_BY(this) = 0;
    // File frames read in the pass being decoded.
    sf_count_t m_passRead GUARDED_BY(this) = 0;
    quint64 m_fedFrames GUARDED_BY(this) = 0; // file frames read in this play, all passes
    quint64 m_committed GUARDED_BY(this) = 0; // device frames put into the ring in this play
    // A pass from the start gave nothing: the file is unreadable.
    bool m_exhausted GUARDED_BY(this) = false;
    // The ring holds the file's start as prime() read it, and no play has used it yet.
    bool m_primed GUARDED_BY(this) = false;
    bool m_primedLooping GUARDED_BY(this) = false; // what prime() took the looping for
    SDL_AudioSpec m_deviceFormat GUARDED_BY(this) {};
    // The same, and its reading side shared with the callback too: see ringWhilePlaying().
    std::unique_ptr<AudioRing> m_ring GUARDED_BY(this);

    // Shared with the callback and with whoever stops a play.
    std::atomic<bool> m_decodeDone { false };
    std::atomic<bool> m_looping { false };
    std::atomic<bool> m_abandoned { false };
    PassBoundaries m_passEnds; // the wraps, in device frames of this play
};
