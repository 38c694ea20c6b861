// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/SdlHandles.h"
#include "platform/posix/UniqueFd.h"

#include <QPointer>

#include <SDL_audio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AudioSource;
class QSocketNotifier;

/// The process-wide sound output: one SDL device, the audio callback that mixes the
/// playing sources into it, the decoder thread that keeps their rings filled, and the
/// keeper thread that opens the device ahead of the first play and lets go of it when
/// nothing has sounded for a while.
///
/// Between plays the device stays open, playing silence, so that a new play starts on
/// the next device period without the cost of opening a device (tens of milliseconds on
/// a sound server). After kIdleRelease without sound the keeper closes it, so that the
/// sound server can suspend the sink and nothing of ours wakes; the next play opens it
/// again. Every SDL audio call is made under m_deviceMutex, from whichever thread.
/// When a play ends, the callback wakes the user-interface thread itself (an eventfd it
/// watches).
class AudioOutput {
public:
    /// The one output. Cheap: nothing is initialised before ensureDevice() or
    /// openInBackground().
    static AudioOutput &instance();

    /// How long the device stays open once nothing sounds. A person auditioning a folder
    /// clicks every one to three seconds: eight leaves room for a pause to listen or
    /// read a name, so only a real break pays the reopening.
    static constexpr std::chrono::milliseconds kIdleRelease { 8000 };

    /// Opens the device on the keeper thread and returns at once, so that the program's
    /// window is not held up and its first play finds the device ready. A failure is
    /// left for ensureDevice() to report. User-interface thread.
    void openInBackground();

    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    /// Makes sure a working device is open: initialises SDL's audio on first use and opens
    /// a device when none is open or the open one has stopped working. Raises
    /// EMCIDeviceError "No sound device: <SDL's reason>" when none can be had.
    /// User-interface thread: the one that runs the event loop the notices go through.
    void ensureDevice();
    /// The format the device takes (the last one opened): float32, its own rate, channels
    /// and period.
    const SDL_AudioSpec &deviceFormat() const { return m_deviceFormat; }
    /// Whether a device is open now (the keeper may close it at any time when idle).
    bool isDeviceOpen() const;
    /// Changes how long the device stays open without sound (kIdleRelease at start).
    void setIdleRelease(std::chrono::milliseconds idle);

    /// Hands @p source to the callback and the decoder thread.
    void attach(const std::shared_ptr<AudioSource> &source);
    /// Closes @p source (AudioSource::close) and takes it back from both.
    void detach(const std::shared_ptr<AudioSource> &source);

    /// Asks the decoder thread for a round of service. Any thread, also the callback.
    void wakeDecoder();

    /// Holds SDL's device lock: while it lives the callback does not run, and the device
    /// is neither opened nor closed.
    class DeviceLock {
    public:
        explicit DeviceLock(const AudioOutput &output);
        ~DeviceLock();
        DeviceLock(const DeviceLock &) = delete;
        DeviceLock &operator=(const DeviceLock &) = delete;

    private:
        std::unique_lock<std::mutex> m_lock;
        SDL_AudioDeviceID m_device;
    };

private:
    AudioOutput();
    ~AudioOutput();

    static void SDLCALL callback(void *userdata, Uint8 *stream, int length);
    void mix(float *out, std::size_t frames);
    void decoderLoop();
    void keeperLoop();
    void startKeeper();
    void openDevice(); // under m_deviceMutex
    bool anyPlaying() const; // under m_deviceMutex
    void stopSourcesOfBrokenDevice();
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

    // Guards every SDL audio call and what the keeper decides on. Lock order: a source's
    // m_mutex, then this one.
    mutable std::mutex m_deviceMutex;
    std::condition_variable m_keeperWake;
    bool m_openRequested = false;
    bool m_quitKeeper = false;
    std::chrono::milliseconds m_idleRelease { kIdleRelease };
    std::chrono::steady_clock::time_point m_lastUse; // the last open or play asked for
    // When the callback last gave sound, in steady-clock ticks; written by the callback.
    std::atomic<std::chrono::steady_clock::rep> m_lastSound { 0 };

    SdlAudioDevice m_device;
    SDL_AudioSpec m_deviceFormat {};

    std::atomic<bool> m_quit { false };
    std::thread m_decoder;
    std::thread m_keeper;
};
