#pragma once

#include "platform/audio/SdlHandles.h"

#include <QtGlobal>

#include <SDL_audio.h>
#include <sndfile.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AudioOutput;
class AudioRing;
class WavStream;

/// One open WAV file on the output device: its decoder pipeline and its play state.
///
/// Three threads meet here. The user-interface thread plays, stops, rewinds, closes and
/// posts the notices; the output's decoder thread (service()) reads the file, converts it
/// to the device's format and fills the ring; the audio callback (render()) only copies
/// from the ring.
/// The UI thread and the decoder share the file under m_mutex; the callback shares the
/// ring and the state with both through atomics, and the state changes only while the
/// UI thread holds the device lock, so the callback never sees a half-made change.
/// Lock order: m_mutex, then the device lock. The callback takes neither.
class AudioSource {
public:
    /// Called once per play that ends or is cut short, on the UI thread with m_mutex held.
    /// It must only post (never run) the notice.
    using NoticeSink = std::function<void()>;

    AudioSource(std::unique_ptr<WavStream> stream, NoticeSink sink);
    ~AudioSource();

    AudioSource(const AudioSource &) = delete;
    AudioSource &operator=(const AudioSource &) = delete;

    // User-interface thread.

    /// Builds the ring and converter for the output format @p device. Raises EMCIDeviceError when
    /// SDL cannot convert the file to it.
    void prepare(const SDL_AudioSpec &device, const QString &fileName);
    /// Plays from the current position to the end (from the start when at the end).
    /// A play under way goes on and the one it replaces is notified as cut short. A file
    /// without frames, or one that cannot seek, is not played and sends no notice.
    void play(AudioOutput &output);
    /// Stops a play under way, keeping the position; its notice follows.
    void stop(AudioOutput &output);
    /// Stops, and goes back to the start.
    void rewind(AudioOutput &output);
    /// Ends for good: a play under way is cut short (and notified), notices not yet sent
    /// are sent, the file is closed and no notice is posted after this returns.
    void close(AudioOutput &output);

    /// Posts the notices of plays the callback has seen to their end.
    void postEndedPlays();

    bool isPlaying() const { return m_state.load(std::memory_order_acquire) == State::Playing; }
    qint32 positionMs() const;
    qint32 lengthMs() const { return m_lengthMs; }

    // Decoder thread.

    /// Tops the ring up while a play is under way.
    void service();

    // Audio callback, under the device lock.

    /// What the callback asks for once it has rendered its sources.
    struct Wants {
        bool decoding = false; // the decoder thread should top a ring up
        bool notice = false; // a play has ended: the UI thread should post its notice
    };
    /// Copies up to @p frames frames to @p out and returns how many; the caller silences
    /// the rest.
    std::size_t render(float *out, std::size_t frames, Wants *wants);

private:
    enum class State { Stopped, Playing, Ended };

    sf_count_t playingFrame() const;
    bool restartAt(sf_count_t frame);
    std::size_t decode(std::size_t deviceFrames);
    void postDueEnds();
    void postNotice();

    // Fixed at construction.
    const qint32 m_lengthMs;
    const sf_count_t m_frames;
    const int m_fileRate;
    const int m_fileChannels;

    // Shared with the decoder thread under m_mutex.
    std::mutex m_mutex;
    std::unique_ptr<WavStream> m_stream;
    NoticeSink m_sink;
    SdlAudioStream m_converter; // null when the file already is in the device's format
    std::vector<float> m_decodeBuffer;
    bool m_flushed = false; // the converter has been told the file's end
    quint32 m_endsPosted = 0;

    // Only the UI thread writes these, and only while no play is under way.
    SDL_AudioSpec m_spec {};
    std::unique_ptr<AudioRing> m_ring;
    sf_count_t m_startFrame = 0; // the file frame the play under way started from
    sf_count_t m_stoppedFrame = 0; // the position while stopped

    // Shared with the audio callback.
    std::atomic<State> m_state { State::Stopped };
    std::atomic<bool> m_decodeDone { false }; // the last frame of the file is in the ring
    std::atomic<quint64> m_consumed { 0 }; // device frames the callback took in this play
    std::atomic<quint32> m_endCount { 0 }; // plays the callback has seen to their end
};
