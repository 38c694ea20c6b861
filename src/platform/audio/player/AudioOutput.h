// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/libraries/SdlHandles.h"
#include "platform/audio/player/DecoderThread.h"
#include "platform/audio/player/DeviceAccess.h"
#include "platform/audio/player/EndedPlaysNotice.h"
#include "platform/audio/player/GainRamp.h"
#include "platform/audio/player/SourceMixer.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

#include <SDL_audio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

/// The process-wide sound output: one SDL device, the audio callback that mixes the
/// playing sources into it, the decoder thread (DecoderThread) that keeps their rings
/// filled, and the keeper thread that opens the device ahead of the first play and lets
/// go of it when nothing has sounded for a while.
///
/// Between plays the device stays open, playing silence, so that a new play starts on
/// the next device period without the cost of opening a device (tens of milliseconds on
/// a sound server). After kIdleRelease without sound the keeper closes it, so that the
/// sound server can suspend the sink and nothing of ours wakes; the next play opens it
/// again. Every SDL audio call is made under m_deviceMutex, from whichever thread.
/// When a play ends, the callback wakes the user-interface thread itself (an eventfd it
/// watches).
///
/// The object is the device lock (DeviceAccess): m_deviceMutex together with SDL's lock of
/// the open device. The callback runs under SDL's half alone, which is enough for what it
/// reads, since everything it reads is written only with both halves held.
class AudioOutput final : public DeviceAccess {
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
    void ensureDevice() EXCLUDES(m_deviceMutex, this);
    SDL_AudioSpec deviceFormat() const override EXCLUDES(m_deviceMutex);
    /// Whether a device is open now (the keeper may close it at any time when idle).
    bool isDeviceOpen() const EXCLUDES(m_deviceMutex);
    /// Changes how long the device stays open without sound (kIdleRelease at start).
    void setIdleRelease(std::chrono::milliseconds idle) EXCLUDES(m_deviceMutex);

    /// How long a change of level takes to reach its new gain: long enough that the step
    /// cannot be heard as a click, short enough to sound at once.
    static constexpr std::chrono::milliseconds kLevelRamp { 5 };
    /// Sets the gain every play is heard at, from the next device period on (through a
    /// ramp of kLevelRamp while one sounds). Clamped to 0..1, so nothing can clip. Any
    /// thread.
    void setGain(float gain);
    float gain() const { return m_gain.load(std::memory_order_relaxed); }

    /// Hands @p source to the callback and the decoder thread.
    void attach(const std::shared_ptr<AudioSource> &source) EXCLUDES(m_deviceMutex, this);
    /// Closes @p source (AudioSource::close) and takes it back from both. Never waits for
    /// its file: the decoder thread closes it. When the decoder is stuck reading it (a
    /// file system that stopped answering), that thread is left to finish on its own and a
    /// new one decodes the next file.
    void detach(const std::shared_ptr<AudioSource> &source) EXCLUDES(m_deviceMutex, this);

    void lockDevice() override ACQUIRE();
    void unlockDevice() override RELEASE();
    void wakeDecoder() override;

private:
    AudioOutput();
    ~AudioOutput();

    static void SDLCALL callback(void *userdata, Uint8 *stream, int length);
    // Tells the analysis what SDL guarantees: the callback runs under the device's lock.
    void calledBySdl() const ASSERT_CAPABILITY(this) { }
    void mix(float *out, std::size_t frames) REQUIRES(this);
    void keeperLoop() EXCLUDES(m_deviceMutex);
    void startKeeper();
    void openDevice() REQUIRES(m_deviceMutex);
    // SDL's half of the device lock, for a thread that holds m_deviceMutex already.
    void lockCallback() ACQUIRE(this) REQUIRES(m_deviceMutex);
    void unlockCallback() RELEASE(this) REQUIRES(m_deviceMutex);
    bool anyPlaying() REQUIRES(m_deviceMutex);
    void stopSourcesOfBrokenDevice() EXCLUDES(m_deviceMutex, this);

    // Declared in the order they may go: whatever the device's callback touches is
    // declared before the device, so that it is destroyed after the device has closed.
    // Threads: user-interface, keeper (opens and releases the device), decoder, and SDL's
    // callback.

    // Guards every SDL audio call, the device and what the keeper decides on. Lock order:
    // a source's m_mutex, then this one, then SDL's lock of the device.
    mutable Mutex m_deviceMutex;

    SdlAudioSubsystem m_sdlAudio GUARDED_BY(m_deviceMutex);

    // Started with the first device, by whichever thread opens it; its lock is taken after
    // m_deviceMutex, never before. The callback wakes it.
    DecoderThread m_decoder;
    // Watched from the user-interface thread before the keeper starts and before any
    // device opens; the callback posts to it when a play has ended.
    EndedPlaysNotice m_ended;

    // The callback's view: written with the whole device lock held, read by the callback
    // under SDL's half of it. The mixer follows each opened device before it starts.
    SourceMixer m_mixer GUARDED_BY(this);
    // The gain the callback is at and its ramp, whose length follows the device's rate.
    GainRamp m_ramp GUARDED_BY(this);
    // The gain asked for; the callback follows it.
    std::atomic<float> m_gain { 1.0f };

    std::condition_variable_any m_keeperWake;
    bool m_openRequested GUARDED_BY(m_deviceMutex) = false;
    bool m_quitKeeper GUARDED_BY(m_deviceMutex) = false;
    std::chrono::milliseconds m_idleRelease GUARDED_BY(m_deviceMutex) { kIdleRelease };
    // The last open or play asked for.
    std::chrono::steady_clock::time_point m_lastUse GUARDED_BY(m_deviceMutex);
    // When the callback last gave sound, in steady-clock ticks; written by the callback.
    std::atomic<std::chrono::steady_clock::rep> m_lastSound { 0 };

    SdlAudioDevice m_device GUARDED_BY(m_deviceMutex);
    SDL_AudioSpec m_deviceFormat GUARDED_BY(m_deviceMutex) {};

    // User-interface thread only.
    std::thread m_keeper;
};
