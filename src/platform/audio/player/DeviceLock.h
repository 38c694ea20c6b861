// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/player/DeviceAccess.h"
#include "platform/threads/ThreadSafety.h"

/// Holds the device lock of a DeviceAccess for as long as it lives.
class SCOPED_CAPABILITY DeviceLock {
public:
    explicit DeviceLock(DeviceAccess &device) ACQUIRE(device)
        : m_device(device)
    {
        m_device.lockDevice();
    }
    ~DeviceLock() RELEASE() { m_device.unlockDevice(); }
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

private:
    DeviceAccess &m_device;
};
