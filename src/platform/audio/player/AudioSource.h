// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/libraries/SdlHandles.h"
#include "platform/audio/player/DecodeTurn.h"
#include "platform/audio/player/PassBoundaries.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

#include <QString>
#include <QtGlobal>

#include <SDL_audio.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class AudioRing;
class DeviceAccess;
class MutexLocker;
class WavStream;

/// What the file says about how it is to be played, beside its sound.
struct FileMarks {
    /// A sampler's forward loop, its last frame included (loopStart <= loopEnd <
    /// frames); a negative loopEnd: none, and a looping play repeats the whole file.
    sf_count_t loopStart = 0;
    sf_count_t loopEnd = -1;
    /// Frames the file marks, sorted, each inside the file.
    std::vector<qint64> cues;
};

/// One open WAV file on the output device: its decoder pipeline and its play state.
///
/// Three threads meet here. The user-interface thread plays, stops, rewinds, closes and
/// posts the notices; the output's decoder thread (service()) reads the file, converts it
/// to the device's format and fills the ring; the audio callback (render()) only copies
/// from the ring.
/// The file is never read, sought in or closed under m_mutex: the decoder takes the file
/// (the decode turn) under the mutex, lets go of the mutex while it reads, and gives the
/// turn back under it. So a read that blocks on a stuck file system (a dead network
/// mount, a card that stopped answering) holds up neither a stop nor a close: they only
/// change the state and leave the file to the decoder, which closes it once the read
/// returns. The thread that opens the file reads its start (prime()) before the source is
/// shared. The user-interface thread reads the file only for a later play of its own, and
/// waits for the turn to do it at most kTurnWait, since a read under way may never return. The
/// callback shares the ring and the state with both through atomics, and the state changes only
/// while the UI thread holds the device lock, so the callback never sees a half-made change. Lock
/// order: m_mutex, then the device lock. The callback takes neither.
///
/// A looping play never ends between passes: the decoder wraps the file to its start
/// itself, so that the last frame of a pass is followed by the first of the next in the
/// very same device period, and the callback counts the passes from where they end. A file
/// with a sampler's forward loop is wrapped from the loop's end to its start instead: the
/// first pass plays the head, each later one the loop.
///
/// A seek moves a play under way without a click: the callback fades out what it was about
/// to play (kSeekFade), then fades the new place in over as long, after which the samples
/// are the file's own again.
class AudioSource {
public:
    /// How long a play waits for a decoder that reads the file: a block on a working disk
    /// takes well under a millisecond.
    static constexpr std::chrono::milliseconds kTurnWait { 50 };

    /// Called once per play that ends or is cut short, on the UI thread with m_mutex held.
    /// It must only post (never run) the notice.
    using NoticeSink = std::function<void()>;

    /// How long a seek's fade-out, and then its fade-in, lasts.
    static constexpr std::chrono::milliseconds kSeekFade { 5 };

    using Marks = FileMarks;

    /// @p passSink, when set, is called like @p sink once per pass of a looping play that
    /// has been played to its end while the sound goes on.
    AudioSource(std::unique_ptr<WavStream> stream, NoticeSink sink, NoticeSink passSink = {},
        Marks marks = {});
    ~AudioSource();

    AudioSource(const AudioSource &) = delete;
    AudioSource &operator=(const AudioSource &) = delete;

    // User-interface thread.

