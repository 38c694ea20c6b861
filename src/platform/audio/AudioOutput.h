#pragma once

#include "platform/audio/SdlHandles.h"
#include "platform/posix/UniqueFd.h"

#include <QPointer>

#include <SDL_audio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AudioSource;
class QSocketNotifier;

/// The process-wide sound output: one SDL device, opened on first use and kept open
/// across files, the audio callback that mixes the playing sources into it, and the
/// decoder thread that keeps their rings filled.
///
/// The device plays silence whenever no source is playing, so that a new play starts
/// on the next device period without the cost of opening a device. When a play ends,
/// the callback wakes the user-interface thread itself (an eventfd it watches), so that
/// a loop's restart can make the very next period.
class AudioOutput {
public:
    /// The one output. Cheap: nothing is initialised before ensureDevice().
    static AudioOutput &instance();

    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    /// Makes sure a working device is open: initialises SDL's audio on first use and opens
    /// a device when none is open or the open one has stopped working. Raises
    /// EMCIDeviceError "No sound device: <SDL's reason>" when none can be had.
    /// User-interface thread: the one that runs the event loop the notices go through.
    void ensureDevice();
    /// The format the open device takes: float32, its own rate, channels and period.
    const SDL_AudioSpec &deviceFormat() const { return m_spec; }

    /// Hands @p source to the callback and the decoder thread.
    void attach(const std::shared_ptr<AudioSource> &source);
    /// Closes @p source (AudioSource::close) and takes it back from both.
    void detach(const std::shared_ptr<AudioSource> &source);

    /// Asks the decoder thread for a round of service. Any thread, also the callback.
    void wakeDecoder();

    /// Holds SDL's device lock: while it lives the callback does not run.
    class DeviceLock {
    public:
        explicit DeviceLock(const AudioOutput &output);
        ~DeviceLock();
        DeviceLock(const DeviceLock &) = delete;
        DeviceLock &operator=(const DeviceLock &) = delete;

    private:
        SDL_AudioDeviceID m_device;
    };

private:
    AudioOutput();
    ~AudioOutput();

    static void SDLCALL callback(void *userdata, Uint8 *stream, int length);
    void mix(float *out, std::size_t frames);
    void decoderLoop();
    void openDevice();
    void watchForEndedPlays();
    void postEndedPlays();

    // Declared in the order they may go: whatever the device's callback touches is
    // declared before the device, so that it is destroyed after the device has closed.
    SdlAudioSubsystem m_sdlAudio;

    // Written by the callback when a play has ended; read on the UI thread.
    UniqueFd m_endedFd;
    // Owned by the application object, so that it goes with the event loop it serves.
    QPointer<QSocketNotifier> m_endedNotifier;

    SdlSemaphore m_wake;

    // The callback's view: changed by the UI thread under the device lock only.
    std::vector<AudioSource *> m_active;
    std::vector<float> m_scratch;

    // The decoder thread's view, under m_sourcesMutex.
    std::mutex m_sourcesMutex;
    std::vector<std::shared_ptr<AudioSource>> m_sources;

    SdlAudioDevice m_device;
    SDL_AudioSpec m_spec {};

    std::atomic<bool> m_quit { false };
    std::thread m_decoder;
};
