// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL_audio.h>
#include <SDL_mutex.h>

#include <memory>

struct SdlAudioStreamDeleter {
    void operator()(SDL_AudioStream *stream) const noexcept;
};
/// An SDL format converter, freed with it.
using SdlAudioStream = std::unique_ptr<SDL_AudioStream, SdlAudioStreamDeleter>;

struct SdlSemaphoreDeleter {
    void operator()(SDL_sem *semaphore) const noexcept;
};
/// An SDL semaphore, destroyed with it.
using SdlSemaphore = std::unique_ptr<SDL_sem, SdlSemaphoreDeleter>;

/// An open SDL audio device, closed with it. Closing waits for a callback under way.
class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() { reset(); }
    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;

    SDL_AudioDeviceID get() const noexcept { return m_id; }
    explicit operator bool() const noexcept { return m_id != 0; }
    /// Closes the device held, if any, and takes @p id instead.
    void reset(SDL_AudioDeviceID id = 0) noexcept;

private:
    SDL_AudioDeviceID m_id = 0;
};

/// SDL's audio subsystem, started on demand and stopped with this object.
class SdlAudioSubsystem {
public:
    SdlAudioSubsystem() = default;
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem &) = delete;
    SdlAudioSubsystem &operator=(const SdlAudioSubsystem &) = delete;

    /// Starts the subsystem unless it runs already; false, with SDL's error set, when it
    /// cannot start.
    bool start();
    bool isStarted() const noexcept { return m_started; }

private:
    bool m_started = false;
};