    /// Builds the ring and converter for the output format @p device. Raises EMCIDeviceError when
    /// SDL cannot convert the file to it.
    void prepare(const SDL_AudioSpec &device, const QString &fileName) EXCLUDES(m_mutex);
    /// Reads the start of the file into the ring, so that a first play from the start
    /// reads nothing. Made by the thread that opens the file, before anyone else has the
    /// source: it may block as long as the file system does.
    void prime() EXCLUDES(m_mutex);
    /// Plays from the current position to the end (from the start when at the end).
    /// A play under way goes on and the one it replaces is notified as cut short. A file
    /// without frames, or one that cannot seek, is not played and sends no notice. The
    /// file let go of at the end of the last play is opened again. While the decoder reads
    /// this file, waits at most kTurnWait for it, and plays nothing if its read goes on
    /// longer (a file system that stopped answering).
    void play(DeviceAccess &output) EXCLUDES(m_mutex);
    /// Stops a play under way, keeping the position; its notice follows.
    void stop(DeviceAccess &output) EXCLUDES(m_mutex);
    /// Moves a play under way to @p frame (clamped into the file), keeping its looping; the
    /// device goes on from exactly that frame after a fade. Does nothing, and returns
    /// false, when nothing plays or the decoder's read of this file takes longer than
    /// kTurnWait (as play() does). A file that cannot get there stops, as stop() does.
    bool seek(DeviceAccess &output, sf_count_t frame) EXCLUDES(m_mutex);
    /// Stops, and goes back to the start.
    void rewind(DeviceAccess &output) EXCLUDES(m_mutex);
    /// Whether a play goes on from the start when it reaches the end. Any thread; a play
    /// under way takes it at its next end.
    void setLooping(bool looping) { m_looping.store(looping, std::memory_order_release); }
    /// Ends for good: a play under way is cut short (and notified), notices not yet sent
    /// are sent and no notice is posted after this returns. Never waits for the file: the
    /// next service() closes it, or the one under way once its read returns. Returns
    /// whether the decoder is reading this file now (and may be stuck in the read).
    bool close(DeviceAccess &output) EXCLUDES(m_mutex);

    /// Posts the notices of passes and plays the callback has seen to their end.
    void postEndedPlays() EXCLUDES(m_mutex);
    /// Passes of looping plays that have been played to their end since the open.
    quint32 passes() const { return m_passCount.load(std::memory_order_acquire); }

    bool isPlaying() const { return m_state.load(std::memory_order_acquire) == State::Playing; }
    qint32 positionMs() const;
    /// The frame sounding now, within the file: within the loop once a pass has wrapped.
    sf_count_t positionFrame() const;
    qint32 lengthMs() const { return m_lengthMs; }
    sf_count_t frames() const { return m_frames; }
    const std::vector<qint64> &cues() const { return m_cues; }

    // Decoder thread.

    /// Tops the ring up while a play is under way; closes the file once the source is
    /// closed or its play has ended (a one-shot play has no more use for it, and an open
    /// file keeps a card or a stick from being unmounted). Returns at once when another
    /// thread reads this file.
    void service() EXCLUDES(m_mutex);

    // Audio callback, under the device lock.

    /// What the callback asks for once it has rendered its sources.
    struct Wants {
        bool decoding = false; // the decoder thread should top a ring up
        bool notice = false; // a play or a pass has ended: the UI thread should post it
    };
    /// Copies up to @p frames frames to @p out and returns how many; the caller silences
    /// the rest.
    std::size_t render(float *out, std::size_t frames, Wants *wants);

private:
    enum class State { Stopped, Playing, Ended };
    enum class Read { Frames, Later, End };

    sf_count_t playingFrame() const;
    AudioRing &ringWhilePlaying();
    void waitForTurn(MutexLocker &lock) REQUIRES(m_mutex);
    bool waitForTurnAWhile(MutexLocker &lock) REQUIRES(m_mutex);
    void prepareFormat(const SDL_AudioSpec &device, const QString &fileName)
        REQUIRES(m_mutex, m_turn);
    bool reopen() REQUIRES(m_mutex, m_turn);
    std::unique_ptr<WavStream> takeFinishedFile() REQUIRES(m_mutex, m_turn);
    bool restartAt(sf_count_t frame) REQUIRES(m_turn);
    void holdForSeek() REQUIRES(m_turn);
    std::size_t takeFadeOut(float *out, std::size_t frames, std::size_t channels);
    void fadeIn(float *frames, std::size_t count, std::size_t channels);
    sf_count_t readPass(float *target, sf_count_t frames) REQUIRES(m_turn);
    std::size_t decode(std::size_t deviceFrames, bool whilePlaying) REQUIRES(m_turn);
    Read readFile(float *target, sf_count_t frames, sf_count_t *got) REQUIRES(m_turn);
    bool wrapToStart() REQUIRES(m_turn);
    void endPlay(Wants *wants);
    void postDueEnds() REQUIRES(m_mutex);
    void postNotice() REQUIRES(m_mutex);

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
    const std::vector<qint64> m_cues;

