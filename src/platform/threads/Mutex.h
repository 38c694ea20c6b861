// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads/ThreadSafety.h"

#include <mutex>

/// A std::mutex that the thread-safety analysis knows as a lock, so that members can be
/// declared GUARDED_BY it. Taken through MutexLocker.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;

    void lock() ACQUIRE() NO_THREAD_SAFETY_ANALYSIS { m_mutex.lock(); }
    void unlock() RELEASE() NO_THREAD_SAFETY_ANALYSIS { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};
