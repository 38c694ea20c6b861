// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/DecodingFlag.h"
#include "platform/audio/player/FileMarks.h"
#include "platform/audio/player/PlayProgress.h"
#include "platform/audio/player/SeekFade.h"
#include "platform/audio/player/SourceDecoder.h"
#include "platform/audio/player/SourceNotices.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

#include <QtGlobal>

#include <SDL_audio.h>
#include <sndfile.h>

#include <chrono>
#include <memory>
#include <vector>

class DeviceAccess;
class WavStream;

/// One open WAV file on the output device: its play, and the decoder part (SourceDecoder)
/// that reads it into a ring.
///
/// The user-interface thread plays, stops, seeks and closes; the output's decoder thread
/// tops the ring up (service()); the audio callback only copies from it (render()). The
/// file is never read, sought in or closed under m_mutex: the decoder takes the decode
/// turn under it and reads without it, so a read stuck on a dead share holds up neither a
/// stop nor a close, and the user-interface thread waits for the turn at most kTurnWait.
/// The play state and the seek's fade change only under the device lock (m_device), which
/// SDL holds around the callback. Lock order: m_mutex, then the device lock. A looping
/// play never ends between passes: the decoder wraps the file, and the callback counts
/// the passes from where the decoder says they end.
class AudioSource {
public:
    /// How long a play waits for a decoder that reads the file: a block on a working disk
    /// takes well under a millisecond.
    static constexpr std::chrono::milliseconds kTurnWait { 50 };
    /// How long a seek's fade-out, and then its fade-in, lasts.
    static constexpr std::chrono::milliseconds kSeekFade { 5 };

    using Delivery = SourceNotices::Delivery;
    using Sinks = SourceNotices::Sinks;

    /// Builds the source of @p stream for the device format @p format of @p device.
    /// Raises EMCIDeviceError when SDL cannot convert the file to it.
    AudioSource(std::unique_ptr<WavStream> stream, DeviceAccess &device,
        const SDL_AudioSpec &format, Sinks sinks, const FileMarks &marks = {});
    ~AudioSource();

    AudioSource(const AudioSource &) = delete;
    AudioSource &operator=(const AudioSource &) = delete;

    /// The device lock this source is played under.
    DeviceAccess &device() const RETURN_CAPABILITY(m_device) { return m_device; }

    // --- The opening thread, before anyone else has the source.

    /// Reads the start of the file into the ring, so that a first play reads nothing.
    void prime() EXCLUDES(m_mutex);

    // --- User-interface thread.

    /// Plays from the current position to the end (from the start when at the end). A play
    /// under way goes on and the one it replaces is notified as cut short. A file without
    /// frames, or one that cannot seek, is not played and sends no notice. The file let go
    /// of at the end of the last play is opened again. Plays nothing when the decoder's
    /// read of this file takes longer than kTurnWait.
    void play() EXCLUDES(m_mutex, m_device);
    /// Stops a play under way, keeping the position; its notice follows.
    void stop() EXCLUDES(m_mutex, m_device);
    /// Moves a play under way to @p frame (clamped into the file), keeping its looping,
    /// after a fade. Does nothing and returns false when nothing plays or the decoder's
    /// read takes longer than kTurnWait. A file that cannot get there stops.
    bool seek(sf_count_t frame) EXCLUDES(m_mutex, m_device);
    /// Stops, and goes back to the start.
    void rewind() EXCLUDES(m_mutex, m_device);
    /// Whether a play goes on from the start when it reaches the end. Any thread.
    void setLooping(bool looping) { m_decoder.setLooping(looping); }
    /// Ends for good: a play under way is cut short and notified, notices not yet sent
    /// are sent, and none after this returns. Never waits for the file: the decoder closes
    /// it. Returns whether the decoder is reading this file now (and may be stuck in it).
    bool close() EXCLUDES(m_mutex, m_device);
    /// Sends the notices of passes and plays the callback has seen to their end.
    void postEndedPlays() EXCLUDES(m_mutex);

    bool isPlaying() const { return m_progress.isPlaying(); }
    /// Passes of looping plays played to their end since the open.
    quint32 passes() const { return m_progress.passes(); }
    qint32 positionMs() const { return m_progress.positionMs(); }
    /// The frame sounding now, within the file: within the loop once a pass has wrapped.
    sf_count_t positionFrame() const { return m_progress.positionFrame(); }
    qint32 lengthMs() const { return m_decoder.lengthMs(); }
    sf_count_t frames() const { return m_decoder.frames(); }
    const std::vector<qint64> &cues() const { return m_cues; }

    // --- Decoder thread.

    /// Tops the ring up while a play is under way; closes the file once the source is
    /// closed or its play has ended (an open file keeps a card from being unmounted).
    /// Returns at once when another thread reads this file.
    void service() EXCLUDES(m_mutex);

    // --- Audio callback, under the device lock.

    /// What the callback asks for once it has rendered its sources.
    struct Wants {
        bool decoding = false; // the decoder thread should top a ring up
        bool notice = false; // a play or a pass has ended: the UI thread should post it
    };
    /// Copies up to @p frames frames to @p out and returns how many; the caller silences
    /// the rest.
    std::size_t render(float *out, std::size_t frames, Wants *wants) REQUIRES(m_device);
    /// Tells the analysis what SDL guarantees the callback: it runs under the device lock.
    void calledBySdl() const ASSERT_CAPABILITY(m_device) { }

private:
    bool startPlay() REQUIRES(m_mutex, m_decoder) EXCLUDES(m_device);
    bool moveTo(sf_count_t frame, SourceNotices::Due *due) REQUIRES(m_mutex, m_decoder)
        EXCLUDES(m_device);
    std::unique_ptr<WavStream> finishedFile() REQUIRES(m_mutex, m_decoder);
    void endPlay(Wants *wants);
    SourceNotices::Due takeDue() REQUIRES(m_mutex);

    DeviceAccess &m_device;
    const std::vector<qint64> m_cues;

    // --- Shared by the user-interface thread and the decoder threads.
    Mutex m_mutex;
    // Held by a decoder thread while it reads this file without m_mutex.
    DecodingFlag m_decoding GUARDED_BY(m_mutex);
    bool m_closed GUARDED_BY(m_mutex) = false;
    SourceNotices m_notices GUARDED_BY(m_mutex);

    // --- The file and the ring's writing side: whoever holds the decode turn.
    SourceDecoder m_decoder;

    // --- Under the device lock: the user-interface thread and the callback.
    SeekFade m_fade GUARDED_BY(m_device);

    // --- The play's state and position, shared with the callback through atomics; it
    // changes only under the device lock.
    PlayProgress m_progress;
};
