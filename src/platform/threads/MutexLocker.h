// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/threads/Mutex.h"
#include "platform/threads/ThreadSafety.h"

/// Holds a Mutex from its construction to its end. It can let go and take the lock again
/// in between, and a std::condition_variable_any waits on it like on a std::unique_lock.
class SCOPED_CAPABILITY MutexLocker {
public:
    explicit MutexLocker(Mutex &mutex) ACQUIRE(mutex)
        : m_mutex(mutex)
    {
        m_mutex.lock();
    }
    ~MutexLocker() RELEASE()
    {
        if (m_locked)
            m_mutex.unlock();
    }
    MutexLocker(const MutexLocker &) = delete;
    MutexLocker &operator=(const MutexLocker &) = delete;

    void lock() ACQUIRE()
    {
        m_mutex.lock();
        m_locked = true;
    }
    void unlock() RELEASE()
    {
        m_mutex.unlock();
        m_locked = false;
    }

private:
    Mutex &m_mutex;
    bool m_locked = true;
};
