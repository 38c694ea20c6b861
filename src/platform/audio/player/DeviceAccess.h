// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads/ThreadSafety.h"

#include <SDL_audio.h>

/// What a playing source needs of the sound output: its format, its lock and a way to
/// wake its decoder thread.
///
/// The object is itself the device lock as far as the thread-safety analysis goes: while
/// it is held the audio callback does not run and the device is neither opened nor
/// closed. SDL holds it around every callback. Taken through DeviceLock.
class CAPABILITY("device lock") DeviceAccess {
public:
    /// The format the device takes (the last one opened): float32, its own rate, channels
    /// and period.
    virtual SDL_AudioSpec deviceFormat() const = 0;
    /// Takes the device lock.
    virtual void lockDevice() ACQUIRE() = 0;
    /// Lets go of the device lock.
    virtual void unlockDevice() RELEASE() = 0;
    /// Asks the decoder thread for a round of service. Any thread, also the callback.
    virtual void wakeDecoder() = 0;

protected:
    DeviceAccess() = default;
    ~DeviceAccess() = default;
    DeviceAccess(const DeviceAccess &) = delete;
    DeviceAccess &operator=(const DeviceAccess &) = delete;
};