    // Shared by the user-interface thread and the decoder threads.
    Mutex m_mutex;
    // Held by a decoder thread while it reads this file without m_mutex.
    bool m_decoding GUARDED_BY(m_mutex) = false;
    // The turn is free again (m_decoding went false).
    std::condition_variable_any m_turnFree;
    bool m_closed GUARDED_BY(m_mutex) = false;
    NoticeSink m_sink GUARDED_BY(m_mutex);
    NoticeSink m_passSink GUARDED_BY(m_mutex);
    quint32 m_endsPosted GUARDED_BY(m_mutex) = 0;
    quint32 m_passesPosted GUARDED_BY(m_mutex) = 0;
    // Set on close, so that a decoder that reads on stops at its next block.
    std::atomic<bool> m_abandoned { false };

    // The file and the writing side of the ring: used by whoever has the decode turn.
    DecodeTurn m_turn;
    // Null once the source is closed, or once its last play has ended.
    std::unique_ptr<WavStream> m_stream GUARDED_BY(m_turn);
    // Null when the file already is in the device's format.
    SdlAudioStream m_converter GUARDED_BY(m_turn);
    std::vector<float> m_decodeBuffer GUARDED_BY(m_turn);
    bool m_flushed GUARDED_BY(m_turn) = false; // the converter has been told the file's end
    // The file frame the pass being decoded started from.
    sf_count_t m_passFrom GUARDED_BY(m_turn) = 0;
    // File frames read in the pass being decoded.
    sf_count_t m_passRead GUARDED_BY(m_turn) = 0;
    quint64 m_fedFrames GUARDED_BY(m_turn) = 0; // file frames read in this play, all passes
    quint64 m_committed GUARDED_BY(m_turn) = 0; // device frames put into the ring in this play
    // A pass from the start gave nothing: the file is unreadable.
    bool m_exhausted GUARDED_BY(m_turn) = false;
    // The ring holds the file's start as prime() read it, and no play has used it yet.
    bool m_primed GUARDED_BY(m_turn) = false;
    bool m_primedLooping GUARDED_BY(m_turn) = false; // what decode() took the looping for
    // Set by prepare() on the user-interface thread, only while no play is under way.
    SDL_AudioSpec m_deviceFormat GUARDED_BY(m_turn) {};
    // The same, and shared with the callback too: see ringWhilePlaying().
    std::unique_ptr<AudioRing> m_ring GUARDED_BY(m_turn);

    // User-interface thread only.
    int m_deviceRate = 0; // m_deviceFormat's, for the position without a lock
    sf_count_t m_startFrame = 0; // the file frame the play under way started from
    sf_count_t m_stoppedFrame = 0; // the position while stopped

    // The fades of a seek. Sized by prepare() with the ring (so the callback never
    // allocates); otherwise written by the user-interface thread only under the device lock,
    // and read by the callback, which runs under it too.
    std::vector<float> m_fadeOut; // what was sounding, fading out, played before the new place
    std::vector<float> m_fadeSpare; // where the next fade-out is put together
    std::size_t m_fadeOutFrames = 0;
    std::size_t m_fadeOutAt = 0;
    std::size_t m_fadeFrames = 0; // kSeekFade at the device's rate
    std::size_t m_fadeInAt = 0; // frames of the new place faded in so far, up to m_fadeFrames
    bool m_seeking = false; // the new place is being read: the ring is not to be touched

    // Shared with the audio callback.
    std::atomic<State> m_state { State::Stopped };
    std::atomic<bool> m_decodeDone { false }; // the last frame of the file is in the ring
    std::atomic<quint64> m_consumed { 0 }; // device frames the callback took in this play
    std::atomic<quint64> m_passBase {
        0
    }; // m_consumed where the current pass began, 0 in the first
    std::atomic<bool> m_looping { false };
    PassBoundaries m_passEnds; // the decoder's wraps, in device frames of this play
    std::atomic<quint32> m_passCount { 0 }; // passes the callback has seen to their end
    std::atomic<quint32> m_endCount { 0 }; // plays the callback has seen to their end
};
